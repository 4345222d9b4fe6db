/*
 * Keeps an INI file as its list of lines with their endings, so writes change only the affected
 * lines and everything else goes back to disk byte for byte. load detects a UTF-8 or UTF-16LE byte
 * order mark, holds UTF-16 text as UTF-8 bytes, and splits the bytes into lines; parse then
 * classifies each line and counts malformed ones. Lookups go through a lazily built index from
 * case-folded section and key names to line numbers, which edits either shift in place or
 * invalidate. Every write ends in changed(), which with auto-flush saves at once through
 * QSaveFile. With auto-flush on and no pending edits, reads first reload the file if its inode,
 * size or modification time changed.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/AnsiCodec.h"

namespace vx {
namespace {

// Byte order marks recognised at the start of the file; a file without either is read as ANSI.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");

// Only spaces and tabs count as blank, both for line parsing and for trimming values.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmed(const QByteArray& bytes) {
  qsizetype b = 0, e = bytes.size();
  while (b < e && isBlank(bytes[b])) ++b;
  while (e > b && isBlank(bytes[e - 1])) --e;
  return bytes.mid(b, e - b);
}

enum class Kind { Blank, Comment, Section, Key, Malformed };

struct Parsed {
  Kind kind = Kind::Blank;
  QByteArray name;           // section or key name, trimmed
  qsizetype valueStart = 0;  // key lines: first byte of the value
};

// Comment lines start with ; or # after blanks. A section header needs a closing bracket, and text
// after it is ignored. A key line needs '=' and a nonblank name, and a ; after the '=' is part of
// the value. For "  Width = 80 ", the name is "Width" and valueStart points at the 8; the trailing
// blank is left for readers to trim.
Parsed parseLine(const QByteArray& text) {
  Parsed p;
  qsizetype i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i == text.size()) return p;
  const char first = text[i];
  if (first == ';' || first == '#') {
    p.kind = Kind::Comment;
    return p;
  }
  if (first == '[') {
    const qsizetype close = text.indexOf(']', i + 1);
    if (close < 0) {
      p.kind = Kind::Malformed;
      return p;
    }
    p.kind = Kind::Section;
    p.name = trimmed(text.mid(i + 1, close - i - 1));
    return p;
  }
  const qsizetype eq = text.indexOf('=', i);
  if (eq < 0) {
    p.kind = Kind::Malformed;
    return p;
  }
  p.name = trimmed(text.mid(i, eq - i));
  if (p.name.isEmpty()) {
    p.kind = Kind::Malformed;
    return p;
  }
  p.kind = Kind::Key;
  qsizetype v = eq + 1;
  while (v < text.size() && isBlank(text[v])) ++v;
  p.valueStart = v;
  return p;
}

// Accepts an optional sign, then decimal digits, or hexadecimal digits after $ or 0x. Inner
// blanks, a fraction or any other character make it fail, and callers then fall back to the
// default. "-$10" gives -16, "$FFFFFFFF" gives -1, and "2147483648" fails as out of range.
bool parseInteger(const QByteArray& raw, int& out) {
  QByteArray s = trimmed(raw);
  if (s.isEmpty()) return false;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s = s.mid(1);
  }
  bool hex = false;
  if (s.startsWith('$')) {
    hex = true;
    s = s.mid(1);
  } else if (s.startsWith("0x") || s.startsWith("0X")) {
    hex = true;
    s = s.mid(2);
  }
  if (s.isEmpty()) return false;
  for (const char c : s)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
              : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  bool ok = false;
  if (hex) {
    // Hexadecimal is a 32-bit pattern: "$FFFFFFFF" is -1.
    const qulonglong v = s.toULongLong(&ok, 16);
    if (!ok || v > 0xFFFFFFFFull) return false;
    const qint64 bits = static_cast<qint32>(static_cast<quint32>(v));
    // "-$80000000" would negate the smallest int: not an integer the file can hold.
    const qint64 value = negative ? -bits : bits;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      return false;
    out = static_cast<int>(value);
    return true;
  }
  const qlonglong v = s.toLongLong(&ok, 10);
  if (!ok) return false;
  const qlonglong signedValue = negative ? -v : v;
  if (signedValue < std::numeric_limits<int>::min() ||
      signedValue > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(signedValue);
  return true;
}

}  // namespace

IniFileError::IniFileError(const QString& message) : std::runtime_error(message.toStdString()) {}

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) { load(); }

// Identifies the file as it is now by inode, size and nanosecond modification time. A missing file
// gives an empty stamp, so a file that appears or vanishes counts as changed.
TIniFile::Stamp TIniFile::stampOnDisk() const {
  struct stat st;
  if (::stat(QFile::encodeName(fileName_).constData(), &st) != 0) return Stamp{};
  return Stamp{true, static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size),
               static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// load only appends, so everything it fills is cleared before it runs again. Pending unsaved edits
// keep the lines in memory, so the disk copy never replaces them.
void TIniFile::refresh() const {
  // Only a write-through object follows the file; another object or program
  // may have written it since.
  if (!autoFlush_ || modified_) return;
  if (stampOnDisk() == stamp_) return;
  lines_.clear();
  bom_.clear();
  encoding_ = Encoding::Ansi;
  readFailed_ = false;
  const_cast<TIniFile*>(this)->load();
}

// Nothing is written here: with auto-flush on every write is already on disk,
// and a caller that turned it off decides with UpdateFile().
TIniFile::~TIniFile() = default;

void TIniFile::load() {
  // The stamp is taken before reading. A missing file counts as an empty file that can be written;
  // a file that cannot be read sets readFailed_, so UpdateFile refuses to overwrite it.
  stamp_ = stampOnDisk();
  QFile file(fileName_);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    readFailed_ = true;
    return;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    readFailed_ = true;
    return;
  }
  if (bytes.startsWith(kUtf8Bom)) {
    encoding_ = Encoding::Utf8Bom;
    bom_ = kUtf8Bom;
    bytes.remove(0, kUtf8Bom.size());
  } else if (bytes.startsWith(kUtf16LeBom)) {
    encoding_ = Encoding::Utf16LE;
    bom_ = kUtf16LeBom;
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes.mid(kUtf16LeBom.size()));
    bytes = text.toUtf8();
  }
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  // Lines end at CR LF, a lone CR or a lone LF, and each line keeps its own ending so mixed
  // endings survive a save. A last line without an ending gets an empty one.
  for (qsizetype i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    Line line;
    line.text = bytes.mid(start, i - start);
    if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
      line.end = "\r\n";
      ++i;
    } else {
      line.end = QByteArray(1, c);
    }
    lines_.push_back(std::move(line));
    start = i + 1;
  }
  if (start < n) lines_.push_back(Line{bytes.mid(start), {}});
  parse();
}

void TIniFile::parse() {
  malformedLines_ = 0;
  firstMalformedLine_ = 0;
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    describe(lines_[i]);
    const Kind kind = Kind(lines_[i].kind);
    bool bad = kind == Kind::Malformed;
    if (kind == Kind::Section) inSection = true;
    // A key before the first section belongs to no section and is never read.
    if (kind == Kind::Key && !inSection) bad = true;
    // Malformed lines are only counted, and the 1-based number of the first is kept; the lines
    // stay in lines_ and are written back unchanged.
    if (bad) {
      if (malformedLines_++ == 0) firstMalformedLine_ = static_cast<int>(i) + 1;
    }
  }
  invalidateIndex();
}

// Names are decoded with the file's encoding and case-folded for lookups. The spelling kept in
// name is what ReadSection and ReadSections return.
void TIniFile::describe(Line& line) const {
  const Parsed p = parseLine(line.text);
  line.kind = char(p.kind);
  line.name.clear();
  line.folded.clear();
  line.valueStart = p.valueStart;
  if (p.kind == Kind::Section || p.kind == Kind::Key) {
    line.name = decode(p.name);
    line.folded = line.name.toCaseFolded();
  }
}

// A section may appear under several headers, and each header is recorded for it. For a key, only
// its first occurrence across all those headers is indexed, so reads see the first value;
// duplicateKeys_ notes that later copies exist.
void TIniFile::ensureIndex() const {
  if (indexValid_) return;
  index_.clear();
  headerLines_.clear();
  duplicateKeys_ = false;
  QString section;
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (Kind(line.kind) == Kind::Section) {
      section = line.folded;
      inSection = true;
      headerLines_.push_back(int(i));
      index_[section].headers.push_back(int(i));
    } else if (Kind(line.kind) == Kind::Key && inSection) {
      SectionIndex& entry = index_[section];
      if (entry.keys.contains(line.folded))
        duplicateKeys_ = true;
      else
        entry.keys.insert(line.folded, int(i));
    }
  }
  indexValid_ = true;
}

// Adds one to every indexed line number at or after `at`, after a single line was inserted there,
// instead of rebuilding the index.
void TIniFile::shiftIndex(int at) const {
  if (!indexValid_) return;
  for (int& line : headerLines_)
    if (line >= at) ++line;
  for (auto s = index_.begin(); s != index_.end(); ++s) {
    for (int& line : s->headers)
      if (line >= at) ++line;
    for (auto k = s->keys.begin(); k != s->keys.end(); ++k)
      if (*k >= at) ++*k;
  }
}

QString TIniFile::decode(const QByteArray& bytes) const {
  // ANSI files go through the program's ANSI codec. Both byte-order-mark encodings are held as
  // UTF-8 in memory.
  if (encoding_ == Encoding::Ansi) return fromAnsi(bytes);
  return QString::fromUtf8(bytes);
}

QByteArray TIniFile::encode(const QString& text) const {
  if (encoding_ == Encoding::Ansi) return toAnsi(text);
  return text.toUtf8();
}

// New lines reuse the first ending found in the file, or CR LF for a file without any.
QByteArray TIniFile::lineEnd() const {
  for (const Line& line : lines_)
    if (!line.end.isEmpty()) return line.end;
  return "\r\n";
}

std::vector<int> TIniFile::sectionHeaders(const QString& section) const {
  ensureIndex();
  const auto it = index_.constFind(section.toCaseFolded());
  return it == index_.constEnd() ? std::vector<int>() : it->headers;
}

// A section runs up to the next header of any name, or to the end of the file. headerLines_ is
// ascending, so a binary search finds that next header.
int TIniFile::sectionEnd(int header) const {
  ensureIndex();
  const auto next = std::upper_bound(headerLines_.begin(), headerLines_.end(), header);
  return next == headerLines_.end() ? static_cast<int>(lines_.size()) : *next;
}

TIniFile::Located TIniFile::find(const QString& section, const QString& key) const {
  ensureIndex();
  const auto s = index_.constFind(section.toCaseFolded());
  if (s == index_.constEnd()) return {};
  const auto k = s->keys.constFind(key.toCaseFolded());
  if (k == s->keys.constEnd()) return {};
  return Located{*k, lines_[*k].valueStart};
}

// Returns the value bytes undecoded and trimmed of blanks. An existing key with an empty value
// gives an empty array, not the default.
QByteArray TIniFile::ReadRaw(const QString& section, const QString& key,
                             const QByteArray& defaultValue) const {
  refresh();
  const Located at = find(section, key);
  if (at.line < 0) return defaultValue;
  return trimmed(lines_[at.line].text.mid(at.valueStart));
}

void TIniFile::WriteRaw(const QString& section, const QString& key, const QByteArray& value) {
  refresh();
  // A line break would end the line and turn the rest into a stray line.
  QByteArray clean = value;
  // Each CR LF pair is replaced before lone CRs and LFs, so "a\r\nb" becomes "a b" rather than "a
  // b".
  clean.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');

  const Located at = find(section, key);
  if (at.line >= 0) {
    bool changedHere = false;
    Line& line = lines_[at.line];
    const QByteArray rewritten = line.text.left(at.valueStart) + clean;
    // The line is rewritten only when the trimmed value differs, so writing the same value again
    // leaves the file alone and triggers no save.
    if (trimmed(line.text.mid(at.valueStart)) != trimmed(clean)) {
      line.text = rewritten;
      changedHere = true;
    }
    // Later copies of the key would contradict the value just written for
    // readers that take the last one.
    // Sections from the last, so erasing never moves a line still to visit.
    if (duplicateKeys_) {
      const QString folded = key.toCaseFolded();
      const std::vector<int> headers = sectionHeaders(section);
      std::vector<int> ends;
      for (const int h : headers) ends.push_back(sectionEnd(h));
      bool erased = false;
      for (size_t h = headers.size(); h-- > 0;) {
        // Only lines after the one just written are erased, and no header line is touched. Walking
        // down from each section's end keeps the indices still to be visited valid.
        for (int i = ends[h] - 1; i > headers[h] && i > at.line; --i) {
          if (Kind(lines_[i].kind) == Kind::Key && lines_[i].folded == folded) {
            lines_.erase(lines_.begin() + i);
            erased = true;
          }
        }
      }
      if (erased) {
        changedHere = true;
        invalidateIndex();
      }
    }
    if (changedHere) changed();
    return;
  }

  // The key is stored in the spelling given, encoded like the rest of the file.
  const QByteArray newLine = encode(key) + '=' + clean;
  const std::vector<int> headers = sectionHeaders(section);
  if (!headers.empty()) {
    const int header = headers.front();
    const int end = sectionEnd(header);
    // A new key goes after the last key line under the section's first header, or straight after
    // the header when it has no keys, so trailing comments and blank lines stay at the section's
    // end.
    int insertAt = header + 1;
    for (int i = end - 1; i > header; --i)
      if (Kind(lines_[i].kind) == Kind::Key) {
        insertAt = i + 1;
        break;
      }
    // If the line before the insertion point was the file's last line without an ending, it gets
    // one so the new key does not join it.
    if (lines_[insertAt - 1].end.isEmpty()) lines_[insertAt - 1].end = lineEnd();
    Line line{newLine, lineEnd()};
    describe(line);
    const QString folded = line.folded;
    lines_.insert(lines_.begin() + insertAt, std::move(line));
    // Shifting is needed only when lines follow the insertion. The new key then enters the index
    // directly, unless a key with the same folded name is already there; in that case the index is
    // rebuilt on next use.
    if (insertAt + 1 < static_cast<int>(lines_.size())) shiftIndex(insertAt);
    if (indexValid_) {
      QHash<QString, int>& keys = index_[section.toCaseFolded()].keys;
      if (keys.contains(folded))
        invalidateIndex();  // the stored name reads back differently: let the index decide
      else
        keys.insert(folded, insertAt);
    }
  } else {
    // A missing section is appended at the end of the file, separated from nonblank content by one
    // blank line.
    const QByteArray eol = lineEnd();
    if (!lines_.empty()) {
      if (lines_.back().end.isEmpty()) lines_.back().end = eol;
      if (!trimmed(lines_.back().text).isEmpty()) lines_.push_back(Line{{}, eol});
    }
    lines_.push_back(Line{'[' + encode(section) + ']', eol});
    describe(lines_.back());
    lines_.push_back(Line{newLine, eol});
    describe(lines_.back());
    invalidateIndex();
  }
  changed();
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  refresh();
  const Located at = find(section, key);
  if (at.line < 0) return defaultValue;
  return decode(trimmed(lines_[at.line].text.mid(at.valueStart)));
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  WriteRaw(section, key, encode(value));
}

// A value that is present but not an integer gives the default.
int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  refresh();
  const Located at = find(section, key);
  if (at.line < 0) return defaultValue;
  int v = 0;
  return parseInteger(lines_[at.line].text.mid(at.valueStart), v) ? v : defaultValue;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteRaw(section, key, QByteArray::number(value));
}

// Any nonzero integer is true. A text like "true" is not an integer and gives the default.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteRaw(section, key, value ? "1" : "0");
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const {
  refresh();
  const Located at = find(section, key);
  if (at.line < 0) return defaultValue;
  const QString text = decode(trimmed(lines_[at.line].text.mid(at.valueStart)));
  bool ok = false;
  // The system locale is tried first, matching what WriteFloat writes, then the C locale, so "1.5"
  // still reads under a locale with a decimal comma.
  double v = QLocale::system().toDouble(text, &ok);
  if (!ok) v = QLocale::c().toDouble(text, &ok);
  return ok ? v : defaultValue;
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value) {
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  WriteString(section, key, locale.toString(value, 'g', QLocale::FloatingPointShortest));
}

bool TIniFile::SectionExists(const QString& section) const {
  refresh();
  return !sectionHeaders(section).empty();
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  refresh();
  return find(section, key).line >= 0;
}

// Returns the keys of every header of the section in file order, each folded name once, in its
// first spelling.
QStringList TIniFile::ReadSection(const QString& section) const {
  refresh();
  QStringList keys;
  QSet<QString> seen;
  for (const int header : sectionHeaders(section)) {
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
      const Line& line = lines_[i];
      if (Kind(line.kind) != Kind::Key || seen.contains(line.folded)) continue;
      seen.insert(line.folded);
      keys.append(line.name);
    }
  }
  return keys;
}

QStringList TIniFile::ReadSections() const {
  refresh();
  ensureIndex();
  QStringList sections;
  QSet<QString> seen;
  for (const int header : headerLines_) {
    const Line& line = lines_[header];
    if (seen.contains(line.folded)) continue;
    seen.insert(line.folded);
    sections.append(line.name);
  }
  return sections;
}

// Values are read per key, so a repeated key shows its first value.
QStringList TIniFile::ReadSectionValues(const QString& section) const {
  QStringList out;
  for (const QString& key : ReadSection(section))
    out.append(key + '=' + ReadString(section, key, QString()));
  return out;
}

// All headers of the name are erased together with their lines, from the last back, so earlier
// ranges keep their positions.
void TIniFile::EraseSection(const QString& section) {
  refresh();
  const std::vector<int> headers = sectionHeaders(section);
  if (headers.empty()) return;
  std::vector<int> ends;
  for (const int h : headers) ends.push_back(sectionEnd(h));
  for (size_t h = headers.size(); h-- > 0;)
    lines_.erase(lines_.begin() + headers[h], lines_.begin() + ends[h]);
  invalidateIndex();
  changed();
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
  refresh();
  bool any = false;
  // find sees only the first copy of a key, so the loop erases and searches again until no copy is
  // left; the index is rebuilt for each search.
  for (Located at = find(section, key); at.line >= 0; at = find(section, key)) {
    lines_.erase(lines_.begin() + at.line);
    invalidateIndex();
    any = true;
  }
  if (any) changed();
}

// If UpdateFile throws, modified_ stays set, so the next write tries again and refresh does not
// reload over the pending edits.
void TIniFile::changed() {
  modified_ = true;
  if (autoFlush_) UpdateFile();
}

// UTF-16 files are rebuilt by decoding the UTF-8 held in memory and encoding it back, with the
// original byte order mark in front.
QByteArray TIniFile::serialize() const {
  QByteArray body;
  for (const Line& line : lines_) body += line.text + line.end;
  if (encoding_ == Encoding::Utf16LE) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
    return bom_ + QByteArray(encoder(QString::fromUtf8(body)));
  }
  return bom_ + body;
}

// A failed read makes every save throw, as does a failed open, write or commit. QSaveFile replaces
// the file only on commit, so a failure leaves the old file whole. The stamp is refreshed so this
// object's own write does not count as an outside change.
void TIniFile::UpdateFile() {
  if (!modified_) return;
  const auto fail = [this] {
    return IniFileError(QStringLiteral("Unable to write to %1").arg(fileName_));
  };
  // Writing what little was read would destroy the rest of the file.
  if (readFailed_) throw fail();
  QSaveFile file(fileName_);
  const QByteArray bytes = serialize();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw fail();
  modified_ = false;
  stamp_ = stampOnDisk();
}

}  // namespace vx
