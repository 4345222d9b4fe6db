#pragma once
// Coding retrieved segments: the stored document is read into a rich-text
// document, the hit is found again in it, a bookmark is put around it and the
// document is stored as RTF. No editor is involved.
//
// Documents, paragraphs and sentences are found by their letters and digits,
// so a hit whose document was edited since the analysis (punctuation, blanks,
// a paragraph more or less before it) is still coded.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace vx {

// The letters and digits of a text, case-folded, with the position of each in the text.
struct ReducedText {
  QString text;
  std::vector<qsizetype> positions;
};
ReducedText ReduceToLettersAndDigits(const QString& text);

// Equal ignoring case, or `a` longer than 40 characters and both beginning with the same
// 40 characters ignoring case.
bool CodingTextsMatch(const QString& a, const QString& b);

// The hit text without the marks "<B>", "</B>", "<HI>", "</HI>".
QString StripHitMarkup(const QString& text);

// Where a hit lies: paragraph index and the range inside that paragraph.
struct ParagraphHit {
  int paragraph = -1;
  qsizetype start = 0;
  qsizetype length = 0;
  bool found() const { return paragraph >= 0; }
};
// Searches the paragraphs from `startParagraph` (clamped) to the last, then backward from the
// one before it. Sentence mode also accepts a paragraph that contains the hit.
ParagraphHit FindHitInParagraphs(const QStringList& paragraphs, const QString& hit,
                                 int startParagraph, bool sentenceMode);

// A stored document open for coding.
class CodingDocument {
 public:
  explicit CodingDocument(std::unique_ptr<QTextDocument> document);
  ~CodingDocument();
  // RTF is read with its formatting and bookmarks; other text as plain text.
  static std::unique_ptr<CodingDocument> FromStoredText(const QString& stored);

  QTextDocument& document() { return *document_; }
  const QString& text() const { return text_; }
  const QStringList& paragraphs() const { return paragraphs_; }
  qsizetype paragraphStart(int index) const { return starts_[size_t(index)]; }
  // Adds a bookmark over [start, start + length) of text(); an empty range adds nothing.
  bool addBookmark(qsizetype start, qsizetype length, const QString& name);
  bool modified() const { return modified_; }
  void markStored() { modified_ = false; }

 private:
  std::unique_ptr<QTextDocument> document_;
  QString text_;
  QStringList paragraphs_;
  std::vector<qsizetype> starts_;
  bool modified_ = false;
};

// The bookmarks of a stored document as (name, text covered), for checks and display.
std::vector<std::pair<QString, QString>> StoredBookmarks(const QString& stored);

// Where coding reads and stores the documents of the project.
class CodingStore {
 public:
  virtual ~CodingStore() = default;
  // The document of a case (project record); nullptr when it cannot be coded.
  virtual std::unique_ptr<CodingDocument> load(int record, const QString& variable) = 0;
  virtual void store(int record, const QString& variable, const QTextDocument& document) = 0;
};
// The project table: documents kept in binary document fields. A document holding what the
// rich-text layer cannot keep (pictures, tables, fields, …) is not opened, so that coding
// never drops it.
std::unique_ptr<CodingStore> ProjectCodingStore();

enum CodingUnit { CodeDocuments = 0, CodeParagraphs = 1, CodeSentences = 2 };
struct CodingHit {
  int record = 0;    // project record of the case
  QString variable;  // document variable
  int unit = CodeParagraphs;
  QString text;       // the hit's text (marks allowed)
  int paragraph = 0;  // from 1; 0 when unknown
};

// Codes hits one after another, keeping one document open while the hits stay on it.
class RetrievalCoder {
 public:
  explicit RetrievalCoder(CodingStore& store) : store_(store) {}
  ~RetrievalCoder();
  // Stores a pending document, then forgets the last case and the failures.
  void reset();
  // Puts a bookmark of that name around the hit; false (and one more not located) when it
  // cannot be found.
  bool code(const CodingHit& hit, const QString& bookmarkName);
  // Stores the open document when a bookmark was added to it.
  void flush();
  int notLocated() const { return notLocated_; }
  int stored() const { return stored_; }

 private:
  CodingStore& store_;
  std::unique_ptr<CodingDocument> open_;
  int record_ = -1;
  QString variable_;
  int notLocated_ = 0;
  int stored_ = 0;
};

}  // namespace vx
