/*
 * Places coding bookmarks in the project's stored documents at the positions of retrieval hits. A
 * hit's text is matched to a paragraph after both are reduced to case-folded letters and digits,
 * and the match is mapped back to the original characters through the kept positions.
 * CodingDocument holds one document with its plain text split into paragraphs, and records
 * bookmark names as a character-format property. RetrievalCoder keeps one document open at a time
 * through a CodingStore and writes it back when it moves to another record or variable, on reset,
 * or when destroyed.
 */
#include "kwic/Coding.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "data/DataEditing.h"
#include "data/DataModule.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "platform/RichText.h"
#include "platform/RtfReader.h"
#include "services/DocumentText.h"

namespace vx {

ReducedText ReduceToLettersAndDigits(const QString& text) {
  ReducedText r;
  r.text.reserve(text.size());
  r.positions.reserve(size_t(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!c.isLetterOrNumber()) continue;
    // positions[i] is the index in text of the i-th kept character, so "a, b" gives "ab" with
    // positions 0 and 3.
    r.text += c.toCaseFolded();
    r.positions.push_back(i);
  }
  return r;
}

bool CodingTextsMatch(const QString& a, const QString& b) {
  if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
  // Besides an exact case-insensitive match, texts agree when the first has over 40 characters,
  // the second at least 40, and their first 40 agree.
  return a.size() > 40 && b.size() >= 40 &&
         QStringView(a).left(40).compare(QStringView(b).left(40), Qt::CaseInsensitive) == 0;
}

QString StripHitMarkup(const QString& text) {
  QString s = text;
  for (const char* mark : {"</B>", "<B>", "</HI>", "<HI>"}) s.remove(QLatin1String(mark));
  return s;
}

ParagraphHit FindHitInParagraphs(const QStringList& paragraphs, const QString& hit,
                                 int startParagraph, bool sentenceMode) {
  ParagraphHit result;
  const ReducedText wanted = ReduceToLettersAndDigits(hit);
  if (wanted.text.isEmpty() || paragraphs.isEmpty()) return result;
  const int last = int(paragraphs.size()) - 1;
  // The search runs forward from the start paragraph to the end, then backward from the one before
  // it, so a later paragraph is preferred over an earlier one.
  const int start = std::clamp(startParagraph, 0, last);
  const auto accept = [&](int p, ReducedText& reduced, qsizetype& at) {
    reduced = ReduceToLettersAndDigits(paragraphs[p]);
    // Sentence mode accepts the hit anywhere inside a paragraph; otherwise the whole reduced
    // paragraph must match through CodingTextsMatch, starting at 0.
    if (sentenceMode) {
      at = reduced.text.indexOf(wanted.text);
      if (at >= 0) return true;
    }
    if (!reduced.text.isEmpty() && CodingTextsMatch(reduced.text, wanted.text)) {
      at = 0;
      return true;
    }
    return false;
  };
  ReducedText reduced;
  qsizetype at = -1;
  int found = -1;
  for (int p = start; p <= last && found < 0; ++p)
    if (accept(p, reduced, at)) found = p;
  for (int p = start - 1; p >= 0 && found < 0; --p)
    if (accept(p, reduced, at)) found = p;
  if (found < 0) return result;

  const QString& text = paragraphs[found];
  // The end is capped at the reduced paragraph's length, because a 40-character prefix match can
  // accept a paragraph shorter than the hit.
  const qsizetype lastKept = std::min<qsizetype>(at + wanted.text.size(), reduced.text.size()) - 1;
  qsizetype begin = reduced.positions[size_t(at)];
  qsizetype end = reduced.positions[size_t(lastKept)];
  // Punctuation around the hit belongs to it when it is near.
  const QChar first = hit.trimmed().isEmpty() ? QChar() : hit.trimmed().front();
  const QChar lastChar = hit.trimmed().isEmpty() ? QChar() : hit.trimmed().back();
  // Each side looks at most 11 characters outward for the hit's own first or last character; a hit
  // starting with a quote mark pulls begin back to that quote.
  for (qsizetype i = begin, steps = 0; i >= 0 && steps <= 10; --i, ++steps)
    if (text[i] == first) {
      begin = i;
      break;
    }
  for (qsizetype i = end, steps = 0; i < text.size() && steps <= 10; ++i, ++steps)
    if (text[i] == lastChar) {
      end = i;
      break;
    }
  result.paragraph = found;
  result.start = begin;
  // Both ends count, so begin 3 and end 7 give length 5.
  result.length = end - begin + 1;
  return result;
}

// --- The document -------------------------------------------------------------------------

CodingDocument::CodingDocument(std::unique_ptr<QTextDocument> document)
    : document_(std::move(document)) {
  text_ = document_->toPlainText();
  qsizetype from = 0;
  // Running to text_.size() inclusive closes the last paragraph even without a trailing break;
  // starts_ holds each paragraph's offset in text_.
  for (qsizetype i = 0; i <= text_.size(); ++i) {
    if (i < text_.size() && text_[i] != u'\n' && text_[i] != QChar::LineSeparator &&
        text_[i] != QChar::ParagraphSeparator)
      continue;
    paragraphs_ << text_.mid(from, i - from);
    starts_.push_back(from);
    from = i + 1;
  }
}

CodingDocument::~CodingDocument() = default;

std::unique_ptr<CodingDocument> CodingDocument::FromStoredText(const QString& stored) {
  std::unique_ptr<QTextDocument> doc;
  if (stored.startsWith(QStringLiteral("{\\rtf"))) {
    doc = RtfToTextDocument(toAnsi(stored));
  } else {
    doc = std::make_unique<QTextDocument>();
    QString text = DocumentToPlainText(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR also becomes a paragraph break.
    text.replace(u'\r', u'\n');
    doc->setPlainText(text);
  }
  return std::make_unique<CodingDocument>(std::move(doc));
}

bool CodingDocument::addBookmark(qsizetype start, qsizetype length, const QString& name) {
  // The range is clipped to the text; an empty or out-of-range range adds nothing and returns
  // false.
  const qsizetype end = std::min(start + length, text_.size());
  if (start < 0 || start >= end) return false;
  struct Piece {
    int from, to;
    QStringList names;
  };
  std::vector<Piece> pieces;
  // Overlapping fragments are collected before any format changes, so the loop sees the fragments
  // as they were.
  for (QTextBlock block = document_->findBlock(int(start));
       block.isValid() && block.position() < end; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const int from = std::max(f.position(), int(start));
      const int to = std::min(f.position() + f.length(), int(end));
      if (from >= to) continue;
      QStringList names = f.charFormat().property(RichTextBookmarkProperty).toStringList();
      // Names are appended, so a span already under a bookmark keeps it and overlapping bookmarks
      // coexist.
      names << name;
      pieces.push_back({from, to, names});
    }
  for (const Piece& p : pieces) {
    QTextCursor cursor(document_.get());
    cursor.setPosition(p.from);
    cursor.setPosition(p.to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setProperty(RichTextBookmarkProperty, p.names);
    // mergeCharFormat leaves the span's other formatting untouched and sets only the bookmark
    // list.
    cursor.mergeCharFormat(format);
  }
  modified_ = modified_ || !pieces.empty();
  return !pieces.empty();
}

std::vector<std::pair<QString, QString>> StoredBookmarks(const QString& stored) {
  std::vector<std::pair<QString, QString>> out;
  // Plain-text documents carry no bookmarks; only RTF gives pairs of bookmark name and bookmarked
  // text.
  if (!stored.startsWith(QStringLiteral("{\\rtf"))) return out;
  const RtfPlainDocument doc = RtfToPlainDocument(toAnsi(stored));
  for (const RtfBookmark& b : doc.bookmarks)
    out.emplace_back(b.name, doc.text.mid(b.start, b.length));
  return out;
}

// --- The project's documents ---------------------------------------------------------------

namespace {

class TableCodingStore : public CodingStore {
 public:
  std::unique_ptr<CodingDocument> load(int record, const QString& variable) override {
    TDM& dm = DM();
    // A field that is not a blob gives null, which the coder counts as not located.
    if (dm.GetFieldType(variable) != ftBlob) return nullptr;
    dm.GoToRecord(record);
    const QString stored = dm.GetFieldAsString(variable);
    // RTF content the editor cannot hold is not loaded, so it is never stored back through the
    // editor.
    if (stored.startsWith(QStringLiteral("{\\rtf")) &&
        !RtfContentEditorCannotHold(toAnsi(stored)).isEmpty())
      return nullptr;
    return CodingDocument::FromStoredText(stored);
  }
  void store(int record, const QString& variable, const QTextDocument& document) override {
    DM().GoToRecord(record);
    StoreEditedRichDocument(variable, document);
  }
};

}  // namespace

std::unique_ptr<CodingStore> ProjectCodingStore() { return std::make_unique<TableCodingStore>(); }

// --- Coding hits ---------------------------------------------------------------------------

RetrievalCoder::~RetrievalCoder() {
  // Errors from the final store are swallowed so that the destructor does not throw.
  try {
    flush();
  } catch (...) {
  }
}

void RetrievalCoder::reset() {
  flush();
  open_.reset();
  record_ = -1;
  variable_.clear();
  notLocated_ = 0;
}

void RetrievalCoder::flush() {
  // Only a document changed by addBookmark is written, and markStored keeps it from being written
  // twice.
  if (open_ && open_->modified()) {
    store_.store(record_, variable_, open_->document());
    ++stored_;
    open_->markStored();
  }
}

bool RetrievalCoder::code(const CodingHit& hit, const QString& bookmarkName) {
  // Moving to a new record or variable flushes the previous document first, so its bookmarks are
  // saved before it is replaced.
  if (!open_ || hit.record != record_ || hit.variable != variable_) {
    flush();
    open_.reset();
    record_ = hit.record;
    variable_ = hit.variable;
    open_ = store_.load(hit.record, hit.variable);
  }
  // A failed load counts the hit as not located; open_ stays empty, so the next hit tries to load
  // again.
  if (!open_) {
    ++notLocated_;
    return false;
  }
  const QStringList& paragraphs = open_->paragraphs();
  qsizetype start = -1, length = 0;
  const QString text = StripHitMarkup(hit.text);
  // hit.paragraph counts from 1; p is its index from 0, never below 0.
  const int p = std::max(0, hit.paragraph - 1);
  if (hit.unit == CodeDocuments) {
    start = 0;
    length = open_->text().size();
  } else if (hit.unit == CodeParagraphs && p < paragraphs.size() &&
             CodingTextsMatch(paragraphs[p].trimmed(), text.trimmed())) {
    start = open_->paragraphStart(p);
    length = paragraphs[p].size();
  } else {
    const bool sentences = hit.unit == CodeSentences;
    // Sentences are searched from the hit's paragraph; the paragraph fallback starts one earlier,
    // and FindHitInParagraphs clamps that to 0.
    const ParagraphHit found =
        FindHitInParagraphs(paragraphs, text, sentences ? p : p - 1, sentences);
    if (found.found()) {
      start = open_->paragraphStart(found.paragraph) + found.start;
      length = found.length;
    }
  }
  // Unplaced hits are counted in notLocated_ for the caller.
  if (start < 0 || !open_->addBookmark(start, length, bookmarkName)) {
    ++notLocated_;
    return false;
  }
  return true;
}

}  // namespace vx
