#include "platform/IniFile.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/AnsiCodec.h"

namespace vx {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");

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

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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
    qint32 bits = static_cast<qint32>(static_cast<quint32>(v));
    out = negative ? -bits : bits;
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

TIniFile::Stamp TIniFile::stampOnDisk() const {
  struct stat st;
  if (::stat(QFile::encodeName(fileName_).constData(), &st) != 0) return Stamp{};
  return Stamp{true, static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size),
               static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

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
    const Parsed p = parseLine(lines_[i].text);
    bool bad = p.kind == Kind::Malformed;
    if (p.kind == Kind::Section) inSection = true;
    // A key before the first section belongs to no section and is never read.
    if (p.kind == Kind::Key && !inSection) bad = true;
    if (bad) {
      if (malformedLines_++ == 0) firstMalformedLine_ = static_cast<int>(i) + 1;
    }
  }
}

QString TIniFile::decode(const QByteArray& bytes) const {
  if (encoding_ == Encoding::Ansi) return fromAnsi(bytes);
  return QString::fromUtf8(bytes);
}

QByteArray TIniFile::encode(const QString& text) const {
  if (encoding_ == Encoding::Ansi) return toAnsi(text);
  return text.toUtf8();
}

QByteArray TIniFile::lineEnd() const {
  for (const Line& line : lines_)
    if (!line.end.isEmpty()) return line.end;
  return "\r\n";
}

std::vector<int> TIniFile::sectionHeaders(const QString& section) const {
  std::vector<int> out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = parseLine(lines_[i].text);
    if (p.kind == Kind::Section && sameName(decode(p.name), section))
      out.push_back(static_cast<int>(i));
  }
  return out;
}

int TIniFile::sectionEnd(int header) const {
  for (size_t i = header + 1; i < lines_.size(); ++i)
    if (parseLine(lines_[i].text).kind == Kind::Section) return static_cast<int>(i);
  return static_cast<int>(lines_.size());
}

TIniFile::Located TIniFile::find(const QString& section, const QString& key) const {
  for (const int header : sectionHeaders(section)) {
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
      const Parsed p = parseLine(lines_[i].text);
      if (p.kind == Kind::Key && sameName(decode(p.name), key)) return Located{i, p.valueStart};
    }
  }
  return {};
}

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
  clean.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');

  const Located at = find(section, key);
  if (at.line >= 0) {
    bool changedHere = false;
    Line& line = lines_[at.line];
    const QByteArray rewritten = line.text.left(at.valueStart) + clean;
    if (trimmed(line.text.mid(at.valueStart)) != trimmed(clean)) {
      line.text = rewritten;
      changedHere = true;
    }
    // Later copies of the key would contradict the value just written for
    // readers that take the last one.
    // Sections from the last, so erasing never moves a line still to visit.
    const std::vector<int> headers = sectionHeaders(section);
    for (auto h = headers.rbegin(); h != headers.rend(); ++h) {
      for (int i = sectionEnd(*h) - 1; i > *h && i > at.line; --i) {
        const Parsed p = parseLine(lines_[i].text);
        if (p.kind == Kind::Key && sameName(decode(p.name), key)) {
          lines_.erase(lines_.begin() + i);
          changedHere = true;
        }
      }
    }
    if (changedHere) changed();
    return;
  }

  const QByteArray newLine = encode(key) + '=' + clean;
  const std::vector<int> headers = sectionHeaders(section);
  if (!headers.empty()) {
    const int header = headers.front();
    const int end = sectionEnd(header);
    int insertAt = header + 1;
    for (int i = header + 1; i < end; ++i)
      if (parseLine(lines_[i].text).kind == Kind::Key) insertAt = i + 1;
    if (lines_[insertAt - 1].end.isEmpty()) lines_[insertAt - 1].end = lineEnd();
    lines_.insert(lines_.begin() + insertAt, Line{newLine, lineEnd()});
  } else {
    const QByteArray eol = lineEnd();
    if (!lines_.empty()) {
      if (lines_.back().end.isEmpty()) lines_.back().end = eol;
      if (!trimmed(lines_.back().text).isEmpty()) lines_.push_back(Line{{}, eol});
    }
    lines_.push_back(Line{'[' + encode(section) + ']', eol});
    lines_.push_back(Line{newLine, eol});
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

QStringList TIniFile::ReadSection(const QString& section) const {
  refresh();
  QStringList keys;
  for (const int header : sectionHeaders(section)) {
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
      const Parsed p = parseLine(lines_[i].text);
      if (p.kind != Kind::Key) continue;
      const QString name = decode(p.name);
      if (!keys.contains(name, Qt::CaseInsensitive)) keys.append(name);
    }
  }
  return keys;
}

QStringList TIniFile::ReadSections() const {
  refresh();
  QStringList sections;
  for (const Line& line : lines_) {
    const Parsed p = parseLine(line.text);
    if (p.kind != Kind::Section) continue;
    const QString name = decode(p.name);
    if (!sections.contains(name, Qt::CaseInsensitive)) sections.append(name);
  }
  return sections;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const {
  QStringList out;
  for (const QString& key : ReadSection(section))
    out.append(key + '=' + ReadString(section, key, QString()));
  return out;
}

void TIniFile::EraseSection(const QString& section) {
  refresh();
  const std::vector<int> headers = sectionHeaders(section);
  if (headers.empty()) return;
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    const int end = sectionEnd(*it);
    lines_.erase(lines_.begin() + *it, lines_.begin() + end);
  }
  changed();
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
  refresh();
  bool any = false;
  for (Located at = find(section, key); at.line >= 0; at = find(section, key)) {
    lines_.erase(lines_.begin() + at.line);
    any = true;
  }
  if (any) changed();
}

void TIniFile::changed() {
  modified_ = true;
  if (autoFlush_) UpdateFile();
}

QByteArray TIniFile::serialize() const {
  QByteArray body;
  for (const Line& line : lines_) body += line.text + line.end;
  if (encoding_ == Encoding::Utf16LE) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
    return bom_ + QByteArray(encoder(QString::fromUtf8(body)));
  }
  return bom_ + body;
}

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
