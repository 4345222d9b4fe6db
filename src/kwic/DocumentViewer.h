#pragma once
// The document viewer's work on the case data: search and replace in one document and across
// the following cases, the hyphen join, and the replacement report.
#include <QString>
#include <functional>
#include <vector>

namespace vx {

struct TextSearchOptions {
  bool caseSensitive = false;
  bool wholeWord = false;
  bool forward = true;
};

// Start of `what` in `text` searching from `from` (forward: at or after it; backward: ending at
// or before it); -1 when absent or when `what` is empty.
int FindInText(const QString& text, const QString& what, int from,
               const TextSearchOptions& options);
// Replaces every occurrence; returns how many.
int ReplaceAllInText(QString& text, const QString& what, const QString& with,
                     const TextSearchOptions& options);

// Blanks in a selection of at most 255 characters become "-"; a longer one is left as it is and
// false comes back.
bool JoinWordsWithHyphens(QString& selection);

// "Search string not found!", "1 replacement" or the count and " replacements".
QString ReplacementReport(int count);

// Moves the data module case by case (after the current one, in the options' direction) until
// the document variable `field` holds `what`; returns its position there. When no case holds it
// the current case stays where it was and -1 comes back.
int FindInOtherCases(const QString& field, const QString& what, const TextSearchOptions& options);

// Replaces `what` in `field` of every case after the current one; only documents that change are
// written (rich documents keep their formatting). The current case stays. Returns the number of
// replacements.
int ReplaceAllInFollowingCases(const QString& field, const QString& what, const QString& with,
                               const TextSearchOptions& options);

// One row of the viewer's variables grid: every variable of the current case but the record
// id, its value blank when system-missing, a short value by its label when it has one.
struct CaseVariableRow {
  QString name;
  QString value;
};
std::vector<CaseVariableRow> CurrentCaseVariables();

// The occurrence of a keyword handed to the viewer (letter case aside) that the words after it
// (`rightContext`, cut to 100 characters) follow, as they stand or compared by their letters
// alone; the last occurrence when none agrees; -1 without any.
int HandedKeywordPosition(const QString& text, const QString& keyword, const QString& rightContext);

// What a caller hands the viewer: the case to open on (0: the current one), the document
// variable (empty: the first chosen one), a keyword with the words after it to select, and a
// category for the category box.
struct DocumentViewerRequest {
  int record = 0;
  QString variable;
  QString keyword;
  QString rightContext;
  QString category;
};

// The viewer's place, size and variables grid from one use to the next.
struct DocumentViewerPlacement {
  int left = 0;
  int top = 0;
  int width = 800;
  int height = 600;
  bool showRecord = false;
  int recordWidth = 200;
};

// Filled by the program: the user's document-editing right and the stored placement.
struct DocumentViewerHooks {
  std::function<bool()> mayEditDocuments;
  std::function<DocumentViewerPlacement()> placement;
  std::function<void(const DocumentViewerPlacement&)> setPlacement;
};
DocumentViewerHooks& documentViewerHooks();

}  // namespace vx
