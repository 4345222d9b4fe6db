/*
 * Converts RTF to a QTextDocument and back. On reading, ReadRtf drives DocumentBuilder through
 * RtfSink callbacks. The builder keeps a stack of group states, the font and colour tables and the
 * open bookmarks, and inserts text through one cursor. On writing, RtfWriter first collects the
 * fonts and colours, then builds the body, and finally puts the header and tables in front of it.
 * Bookmarks travel in both directions as a list of names in the RichTextBookmarkProperty of each
 * run's character format. RtfContentEditorCannotHold reports the kinds of RTF content that the
 * builder does not rebuild.
 */
#include "platform/RichText.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>
#include <map>
#include <vector>

#include "platform/AnsiCodec.h"
#include "platform/RtfReader.h"

namespace vx {
namespace {

// RTF measures in twips; the document in points.
constexpr double kTwipsPerPoint = 20.0;

// ---- Reading ------------------------------------------------------------------------

class DocumentBuilder : public RtfSink {
 public:
  // The stack starts with one default state, and groupEnd never pops it, so st() always has a
  // state to return.
  explicit DocumentBuilder(QTextDocument& document) : cursor_(&document) {
    stack_.push_back(State{});
  }

  void text(QStringView run) override { insert(run.toString()); }

  // A line break stays inside the block as a LineSeparator, and tabs and table cells become TAB
  // characters. Paragraph, page, row and section breaks each end the block.
  void breakMark(RtfBreak kind) override {
    switch (kind) {
      case RtfBreak::Line:
        insert(QString(QChar::LineSeparator));
        return;
      case RtfBreak::Tab:
      case RtfBreak::Cell:
        insert(QStringLiteral("\t"));
        return;
      case RtfBreak::Page:
      case RtfBreak::Paragraph:
      case RtfBreak::Row:
      case RtfBreak::Section:
        // The ending block takes the properties in force at its mark. The page-break flag is then
        // set for the new block only, so a paragraph break clears a previous \pagebb.
        applyBlockFormat();
        pageBreakBefore_ = kind == RtfBreak::Page;
        cursor_.insertBlock(st().block, charFormat());
        applyBlockFormat();
        return;
    }
  }

  // Every open bookmark name is attached to each run inserted until its end arrives; a name that
  // is already open is not added twice.
  void bookmarkStart(const QString& name) override {
    if (!bookmarks_.contains(name)) bookmarks_.append(name);
  }
  void bookmarkEnd(const QString& name) override { bookmarks_.removeAll(name); }

  // The group works on a copy of the enclosing state, so formatting changes made inside braces are
  // dropped when the group ends.
  void groupStart() override { stack_.push_back(st()); }
  void groupEnd() override {
    if (stack_.size() > 1) stack_.pop_back();
  }

  void font(const RtfFont& entry) override { fonts_[entry.number] = entry.name; }
  // An "auto" entry is stored as an invalid colour, so \cf or \cb that points to it clears the
  // colour instead of setting one.
  void color(int index, QRgb rgb, bool isAuto) override {
    if (index >= int(colors_.size())) colors_.resize(size_t(index) + 1);
    colors_[size_t(index)] = isAuto ? QColor() : QColor(rgb);
  }

  // A word without a parameter, or with a non-zero one, switches a toggle on, and "\b0" switches
  // it off. Distances come in twips, so \li720 gives a 36-point margin. Words not listed here are
  // ignored.
  void controlWord(std::string_view word, bool hasParameter, int parameter) override {
    State& s = st();
    QTextCharFormat& c = s.chars;
    QTextBlockFormat& b = s.block;
    const bool on = !hasParameter || parameter != 0;
    const double points = parameter / kTwipsPerPoint;
    if (word == "plain") {
      c = QTextCharFormat();
    } else if (word == "pard") {
      b = QTextBlockFormat();
      s.lineMultiple = false;
      s.lineSpacing = 0;
    } else if (word == "b") {
      c.setFontWeight(on ? QFont::Bold : QFont::Normal);
    } else if (word == "i") {
      c.setFontItalic(on);
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw") {
      c.setFontUnderline(on);
    } else if (word == "ulnone") {
      c.setFontUnderline(false);
    } else if (word == "strike") {
      c.setFontStrikeOut(on);
    } else if (word == "super") {
      c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (word == "sub") {
      c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    } else if (word == "nosupersub") {
      c.setVerticalAlignment(QTextCharFormat::AlignNormal);
    } else if (word == "fs" && hasParameter && parameter > 0) {
      // Sizes are in half-points, so \fs24 gives 12 points.
      c.setFontPointSize(parameter / 2.0);
    } else if (word == "f" && hasParameter) {
      const auto it = fonts_.find(parameter);
      // An unknown font number or an empty name leaves the family as it was.
      if (it != fonts_.end() && !it->second.isEmpty()) c.setFontFamilies(QStringList{it->second});
    } else if (word == "cf") {
      const QColor color = colorAt(parameter);
      if (color.isValid())
        c.setForeground(color);
      else
        c.clearForeground();
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
      const QColor color = colorAt(parameter);
      if (color.isValid())
        c.setBackground(color);
      else
        c.clearBackground();
    } else if (word == "ql") {
      b.setAlignment(Qt::AlignLeft);
    } else if (word == "qr") {
      b.setAlignment(Qt::AlignRight);
    } else if (word == "qc") {
      b.setAlignment(Qt::AlignHCenter);
    } else if (word == "qj") {
      b.setAlignment(Qt::AlignJustify);
    } else if (word == "li" || word == "lin") {
      b.setLeftMargin(points);
    } else if (word == "ri" || word == "rin") {
      b.setRightMargin(points);
    } else if (word == "fi") {
      b.setTextIndent(points);
    } else if (word == "sb") {
      b.setTopMargin(points);
    } else if (word == "sa") {
      b.setBottomMargin(points);
    } else if (word == "sl") {
      // \sl and \slmult can arrive in either order, so both recompute the line height from the
      // pair.
      s.lineSpacing = parameter;
      applyLineSpacing(s);
    } else if (word == "slmult") {
      s.lineMultiple = on;
      applyLineSpacing(s);
    } else if (word == "pagebb") {
      pageBreakBefore_ = on;
    } else if (word == "tx" && hasParameter) {
      // Tab stops accumulate until \pard clears the block format.
      QList<QTextOption::Tab> tabs = b.tabPositions();
      tabs.append(QTextOption::Tab(points, QTextOption::LeftTab));
      b.setTabPositions(tabs);
    }
  }

 private:
  struct State {
    QTextCharFormat chars;
    QTextBlockFormat block;
    int lineSpacing = 0;
    bool lineMultiple = false;
  };
  State& st() { return stack_.back(); }

  QColor colorAt(int index) const {
    return index >= 0 && size_t(index) < colors_.size() ? colors_[size_t(index)] : QColor();
  }

  // A spacing of zero means single height. With \slmult on, \sl counts 240ths of a line, so
  // \sl360\slmult1 gives 150 percent. Otherwise it is in twips: a positive value sets a minimum
  // height and a negative one a fixed height, so \sl-300 gives a fixed 15 points.
  static void applyLineSpacing(State& s) {
    if (s.lineSpacing == 0) {
      s.block.setLineHeight(0, QTextBlockFormat::SingleHeight);
    } else if (s.lineMultiple) {
      s.block.setLineHeight(std::abs(s.lineSpacing) * 100.0 / 240.0,
                            QTextBlockFormat::ProportionalHeight);
    } else {
      s.block.setLineHeight(
          std::abs(s.lineSpacing) / kTwipsPerPoint,
          s.lineSpacing < 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::MinimumHeight);
    }
  }

  QTextCharFormat charFormat() const {
    QTextCharFormat c = stack_.back().chars;
    if (!bookmarks_.isEmpty()) c.setProperty(RichTextBookmarkProperty, bookmarks_);
    return c;
  }

  // Paragraph properties stand before the paragraph's end in RTF; the block
  // takes those in force when its text comes or it ends.
  void applyBlockFormat() {
    // This runs before every insertion and again at the break, so properties that arrive late in a
    // paragraph still reach its block.
    QTextBlockFormat b = st().block;
    if (pageBreakBefore_) b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor_.setBlockFormat(b);
  }

  void insert(const QString& run) {
    applyBlockFormat();
    cursor_.insertText(run, charFormat());
  }

  QTextCursor cursor_;
  std::vector<State> stack_;
  std::map<int, QString> fonts_;
  std::vector<QColor> colors_;
  QStringList bookmarks_;
  bool pageBreakBefore_ = false;  // of the current block
};

// ---- Writing ------------------------------------------------------------------------

QStringList bookmarksOf(const QTextCharFormat& format) {
  // A format without the property yields an empty list.
  return format.property(RichTextBookmarkProperty).toStringList();
}

QString familyOf(const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  // Only the first family is written to RTF.
  return families.isEmpty() ? QString() : families.first();
}

class RtfWriter {
 public:
  explicit RtfWriter(const QTextDocument& document) : document_(document) {}

  // The first pass registers the default font first, so it becomes \f0, which the header's \deff0
  // names. It also registers every font and colour that any run uses. The tables are assembled
  // after the body.
  QByteArray write() {
    fontIndex(document_.defaultFont().family());
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (!familyOf(f).isEmpty()) fontIndex(familyOf(f));
        if (f.hasProperty(QTextFormat::ForegroundBrush)) colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush)) colorIndex(f.background().color());
      }

    QByteArray body;
    QStringList open;
    bool first = true;
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
      if (!first) {
        // A bookmark that does not go on into this paragraph ends before the break, so
        // that it covers its text and not the paragraph mark after it.
        if (!block.begin().atEnd()) {
          // The bookmarks of the next paragraph's first run decide which bookmarks stay open. An
          // empty paragraph has no run, so no bookmark closes at its break.
          const QStringList next = bookmarksOf(block.begin().fragment().charFormat());
          QStringList going;
          for (const QString& name : open)
            if (next.contains(name)) going << name;
          moveBookmarks(body, open, going);
        }
        body += "\\par\n";
      }
      first = false;
      // \pard\plain resets paragraph and character formatting, so nothing carries over from the
      // previous paragraph.
      body += "\\pard\\plain";
      body += paragraphFormat(block.blockFormat());
      body += ' ';
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat f = fragment.charFormat();
        moveBookmarks(body, open, bookmarksOf(f));
        const QByteArray format = characterFormat(f);
        // Each run sits in its own group, so its character formatting ends with it. A space
        // separates the last control word from the text.
        body += '{';
        if (!format.isEmpty()) body += format + ' ';
        escape(body, fragment.text());
        body += '}';
      }
    }
    // Bookmarks still open at the end of the document are closed here.
    moveBookmarks(body, open, {});

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int k = 0; k < int(fonts_.size()); ++k) {
      out += "{\\f" + QByteArray::number(k) + "\\fnil\\fcharset0 ";
      escape(out, fonts_[size_t(k)]);
      out += ";}";
    }
    // The empty first entry is the "auto" colour. Real colours therefore start at index 1, which
    // is why colorIndex adds one.
    out += "}\n{\\colortbl;";
    for (const QColor& c : colors_)
      out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
             "\\blue" + QByteArray::number(c.blue()) + ';';
    out += "}\n";
    out += body;
    out += "\n}\n";
    return out;
  }

 private:
  int fontIndex(const QString& family) {
    for (size_t k = 0; k < fonts_.size(); ++k)
      if (fonts_[k] == family) return int(k);
    fonts_.push_back(family);
    return int(fonts_.size()) - 1;
  }
  // From 1: entry 0 of the table is "auto".
  int colorIndex(const QColor& color) {
    // Colours are compared by QColor::rgb(), which reports full opacity, so colours that differ
    // only in alpha share one entry.
    const QRgb rgb = color.rgb();
    for (size_t k = 0; k < colors_.size(); ++k)
      if (colors_[k].rgb() == rgb) return int(k) + 1;
    colors_.push_back(QColor(rgb));
    return int(colors_.size());
  }

  static QByteArray twips(double points) {
    // Points are rounded to whole twips: 36 points become 720.
    return QByteArray::number(qRound64(points * kTwipsPerPoint));
  }

  QByteArray paragraphFormat(const QTextBlockFormat& b) {
    QByteArray out;
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    // Alignment is written only when the block sets it. Centre is tested first, then justify, then
    // right or trailing, and anything else is written as left.
    if (b.hasProperty(QTextFormat::BlockAlignment)) {
      if (a & Qt::AlignHCenter)
        out += "\\qc";
      else if (a & Qt::AlignJustify)
        out += "\\qj";
      else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        out += "\\qr";
      else
        out += "\\ql";
    }
    if (b.leftMargin() != 0) out += "\\li" + twips(b.leftMargin());
    if (b.rightMargin() != 0) out += "\\ri" + twips(b.rightMargin());
    if (b.textIndent() != 0) out += "\\fi" + twips(b.textIndent());
    if (b.topMargin() != 0) out += "\\sb" + twips(b.topMargin());
    if (b.bottomMargin() != 0) out += "\\sa" + twips(b.bottomMargin());
    switch (b.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        // This mirrors the reader: 150 percent becomes \sl360\slmult1.
        out += "\\sl" + QByteArray::number(qRound(b.lineHeight() * 240.0 / 100.0)) + "\\slmult1";
        break;
      case QTextBlockFormat::MinimumHeight:
        out += "\\sl" + twips(b.lineHeight()) + "\\slmult0";
        break;
      case QTextBlockFormat::FixedHeight:
        // A fixed height is written as a negative \sl, which the reader maps back to FixedHeight.
        out += "\\sl-" + twips(b.lineHeight()) + "\\slmult0";
        break;
      default:
        break;
    }
    for (const QTextOption::Tab& tab : b.tabPositions()) out += "\\tx" + twips(tab.position);
    if (b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out += "\\pagebb";
    return out;
  }

  QByteArray characterFormat(const QTextCharFormat& f) {
    QByteArray out;
    if (!familyOf(f).isEmpty()) out += "\\f" + QByteArray::number(fontIndex(familyOf(f)));
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
      out += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
    // Each run's group starts from the paragraph's \plain, so only attributes that are on need
    // writing.
    if (f.fontWeight() >= QFont::Bold) out += "\\b";
    if (f.fontItalic()) out += "\\i";
    if (f.fontUnderline()) out += "\\ul";
    if (f.fontStrikeOut()) out += "\\strike";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) out += "\\super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) out += "\\sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush))
      out += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush))
      out += "\\chcbpat" + QByteArray::number(colorIndex(f.background().color()));
    return out;
  }

  // Bookmarks that end before this run close, those that begin here open.
  static void moveBookmarks(QByteArray& out, QStringList& open, const QStringList& now) {
    // Bookmarks that are not in `now` close in reverse order of opening. Then the names in `now`
    // that are not yet open open in list order. `open` always lists the bookmarks currently open
    // in `out`.
    for (qsizetype k = open.size() - 1; k >= 0; --k)
      if (!now.contains(open[k])) {
        out += "{\\*\\bkmkend ";
        escape(out, open[k]);
        out += '}';
        open.removeAt(k);
      }
    for (const QString& name : now)
      if (!open.contains(name)) {
        out += "{\\*\\bkmkstart ";
        escape(out, name);
        out += '}';
        open.append(name);
      }
  }

  static void escape(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    for (const QChar qc : text) {
      const char16_t c = qc.unicode();
      switch (c) {
        case u'\\':
        case u'{':
        case u'}':
          out += '\\';
          out += char(c);
          continue;
        case u'\t':
          out += "\\tab ";
          continue;
        case QChar::LineSeparator:
        case u'\n':
        case u'\r':
          out += "\\line ";
          continue;
        case QChar::Nbsp:
          out += "\\~";
          continue;
        case QChar::SoftHyphen:
          out += "\\-";
          continue;
        default:
          break;
      }
      if (c >= 0x20 && c < 0x80) {
        out += char(c);
        continue;
      }
      const QByteArray ansi = toAnsi(QString(qc));
      const bool inAnsi =
          c >= 0x80 && ansi.size() == 1 && ansi[0] != '?' && ansiToUnicode(uchar(ansi[0])) == c;
      if (inAnsi) {
        out += "\\'";
        out += hex[uchar(ansi[0]) >> 4];
        out += hex[uchar(ansi[0]) & 15];
        continue;
      }
      out += "\\u" + QByteArray::number(int(int16_t(c))) + '?';
    }
  }

  const QTextDocument& document_;
  std::vector<QString> fonts_;
  std::vector<QColor> colors_;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// With undo off, building the document leaves no undo history. Clearing the modified flag makes
// the new document count as unchanged.
std::unique_ptr<QTextDocument> RtfToTextDocument(QByteArrayView rtf) {
  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  DocumentBuilder builder(*document);
  ReadRtf(rtf, builder);
  document->setUndoRedoEnabled(true);
  document->setModified(false);
  return document;
}

// Scans the raw bytes for control words. After a backslash, a non-letter is skipped as an escaped
// symbol. A run of letters is the word, and its numeric parameter is passed over as ordinary
// bytes. Each word in the table marks a category, and each category found is reported once, in the
// order of `names`. For example, "{\pict\wmetafile8 ...}" yields "pictures". Because the whole
// letter run is compared, "\cellx" does not count as "\cell".
QStringList RtfContentEditorCannotHold(QByteArrayView rtf) {
  static const std::vector<std::pair<QByteArray, int>> words = {
      {"pict", 0},   {"object", 0},  {"shp", 0},     {"trowd", 1},   {"cell", 1},
      {"field", 2},  {"header", 3},  {"headerl", 3}, {"headerr", 3}, {"headerf", 3},
      {"footer", 4}, {"footerl", 4}, {"footerr", 4}, {"footerf", 4}, {"footnote", 5}};
  static const char* const names[] = {"pictures", "tables",  "fields",
                                      "headers",  "footers", "footnotes"};
  bool found[6] = {};
  const char* p = rtf.data();
  const char* const end = p + rtf.size();
  while (p < end) {
    if (*p != '\\') {
      ++p;
      continue;
    }
    ++p;
    if (p < end && !isLetter(*p)) {
      ++p;  // an escaped symbol ("\\", "\{", "\'")
      continue;
    }
    const char* start = p;
    while (p < end && isLetter(*p)) ++p;
    const QByteArrayView word(start, p - start);
    for (const auto& [w, kind] : words)
      if (word == w) found[kind] = true;
  }
  QStringList out;
  for (int k = 0; k < 6; ++k)
    if (found[k]) out << QString::fromLatin1(names[k]);
  return out;
}

// A new writer is made for each call, so the font and colour tables always start empty.
QByteArray TextDocumentToRtf(const QTextDocument& document) { return RtfWriter(document).write(); }

}  // namespace vx
