#pragma once
// Autocoding: every paragraph or sentence of the project's documents in which a
// content category occurs is coded with the code of that category; categories
// without a code get one in the codebook, under the path of their dictionary.
#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "kwic/Codebook.h"
#include "kwic/Coding.h"

namespace vx {

class CategoryTree;

// One paragraph or sentence and where it lies in the document text (start -1: not found).
struct TextSegmentSpan {
  QString text;
  qsizetype start = -1;
  qsizetype length = 0;
};
// Sentences of a paragraph: "!" or "?" before a blank ends one; "." before a blank too when
// the character two before is no blank, the one before no digit, and the rest begins with a
// capital not followed by ".". Paragraphs under 6 characters stay whole.
QStringList SplitAutocodingSentences(const QString& paragraph);
// The paragraphs (or their sentences) located in order in `documentText`, control
// characters ignored, by their text or else by their letters and digits.
std::vector<TextSegmentSpan> SegmentDocument(const QString& documentText,
                                             const QStringList& paragraphs, bool sentences);

// The colours of new codes in one program run: red first, then the hue turns by 110 degrees.
class CodeColourSequence {
 public:
  int next();  // BGR
 private:
  int colour_ = 255;
  int hue_ = 0;
};
CodeColourSequence& autocodingColours();

// The codebook path for a new code of the dictionary category `name`: the model's name and
// the category's ancestors, with the run's renames; an ancestor named like a codebook
// category is replaced by that category's path, one named like a code is renamed "_n".
using CodeRenames = std::vector<std::pair<QString, QString>>;
QString NewCodeCategoryPath(const CategoryTree& tree, const QString& name,
                            const QString& dictionaryName, const Codebook& book,
                            CodeRenames& renames);

// An included item and the code it is coded with.
struct AutocodingItem {
  QString item;  // the item's name without "\"
  QString code;  // the existing code, or the name given to the new one
  bool isNew = false;
  bool failed = false;  // its code could not be added: its segments are left alone
};
// Maps the items to existing codes (by name, then with "_" read as blanks, any case).
std::vector<AutocodingItem> AutocodingItems(const QStringList& included, const Codebook& book);
// A new code's name: "%", "&", ":", "|", "¦" become "_", "\" goes.
QString AutocodeName(const QString& item);

struct AutocodingCounts {
  int segments = 0;      // examined
  int withCategory = 0;  // segments holding at least one category
  int codings = 0;       // bookmarks inserted
  int skipped = 0;       // codings left out because their code could not be added
};
// Codes one document: segments from the last to the first; the k-th coded category of a
// segment starts k characters later. `categoriesOf` returns the engine's "name=count" lines.
// Returns the number of bookmarks inserted.
int AutocodeDocument(CodingDocument& document, bool sentences,
                     const std::function<QStringList(const QString&)>& categoriesOf,
                     const std::vector<AutocodingItem>& items,
                     const std::function<QString(const QString& code)>& bookmarkName,
                     AutocodingCounts& counts);

// The project records that pass `expression` (all records when it is empty); the project's
// own filter is put back at once. Throws when the expression cannot be used.
std::set<int> ProjectRecordsPassing(const QString& expression);

// The case loop of a run over the project's records: each case that passes the filter and
// the analysis' case selection has its documents coded, and stored when a bookmark went in.
// An error ends the loop; the counts reached are kept.
struct AutocodingRun {
  bool sentences = false;
  QString filterExpression;  // the retrieval conditions and the project filter
  QStringList documentVariables;
  std::vector<AutocodingItem> items;
  std::function<QString(const QString& code)> bookmarkName;
  std::function<QStringList(const QString& segment)> categoriesOf;
};
struct AutocodingResult {
  AutocodingCounts counts;
  int documentsStored = 0;
  QString error;  // what ended the loop early
};
AutocodingResult RunAutocoding(const AutocodingRun& run, CodingStore& store);

// The engine instance of an autocoding run: a clone of the default one, destroyed on leaving.
class CloneEngineInstance {
 public:
  CloneEngineInstance();
  ~CloneEngineInstance();
  CloneEngineInstance(const CloneEngineInstance&) = delete;
  CloneEngineInstance& operator=(const CloneEngineInstance&) = delete;
  int id() const { return id_; }
  QStringList categoriesOf(const QString& text) const;

 private:
  int id_ = -1;
};

}  // namespace vx
