#include "platform/RtfReader.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/RtfCodePage.h"

namespace vx {
namespace {

using rtf::CodePageDecoder;

// Where the text of a group goes.
enum class Dest : std::uint8_t { Body, Skip, FontTable, ColorTable, BookmarkStart, BookmarkEnd };

enum class Kw : std::uint8_t {
  Unknown,
  Break,     // value: RtfBreak
  Char,      // value: the character
  SkipDest,  // destination without body text
  FontTable,
  ColorTable,
  BookmarkStart,
  BookmarkEnd,
  Upr,  // \upr and \object: skipped, except their \ud or \result part
  Ud,   // \ud and \result
  U,
  Uc,
  Bin,
  F,
  Deff,
  AnsiCpg,
  DocCharset,  // \ansi, \mac, \pc, \pca; value: code page
  FCharset,
  Cpg,
  Plain,
  Hidden,
  Red,
  Green,
  Blue,
};

// value holds an RtfBreak for Break, a UTF-16 unit for Char, and a code page for DocCharset.
struct Keyword {
  Kw kind = Kw::Unknown;
  std::uint16_t value = 0;
};

// The kinds that may follow "\*" without sending the whole group to Skip.
bool isDestination(Kw kind) {
  switch (kind) {
    case Kw::SkipDest:
    case Kw::FontTable:
    case Kw::ColorTable:
    case Kw::BookmarkStart:
    case Kw::BookmarkEnd:
    case Kw::Upr:
    case Kw::Ud:
      return true;
    default:
      return false;
  }
}

// Built once on first use. The keys view string literals, so lookups by a view into a stack buffer
// are fine.
const std::unordered_map<std::string_view, Keyword>& keywords() {
  static const std::unordered_map<std::string_view, Keyword> table = [] {
    std::unordered_map<std::string_view, Keyword> t;
    auto brk = [&](std::string_view w, RtfBreak b) {
      t[w] = {Kw::Break, static_cast<std::uint16_t>(b)};
    };
    brk("par", RtfBreak::Paragraph);
    brk("line", RtfBreak::Line);
    brk("tab", RtfBreak::Tab);
    brk("cell", RtfBreak::Cell);
    brk("nestcell", RtfBreak::Cell);
    brk("row", RtfBreak::Row);
    brk("nestrow", RtfBreak::Row);
    brk("sect", RtfBreak::Section);
    brk("page", RtfBreak::Page);
    const std::pair<std::string_view, char16_t> chars[] = {
        {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
        {"ltrmark", 0x200E},   {"rtlmark", 0x200F},   {"zwbo", 0x200B}};
    for (const auto& [w, c] : chars) t[w] = {Kw::Char, c};
    const std::string_view skipped[] = {"stylesheet",
                                        "info",
                                        "pict",
                                        "header",
                                        "headerl",
                                        "headerr",
                                        "headerf",
                                        "footer",
                                        "footerl",
                                        "footerr",
                                        "footerf",
                                        "footnote",
                                        "annotation",
                                        "atnid",
                                        "atnauthor",
                                        "atndate",
                                        "atnicn",
                                        "atnref",
                                        "atntime",
                                        "atrfstart",
                                        "atrfend",
                                        "fldinst",
                                        "xe",
                                        "tc",
                                        "txe",
                                        "rxe",
                                        "datafield",
                                        "themedata",
                                        "colorschememapping",
                                        "latentstyles",
                                        "listtable",
                                        "listoverridetable",
                                        "rsidtbl",
                                        "generator",
                                        "mmathPr",
                                        "pgdsctbl",
                                        "revtbl",
                                        "shpinst",
                                        "nonshppict",
                                        "objdata",
                                        "objclass",
                                        "objname",
                                        "objalias",
                                        "objsect",
                                        "comment",
                                        "blipuid",
                                        "passwordhash",
                                        "xmlnstbl",
                                        "filetbl",
                                        "docvar",
                                        "userprops",
                                        "template",
                                        "ftnsep",
                                        "ftnsepc",
                                        "ftncn",
                                        "aftnsep",
                                        "aftnsepc",
                                        "aftncn",
                                        "private",
                                        "datastore",
                                        "listpicture",
                                        "pgptbl",
                                        "protusertbl",
                                        "fchars",
                                        "lchars",
                                        "pnseclvl",
                                        "pntxta",
                                        "pntxtb",
                                        "fldtype",
                                        "factoidname",
                                        "xmlopen",
                                        "xmlclose",
                                        "xmlattrname",
                                        "xmlattrvalue",
                                        "wgrffmtfilter",
                                        "defchp",
                                        "defpap",
                                        "panose",
                                        "falt",
                                        "fontemb",
                                        "fontfile",
                                        "keycode",
                                        "title",
                                        "subject",
                                        "author",
                                        "operator",
                                        "keywords",
                                        "doccomm",
                                        "company",
                                        "buptim",
                                        "creatim",
                                        "revtim",
                                        "printim",
                                        "hlinkbase",
                                        "category",
                                        "manager"};
    // The text of these groups is dropped, and so is the text of every group nested in them.
    for (auto w : skipped) t[w] = {Kw::SkipDest, 0};
    t["fonttbl"] = {Kw::FontTable, 0};
    t["colortbl"] = {Kw::ColorTable, 0};
    t["bkmkstart"] = {Kw::BookmarkStart, 0};
    t["bkmkend"] = {Kw::BookmarkEnd, 0};
    t["upr"] = {Kw::Upr, 0};
    t["object"] = {Kw::Upr, 0};
    t["ud"] = {Kw::Ud, 0};
    t["result"] = {Kw::Ud, 0};
    t["u"] = {Kw::U, 0};
    t["uc"] = {Kw::Uc, 0};
    t["bin"] = {Kw::Bin, 0};
    t["f"] = {Kw::F, 0};
    t["deff"] = {Kw::Deff, 0};
    t["ansicpg"] = {Kw::AnsiCpg, 0};
    t["ansi"] = {Kw::DocCharset, 1252};
    t["mac"] = {Kw::DocCharset, 10000};
    t["pc"] = {Kw::DocCharset, 437};
    t["pca"] = {Kw::DocCharset, 850};
    t["fcharset"] = {Kw::FCharset, 0};
    t["cpg"] = {Kw::Cpg, 0};
    t["plain"] = {Kw::Plain, 0};
    t["v"] = {Kw::Hidden, 0};
    t["red"] = {Kw::Red, 0};
    t["green"] = {Kw::Green, 0};
    t["blue"] = {Kw::Blue, 0};
    return t;
  }();
  return table;
}

// Bytes that end a run of text.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> s{};
  s['\\'] = s['{'] = s['}'] = s['\r'] = s['\n'] = s[0] = true;
  return s;
}();

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool rtfReaderIsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Copied into each new group, so a child starts with its parent's settings and the parent's
// settings come back when the child closes.
struct GroupState {
  Dest dest = Dest::Body;
  Dest resume = Dest::Body;  // where \ud and \result lead inside \upr and \object
  std::uint8_t uc = 1;
  bool hidden = false;
  bool announced = false;  // the sink was told that this group opened
  bool ownsName = false;   // this group holds a bookmark name
  // -1 means the \deff font.
  int font = -1;
};

// Deeper nesting is counted but not stacked, so that a hostile file cannot
// make the reader hold one state per byte.
constexpr std::size_t kMaxDepth = 4096;
// Longer control words are cut to 32 letters for lookup; their remaining letters are still
// consumed.
constexpr int kMaxWordLength = 32;

class Reader {
 public:
  Reader(QByteArrayView data, RtfSink& sink)
      : p_(reinterpret_cast<const unsigned char*>(data.data())),
        end_(p_ + data.size()),
        sink_(sink) {
    // The root state stands for "outside every group" and is never popped.
    stack_.push_back(GroupState{});
  }

  // At the end of input, still-buffered multi-byte text is decoded first. Then an unfinished font
  // entry is committed and an unclosed bookmark is fired, and the body text is flushed last.
  void run() {
    while (p_ < end_ && !done_) {
      const unsigned char c = *p_;
      switch (c) {
        case '{':
          ++p_;
          openGroup();
          break;
        case '}':
          ++p_;
          closeGroup();
          break;
        case '\\':
          ++p_;
          escape();
          break;
        case '\r':
        case '\n':
        case 0:
          ++p_;
          break;
        default: {
          const unsigned char* start = p_;
          while (p_ < end_ && !kSpecial[*p_]) ++p_;
          bytes(start, p_ - start);
        }
      }
    }
    flushPending();
    if (fontOpen_) commitFont();
    if (nameOpen_) fireBookmark();
    flushBody();
  }

 private:
  GroupState& st() { return stack_.back(); }

  // --- Groups -------------------------------------------------------------------------
  void openGroup() {
    flushPending();
    skip_ = 0;
    ignorable_ = false;
    // Past the limit the state of the deepest stacked group stays in force; the counter is paid
    // back by closing braces before any state is popped.
    if (stack_.size() >= kMaxDepth) {
      ++overflow_;
      return;
    }
    GroupState s = st();
    // Only groups opened in the body are reported to the sink, and body text read so far goes out
    // before the group start.
    s.announced = s.dest == Dest::Body;
    s.ownsName = false;
    if (s.announced) {
      flushBody();
      sink_.groupStart();
    }
    stack_.push_back(s);
  }

  void closeGroup() {
    flushPending();
    skip_ = 0;
    ignorable_ = false;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.size() <= 1) return;  // a stray "}" outside every group
    const GroupState s = stack_.back();
    stack_.pop_back();
    // A bookmark group's name is complete once its group closes.
    if (s.ownsName) fireBookmark();
    // Commits the last font entry when it lacks its closing ";".
    if (s.dest == Dest::FontTable && fontOpen_) commitFont();
    if (s.announced) {
      flushBody();
      sink_.groupEnd();
    }
    // Reading stops here, so bytes after the document's closing brace are ignored.
    if (stack_.size() == 1) done_ = true;  // the document's own group closed
  }

  // --- Escapes ------------------------------------------------------------------------
  void escape() {
    if (p_ >= end_) return;
    const unsigned char c = *p_;
    if (rtfReaderIsLetter(c)) {
      controlWord();
      return;
    }
    ++p_;
    if (c == '\'') {
      int value = 0;
      int digits = 0;
      while (digits < 2 && p_ < end_) {
        const int h = hexValue(*p_);
        if (h < 0) break;
        value = value * 16 + h;
        ++digits;
        ++p_;
      }
      if (digits > 0) {
        const unsigned char b = static_cast<unsigned char>(value);
        bytes(&b, 1);
      }
      return;
    }
    flushPending();
    if (c == '*') {
      // Marks the next control word as an ignorable destination.
      ignorable_ = true;
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (c) {
      case '\\':
      case '{':
      case '}':
        bytes(&c, 1);
        break;
      case '~':
        character(0x00A0);
        break;
      case '_':
        character(u'-');
        break;
      case '\r':
      case '\n':
        // A backslash followed by a line end acts as \par, but only in the body.
        if (st().dest == Dest::Body) breakMark(RtfBreak::Paragraph);
        break;
      default:
        break;  // "\-" (optional hyphen), "\:", "\|" and unknown symbols give no text
    }
  }

  void controlWord() {
    char name[kMaxWordLength + 1];
    int length = 0;
    while (p_ < end_ && rtfReaderIsLetter(*p_)) {
      if (length < kMaxWordLength) name[length++] = static_cast<char>(*p_);
      ++p_;
    }
    const std::string_view word(name, length);
    bool hasParam = false;
    bool negative = false;
    std::int64_t value = 0;
    // A "-" is a sign only when a digit follows: "\li-360" gives -360, while in "\b-" the "-"
    // stays text.
    if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && *(p_ + 1) >= '0' && *(p_ + 1) <= '9') {
      negative = true;
      ++p_;
    }
    int digits = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      // Digits past the tenth are consumed but ignored; ten digits fit in 64 bits, and
      // "\fs99999999999" clamps to INT_MAX.
      if (digits < 10) value = value * 10 + (*p_ - '0');
      ++digits;
      ++p_;
    }
    if (digits > 0) hasParam = true;
    if (negative) value = -value;
    const int param = static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
    // One space ends the control word and is part of it.
    if (p_ < end_ && *p_ == ' ') ++p_;

    flushPending();
    const auto& table = keywords();
    const auto it = table.find(word);
    const Keyword kw = it == table.end() ? Keyword{} : it->second;

    // "\binN" skips N raw bytes, at most to the end of input. This is done even while skipping
    // fallback characters, so that binary data is never read as RTF, and the whole thing counts as
    // one fallback character.
    if (kw.kind == Kw::Bin) {
      const std::int64_t n = hasParam && param > 0 ? param : 0;
      p_ += std::min<std::int64_t>(n, end_ - p_);
      if (skip_ > 0) --skip_;
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    GroupState& s = st();
    if (ignorable_) {
      ignorable_ = false;
      if (!isDestination(kw.kind)) {
        s.dest = s.resume = Dest::Skip;
        return;
      }
    }
    if (s.dest == Dest::Skip) {
      if (kw.kind == Kw::Ud && s.resume != Dest::Skip) s.dest = s.resume;
      return;
    }
    switch (kw.kind) {
      case Kw::SkipDest:
        s.dest = s.resume = Dest::Skip;  // nothing inside may come back to the body
        return;
      case Kw::FontTable:
        s.dest = Dest::FontTable;
        return;
      case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        // A new colour table numbers its entries from 0 again.
        colorIndex_ = 0;
        resetColor();
        return;
      case Kw::BookmarkStart:
      case Kw::BookmarkEnd:
        // A bookmark word that comes before the previous name's group closed fires that bookmark
        // first.
        if (nameOpen_) fireBookmark();
        s.dest = kw.kind == Kw::BookmarkStart ? Dest::BookmarkStart : Dest::BookmarkEnd;
        s.ownsName = true;
        nameOpen_ = true;
        nameIsStart_ = kw.kind == Kw::BookmarkStart;
        name_.resize(0);
        return;
      case Kw::Upr:
        s.resume = s.dest;
        s.dest = Dest::Skip;
        return;
      case Kw::Ud:
        s.dest = s.resume;
        return;
      case Kw::AnsiCpg:
        if (hasParam && param > 0) setDocumentCodePage(param);
        return;
      case Kw::DocCharset:
        setDocumentCodePage(kw.value);
        return;
      case Kw::Deff:
        // \deff without a number gives font 0. The decoder cache is dropped because the default
        // font changed.
        deff_ = param;
        cacheValid_ = false;
        return;
      case Kw::Uc:
        s.uc = static_cast<std::uint8_t>(std::clamp(hasParam ? param : 1, 0, 255));
        return;
      case Kw::U:
        character(static_cast<char16_t>(param < 0 ? param + 65536 : param));
        skip_ = s.uc;
        return;
      default:
        break;
    }
    // Words that change neither the destination nor the code page act according to the group's
    // destination.
    switch (s.dest) {
      case Dest::FontTable:
        fontTableWord(kw.kind, hasParam, param);
        return;
      case Dest::ColorTable:
        if (kw.kind == Kw::Red) red_ = std::clamp(param, 0, 255), colorSet_ = true;
        if (kw.kind == Kw::Green) green_ = std::clamp(param, 0, 255), colorSet_ = true;
        if (kw.kind == Kw::Blue) blue_ = std::clamp(param, 0, 255), colorSet_ = true;
        return;
      case Dest::BookmarkStart:
      case Dest::BookmarkEnd:
        // Only symbol words such as \emdash add to a bookmark name.
        if (kw.kind == Kw::Char) character(kw.value);
        return;
      case Dest::Body:
        break;
      case Dest::Skip:
        return;
    }
    // In the body, breaks and symbol characters become output. \f, \plain and \v update the group
    // state and then, like every other word, reach the sink.
    switch (kw.kind) {
      case Kw::Break:
        breakMark(static_cast<RtfBreak>(kw.value));
        return;
      case Kw::Char:
        character(kw.value);
        return;
      case Kw::F:
        s.font = param;
        break;
      case Kw::Plain:
        s.font = -1;
        s.hidden = false;
        break;
      case Kw::Hidden:
        s.hidden = !hasParam || param != 0;
        break;
      default:
        break;
    }
    // Text read before a formatting word reaches the sink first, under the formatting it was read
    // with.
    flushBody();
    sink_.controlWord(word, hasParam, param);
  }

  void fontTableWord(Kw kind, bool hasParam, int param) {
    switch (kind) {
      case Kw::F:
        // "\f" opens a new entry and commits an earlier one that lacked its ";".
        if (fontOpen_) commitFont();
        font_ = RtfFont{};
        font_.number = param;
        fontOpen_ = true;
        name_.resize(0);
        break;
      case Kw::FCharset:
        font_.charset = param;
        // A \cpg in the same entry takes priority over \fcharset in either order; \fcharset only
        // sets the code page while no \cpg has been given.
        if (!fontCpgGiven_) font_.codePage = rtf::charsetToCodePage(param);
        break;
      case Kw::Cpg:
        if (hasParam && param > 0) {
          font_.codePage = param;
          fontCpgGiven_ = true;
        }
        break;
      case Kw::Char:
        break;
      default:
        break;
    }
  }

  void commitFont() {
    // A later entry with the same font number replaces an earlier one. The decoder cache is
    // dropped because font code pages may have changed.
    font_.name = name_.trimmed();
    name_.resize(0);
    fonts_[font_.number] = font_;
    sink_.font(font_);
    fontOpen_ = false;
    fontCpgGiven_ = false;
    cacheValid_ = false;
  }

  void resetColor() {
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
  }

  void commitColor() {
    // An entry without any colour word is reported as automatic; a table that begins with ";"
    // gives an automatic entry 0.
    sink_.color(colorIndex_++, qRgb(red_, green_, blue_), !colorSet_);
    resetColor();
  }

  void fireBookmark() {
    // Completes a multi-byte name buffered in name_, and places the mark after all the body text
    // read so far.
    flushPending();
    flushBody();
    if (nameIsStart_)
      sink_.bookmarkStart(name_);
    else
      sink_.bookmarkEnd(name_);
    name_.resize(0);
    nameOpen_ = false;
  }

  // --- Text ---------------------------------------------------------------------------
  void setDocumentCodePage(int codePage) {
    docCodePage_ = codePage;
    cacheValid_ = false;
  }

  // One decoder per code page, kept for the reader's lifetime.
  CodePageDecoder& decoderForCodePage(int codePage) {
    auto& slot = decoders_[codePage];
    if (!slot) slot = std::make_unique<CodePageDecoder>(codePage);
    return *slot;
  }

  CodePageDecoder& currentDecoder() {
    // The group's font, or \deff when the group sets none. A font code page of 0 falls back to the
    // document's: with \ansicpg1251 and font 0 at \fcharset0, font 0 still decodes as 1252.
    const int font = st().font >= 0 ? st().font : deff_;
    if (cacheValid_ && font == cachedFont_) return *cachedDecoder_;
    int codePage = 0;
    if (const auto it = fonts_.find(font); it != fonts_.end()) codePage = it->second.codePage;
    if (codePage == 0) codePage = docCodePage_;
    cachedDecoder_ = &decoderForCodePage(codePage);
    cachedFont_ = font;
    cacheValid_ = true;
    return *cachedDecoder_;
  }

  // Where text of the current destination goes; null when it is dropped.
  QString* textTarget() {
    // Hidden body text is dropped. Font names normally arrive through bytes(), so this path serves
    // only symbol characters.
    switch (st().dest) {
      case Dest::Body:
        return st().hidden ? nullptr : &body_;
      case Dest::BookmarkStart:
      case Dest::BookmarkEnd:
      case Dest::FontTable:
        return &name_;
      default:
        return nullptr;
    }
  }

  void bytes(const unsigned char* data, qsizetype n) {
    if (skip_ > 0) {
      const qsizetype k = std::min<qsizetype>(skip_, n);
      skip_ -= static_cast<int>(k);
      data += k;
      n -= k;
      if (n == 0) return;
    }
    const Dest dest = st().dest;
    // Text in the tables is split at ";"; colour table text is otherwise ignored.
    if (dest == Dest::FontTable || dest == Dest::ColorTable) {
      // A ";" ends a table entry.
      while (n > 0) {
        const auto* semi = static_cast<const unsigned char*>(std::memchr(data, ';', n));
        const qsizetype part = semi ? semi - data : n;
        // Font table text read before any "\f" is dropped.
        if (dest == Dest::FontTable && fontOpen_) decode(data, part, name_);
        if (!semi) break;
        flushPending();
        if (dest == Dest::FontTable) {
          if (fontOpen_) commitFont();
        } else {
          commitColor();
        }
        data += part + 1;
        n -= part + 1;
      }
      return;
    }
    QString* target = textTarget();
    if (target) decode(data, n, *target);
  }

  void decode(const unsigned char* data, qsizetype n, QString& target) {
    if (n <= 0) return;
    CodePageDecoder& decoder = currentDecoder();
    // Single-byte text goes straight in through the table; earlier buffered multi-byte text is
    // decoded first to keep the order.
    if (decoder.isSingleByte()) {
      flushPending();
      const auto& table = decoder.table();
      const qsizetype old = target.size();
      target.resize(old + n);
      QChar* out = target.data() + old;
      for (qsizetype i = 0; i < n; ++i) out[i] = QChar(table[data[i]]);
      return;
    }
    // Multi-byte bytes wait, so that a pair written as "\'82\'a0" over two calls decodes as one
    // character. A change of code page or target decodes what was waiting.
    if (!pending_.isEmpty() &&
        (pendingCodePage_ != decoder.codePage() || pendingTarget_ != &target))
      flushPending();
    pending_.append(reinterpret_cast<const char*>(data), n);
    pendingCodePage_ = decoder.codePage();
    pendingTarget_ = &target;
  }

  void flushPending() {
    if (pending_.isEmpty()) return;
    // pendingTarget_ is body_ or name_, both members of this reader.
    decoderForCodePage(pendingCodePage_).decode(pending_, *pendingTarget_);
    pending_.resize(0);
  }

  void character(char16_t c) {
    // Callers decode buffered bytes before this, so the character lands after them.
    if (QString* target = textTarget()) target->append(QChar(c));
  }

  void breakMark(RtfBreak kind) {
    flushBody();
    sink_.breakMark(kind);
  }

  void flushBody() {
    if (body_.isEmpty()) return;
    sink_.text(body_);
    body_.resize(0);
  }

  const unsigned char* p_;
  const unsigned char* end_;
  RtfSink& sink_;
  std::vector<GroupState> stack_;
  // Groups opened beyond kMaxDepth and not yet closed.
  std::size_t overflow_ = 0;
  bool done_ = false;
  int skip_ = 0;            // fallback characters still to skip after \u
  bool ignorable_ = false;  // the last thing read was "\*"

  QString body_;  // body text not yet handed to the sink
  QString name_;  // bookmark or font name being read
  bool nameOpen_ = false;
  bool nameIsStart_ = true;
  QByteArray pending_;  // multi-byte text not yet decoded
  int pendingCodePage_ = 0;
  QString* pendingTarget_ = nullptr;

  // Windows-1252 unless \ansicpg, \ansi, \mac, \pc or \pca says otherwise.
  int docCodePage_ = 1252;
  int deff_ = -1;
  std::unordered_map<int, RtfFont> fonts_;
  RtfFont font_;
  bool fontOpen_ = false;
  bool fontCpgGiven_ = false;
  std::unordered_map<int, std::unique_ptr<CodePageDecoder>> decoders_;
  CodePageDecoder* cachedDecoder_ = nullptr;
  int cachedFont_ = 0;
  bool cacheValid_ = false;

  int colorIndex_ = 0;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
};

// Builds an RtfPlainDocument: text runs are appended, breaks become tabs or CRLF, and bookmarks
// become ranges of UTF-16 positions in the text.
class PlainTextSink final : public RtfSink {
 public:
  explicit PlainTextSink(RtfPlainDocument& doc) : doc_(doc) {}

  void text(QStringView run) override {
    // A cell end seen earlier becomes a tab only now that more text follows.
    flushCell();
    doc_.text.append(run);
  }

  void breakMark(RtfBreak kind) override {
    switch (kind) {
      case RtfBreak::Tab:
        flushCell();
        doc_.text.append(QLatin1Char('\t'));
        break;
      case RtfBreak::Cell:
        flushCell();
        cellPending_ = true;  // a TAB only when another cell follows in the row
        break;
      case RtfBreak::Row:
        // Drops the tab of the row's last cell: "a\cell b\cell\row" gives "a", tab, "b", CRLF.
        cellPending_ = false;
        doc_.text.append(QLatin1String("\r\n"));
        break;
      default:
        // Paragraph, line, section and page breaks all become CRLF.
        flushCell();
        doc_.text.append(QLatin1String("\r\n"));
    }
  }

  void bookmarkStart(const QString& name) override {
    flushCell();
    // Starts are kept per name as a stack, so the end closes the most recent start of that name.
    open_[name].push_back(doc_.bookmarks.size());
    doc_.bookmarks.push_back({name, doc_.text.size(), -1});
  }

  void bookmarkEnd(const QString& name) override {
    const auto it = open_.find(name);
    if (it == open_.end() || it->empty()) return;  // an end without a start
    RtfBookmark& mark = doc_.bookmarks[it->back()];
    it->pop_back();
    mark.length = doc_.text.size() - mark.start;
  }

  void finish() {
    // A bookmark that never ended runs to the end of the text.
    for (RtfBookmark& mark : doc_.bookmarks)
      if (mark.length < 0) mark.length = doc_.text.size() - mark.start;
  }

 private:
  void flushCell() {
    if (!cellPending_) return;
    cellPending_ = false;
    doc_.text.append(QLatin1Char('\t'));
  }

  RtfPlainDocument& doc_;
  bool cellPending_ = false;
  // For each name, the indexes into doc_.bookmarks of the starts still waiting for an end.
  QHash<QString, std::vector<std::size_t>> open_;
};

}  // namespace

// Checks only the prefix; the rest of the input is not looked at.
bool IsRtf(QByteArrayView data) { return data.startsWith("{\\rtf"); }

void ReadRtf(QByteArrayView rtf, RtfSink& sink) { Reader(rtf, sink).run(); }

RtfPlainDocument RtfToPlainDocument(QByteArrayView rtf) {
  RtfPlainDocument doc;
  // Every character of the text costs at least one byte of RTF, so this never
  // reallocates; pages that stay unused are never touched.
  doc.text.reserve(rtf.size());
  PlainTextSink sink(doc);
  ReadRtf(rtf, sink);
  sink.finish();
  // Gives back the unused part of the reserve.
  doc.text.squeeze();
  return doc;
}

QString RtfToPlainText(QByteArrayView rtf) { return RtfToPlainDocument(rtf).text; }

}  // namespace vx
