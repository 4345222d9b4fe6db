/*
 * Turns stored document values into plain text and applies the coded-segment selection from the
 * settings. DocumentToPlainText handles RTF, BOM-marked UTF-8 and plain values.
 * DocumentTextWithSelection instead parses RTF with its bookmarks, keeps those whose name before
 * the colon is in the code list, clamps and merges their ranges, and then either joins them or
 * cuts them out. GetDocumentText sends only document-type fields down that path, using the shared
 * segmentSelection(). ExtractPdfText stands apart and reads PDF files page by page through
 * poppler.
 */
#include "services/DocumentText.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <new>

#include "platform/AnsiCodec.h"
#include "platform/RtfReader.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Stored segment starts carry this offset: the QStringList merge subtracts it when parsing and
// adds it back on output, so "10000005\t3" is start 5, length 3.
constexpr qsizetype kSegmentOffset = 10000000;

const QString& utf8BomAsAnsi() {
  static const QString bom = QString::fromUtf16(u"\u00EF\u00BB\u00BF");
  return bom;
}

// The bytes of a stored RTF value. Documents come as their bytes read as ANSI;
// a character outside ANSI (RTF kept in a wide-character field) becomes a
// Unicode escape instead of a "?".
QByteArray rtfBytes(const QString& value) {
  QByteArray bytes = toAnsi(value);
  // The bulk conversion is kept when it produced no "?" or round-trips exactly; otherwise each
  // character is converted alone to find those ANSI cannot hold.
  if (!bytes.contains('?') || fromAnsi(bytes) == value) return bytes;
  bytes.clear();
  for (const QChar c : value) {
    const QByteArray one = toAnsi(QString(c));
    if (one != "?" || c == QLatin1Char('?'))
      bytes += one;
    else
      bytes += "{\\uc0\\u" + QByteArray::number(static_cast<short>(c.unicode())) + "}";
  }
  return bytes;
}

// The plain text and bookmarks of a stored value, as the rich-text control would hold them.
RtfPlainDocument loadDocument(const QString& value) {
  // Only RTF yields bookmarks; other values give text alone, so a selection finds no segments in
  // them.
  if (value.startsWith(QLatin1String("{\\rtf"))) return RtfToPlainDocument(rtfBytes(value));
  RtfPlainDocument doc;
  doc.text = DocumentToPlainText(value);
  return doc;
}

QString bookmarkCode(const QString& name) {
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  // A name without a colon gives an empty code, which Matches always rejects.
  return colon < 0 ? QString() : name.left(colon);
}

// Handed to poppler so that its diagnostic messages are discarded.
void ignorePopplerMessages(const std::string&, void*) {}

}  // namespace

void SegmentSelection::SetCodeList(const QString& setting) {
  QString list = setting;
  list.remove(QLatin1Char('['));
  list.remove(QLatin1Char(']'));
  // For example, "[a];[b]" becomes "a;b" and then ";a;b;"; an empty setting becomes ";", which the
  // size check below turns into ";;".
  if (!list.startsWith(QLatin1Char(';'))) list.prepend(QLatin1Char(';'));
  if (!list.endsWith(QLatin1Char(';')) || list.size() == 1) list.append(QLatin1Char(';'));
  CodeList = list;
}

bool SegmentSelection::Matches(const QString& code) const {
  if (code.isEmpty()) return false;
  // Wrapping the code in ";" keeps "ab" from matching inside ";cab;".
  return CodeList.contains(QLatin1Char(';') + code + QLatin1Char(';'), Qt::CaseSensitive);
}

SegmentSelection& segmentSelection() {
  static SegmentSelection selection;
  return selection;
}

QString DocumentToPlainText(const QString& value) {
  if (value.startsWith(QLatin1String("{\\rtf"))) {
    try {
      return RtfToPlainText(rtfBytes(value));
    } catch (const std::bad_alloc&) {
      interaction().showPlainMessage(QStringLiteral("File may be too big! It will be ignored"));
      return {};
    }
  }
  // The three BOM characters are dropped and the rest is turned back into its ANSI bytes, which
  // are then decoded as UTF-8.
  if (value.startsWith(utf8BomAsAnsi())) return QString::fromUtf8(toAnsi(value.mid(3)));
  return value;
}

void MergeOverlappingSegments(std::vector<TextSegment>& segments) {
  if (segments.size() < 2) return;
  // Sorting by start, then by length, lets one pass merge everything, since each segment only
  // needs comparing with the last merged one.
  std::sort(segments.begin(), segments.end(), [](const TextSegment& a, const TextSegment& b) {
    return a.start != b.start ? a.start < b.start : a.length < b.length;
  });
  std::vector<TextSegment> merged;
  merged.push_back(segments.front());
  for (std::size_t i = 1; i < segments.size(); ++i) {
    TextSegment& current = merged.back();
    const TextSegment& next = segments[i];
    // For example, {0,5} and {5,3} touch and become {0,8}; {0,10} followed by {2,3} stays {0,10}
    // because the second ends inside the first.
    if (next.start <= current.end()) {  // overlapping or touching
      if (next.end() > current.end()) current.length = next.end() - current.start;
    } else {
      merged.push_back(next);
    }
  }
  segments = std::move(merged);
}

void MergeOverlappingSegments(QStringList& segments) {
  std::vector<TextSegment> parsed;
  for (const QString& item : segments) {
    bool okStart = false, okLength = false;
    const qsizetype start = item.section(QLatin1Char('\t'), 0, 0).toLongLong(&okStart);
    const qsizetype length = item.section(QLatin1Char('\t'), 1, 1).toLongLong(&okLength);
    // Items whose start or length does not parse as a number are dropped.
    if (okStart && okLength) parsed.push_back({start - kSegmentOffset, length});
  }
  MergeOverlappingSegments(parsed);
  segments.clear();
  for (const TextSegment& s : parsed)
    segments.append(QString::number(s.start + kSegmentOffset) + QLatin1Char('\t') +
                    QString::number(s.length));
}

QString DocumentTextWithSelection(const QString& value, const SegmentSelection& selection) {
  if (!selection.SelectedCodes) return DocumentToPlainText(value);
  RtfPlainDocument doc;
  try {
    doc = loadDocument(value);
  } catch (const std::bad_alloc&) {
    interaction().showPlainMessage(QStringLiteral("File may be too big! It will be ignored"));
    return {};
  }
  if (doc.text.isEmpty()) return {};

  std::vector<TextSegment> segments;
  for (auto it = doc.bookmarks.crbegin(); it != doc.bookmarks.crend(); ++it) {
    if (!selection.Matches(bookmarkCode(it->name))) continue;
    // Bookmark ranges are clamped into the text: with 10 characters, start 12 and length 5 become
    // start 10 and length 0.
    const qsizetype start = std::clamp<qsizetype>(it->start, 0, doc.text.size());
    const qsizetype length = std::clamp<qsizetype>(it->length, 0, doc.text.size() - start);
    segments.push_back({start, length});
  }
  // Removing nothing leaves the whole document; keeping nothing leaves nothing.
  if (segments.empty()) return selection.keepMode() ? QString() : doc.text;
  MergeOverlappingSegments(segments);

  if (selection.keepMode()) {
    QString result;
    for (const TextSegment& s : segments)
      result += QLatin1String("\r\n") + doc.text.mid(s.start, s.length);
    return result;
  }
  // Removing from the last segment backward keeps the starts of the earlier ones valid; merged
  // segments never overlap, so no character is removed twice.
  for (auto it = segments.crbegin(); it != segments.crend(); ++it)
    doc.text.remove(it->start, it->length);
  return doc.text;
}

QString GetDocumentText(DocumentFieldSource& source, const QString& variable) {
  if (source.fieldType(variable) != DocumentFieldType) return source.fieldAsString(variable);
  return DocumentTextWithSelection(source.fieldAsString(variable), segmentSelection());
}

QString ExtractPdfText(const QString& pdfFile) {
  // The message handler is installed once per process, the first time a PDF is read.
  static const bool quiet = [] {
    poppler::set_debug_error_function(ignorePopplerMessages, nullptr);
    return true;
  }();
  (void)quiet;
  const QString failure = QStringLiteral("ERROR! Cannot import ") + QFileInfo(pdfFile).fileName() +
                          QLatin1String("\r\n");

  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_file(QFile::encodeName(pdfFile).toStdString()));
  // A locked document gives the same failure text as one that cannot be opened.
  if (!doc || doc->is_locked()) return failure;

  QString result;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    const poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Line ends are unified to "\n" before trailing ones are chopped and the text is split, so
    // each line then gets exactly one CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.remove(QLatin1Char('\f'));  // poppler ends every page with blank lines and a form feed
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // A page with no text left after trimming adds nothing to the result.
    if (text.isEmpty()) continue;
    for (const QString& line : text.split(QLatin1Char('\n')))
      result += line + QLatin1String("\r\n");
  }
  return result;
}

}  // namespace vx
