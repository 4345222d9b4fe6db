/*
 * Reads and extends the codebook kept in the [CODES] section of an options file. OptionsFileLines
 * loads the file as decoded lines plus the raw bytes of each line. ParseCodebook turns the section
 * into a flat item list in which each item points at its parent by index. AddCodeToOptionsFile
 * checks a new code against that list, inserts missing category lines and the code line through
 * OptionsFileLines, and saves. CodebookItem::line indexes OptionsFileLines::lines(), so after
 * lines are inserted the codebook is parsed again before its indices are used.
 */
#include "kwic/Codebook.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "platform/Utf8.h"
#include "services/Settings.h"

namespace vx {
namespace {

const QChar kDagger(0x2020);

// Every name and path comparison in this file ignores letter case.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The first line of the section and the line after its end; -1 when absent.
std::pair<int, int> sectionRange(const QStringList& lines) {
  int begin = -1;
  for (int i = 0; i < lines.size(); ++i)
    if (sameName(lines[i].trimmed(), QStringLiteral("[CODES]"))) {
      begin = i;
      break;
    }
  if (begin < 0) return {-1, -1};
  // The section runs until the next line starting with "[" or the end of the file; end is one past
  // its last line.
  int end = begin + 1;
  while (end < lines.size() && !lines[end].startsWith(u'[')) ++end;
  return {begin, end};
}

int leading(const QString& line, QChar c) {
  int n = 0;
  while (n < line.size() && line[n] == c) ++n;
  return n;
}

QString categoryLine(int depth, const QString& name) {
  // Depth 1 gives no leading tab and depth 3 gives two, so categoryLine(2, "B") is TAB, B, TAB, 0.
  return QString(std::max(0, depth - 1), u'\t') + name + QStringLiteral("\t0");
}

}  // namespace

int Codebook::indexOf(const QString& name) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (sameName(items[i].name, name)) return int(i);
  return -1;
}

QString Codebook::pathOf(int index) const {
  QStringList parts;
  // Climbs parent indices to the top (-1), prepending each name, so a code C under B under A gives
  // A\B\C.
  for (int i = index; i >= 0; i = items[size_t(i)].parent) parts.prepend(items[size_t(i)].name);
  return parts.join(u'\\');
}

int Codebook::categoryByPath(const QString& path) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].isCode && sameName(pathOf(int(i)), path)) return int(i);
  return -1;
}

QStringList Codebook::categoryPaths() const {
  QStringList paths;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].isCode) paths << pathOf(int(i));
  return paths;
}

QStringList Codebook::codeNames() const {
  QStringList names;
  for (const CodebookItem& item : items)
    if (item.isCode) names << item.name;
  return names;
}

int Codebook::firstCode(int category) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].isCode && items[i].parent == category) return int(i);
  return -1;
}

Codebook ParseCodebook(const QStringList& fileLines) {
  Codebook book;
  const auto [begin, end] = sectionRange(fileLines);
  if (begin < 0) return book;
  // current is the category left open by earlier lines, -1 before any category.
  int current = -1;
  for (int n = begin + 1; n < end; ++n) {
    const QString& line = fileLines[n];
    if (line.trimmed().isEmpty()) continue;
    if (line.startsWith(u'\\')) {
      // The number of leading backslashes is the code's depth, one more than its category's level.
      const int depth = leading(line, u'\\');
      const QStringList fields = line.mid(depth).split(u'\t');
      const QString name = fields[0].trimmed();
      // A code line without a name, or before any category, is recorded as skipped.
      if (name.isEmpty() || current < 0) {
        book.skippedLines << line;
        continue;
      }
      // A name already used by any item, code or category, is dropped silently and not listed as
      // skipped.
      if (book.indexOf(name) >= 0) continue;
      // Climbs from the open category until one lies above depth; with depth 2 and current at
      // level 2 it moves to the level-1 parent, and the code gets level 2.
      while (current >= 0 && book.items[size_t(current)].level >= depth)
        current = book.items[size_t(current)].parent;
      if (current < 0) {
        book.skippedLines << line;
        continue;
      }
      CodebookItem code;
      code.name = name;
      code.isCode = true;
      code.parent = current;
      code.level = book.items[size_t(current)].level + 1;
      code.description = DecodeCodeDescription(fields.value(1));
      code.stamp = fields.value(2);
      code.field4 = fields.value(3);
      bool ok = false;
      code.colour = fields.value(4).trimmed().toInt(&ok);
      // A missing or non-numeric colour becomes 255.
      if (!ok) code.colour = 255;
      code.checked = fields.value(5).trimmed() == u"T";
      code.line = n;
      book.items.push_back(code);
      continue;
    }
    // For a category line, the count of leading tabs is the requested level.
    const int tabs = leading(line, u'\t');
    const QString name = line.mid(tabs).section(u'\t', 0, 0).trimmed();
    if (name.isEmpty()) {
      book.skippedLines << line;
      continue;
    }
    const int existing = book.indexOf(name);
    if (existing >= 0) {
      // A line naming an existing code is skipped; one naming an existing category reopens that
      // category for the code lines that follow, without adding an item.
      if (book.items[size_t(existing)].isCode) {
        book.skippedLines << line;
        continue;
      }
      current = existing;
      continue;
    }
    // Climbs to the nearest open category shallower than this line, which becomes its parent.
    while (current >= 0 && book.items[size_t(current)].level >= tabs)
      current = book.items[size_t(current)].parent;
    CodebookItem category;
    category.name = name;
    // A line without tabs always starts a root. Otherwise the level is derived from the parent
    // found by the climb, so 3 tabs under a level-0 category still give level 1.
    category.parent = tabs == 0 ? -1 : current;
    category.level = category.parent < 0 ? 0 : book.items[size_t(category.parent)].level + 1;
    category.line = n;
    book.items.push_back(category);
    current = int(book.items.size()) - 1;
  }
  return book;
}

QString EncodeCodeDescription(const QString& description) {
  QString s = description;
  s.replace(QStringLiteral("\r\n"), QString(kDagger));
  // Only one trailing dagger is dropped, so "a CR LF b CR LF" becomes "a†b".
  if (s.endsWith(kDagger)) s.chop(1);
  return s;
}

QString DecodeCodeDescription(const QString& stored) {
  QString s = stored;
  s.replace(kDagger, QStringLiteral("\r\n"));
  return s;
}

int DaysSince1899(const QDateTime& moment) {
  // daysTo counts calendar days between the dates, so the time of day does not change the result.
  return int(QDate(1899, 12, 30).daysTo(moment.date()));
}

QString CodeCreationStamp(const QDateTime& moment) {
  const QTime t = moment.time();
  // Hour, minute and second are unpadded, so 14:30:00 on day 45001 gives "45001-14300".
  return QStringLiteral("%1-%2%3%4")
      .arg(DaysSince1899(moment))
      .arg(t.hour())
      .arg(t.minute())
      .arg(t.second());
}

int ColourToBgr(const QColor& colour) {
  // Red goes to the low byte: pure red gives 255, pure blue 16711680.
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QColor BgrToColour(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QString CleanBookmarkPart(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // Control characters, DEL and the four separators are removed so a part cannot split the
    // bookmark name's fields.
    if (c.unicode() < 32 || c.unicode() == 127 || c == u':' || c == u'&' || c == u'%' ||
        c == QChar(0x00A6))
      continue;
    out += c;
  }
  return out;
}

QString CodeBookmarkName(const QString& code, int day, const QString& coder, const QString& id) {
  // Without a backslash lastIndexOf gives -1 and the whole code is kept; "A\B" gives "B".
  const QString name = code.mid(code.lastIndexOf(u'\\') + 1);
  return CleanBookmarkPart(name) + u':' + QString::number(day) + u'&' + CleanBookmarkPart(coder) +
         u'%' + id + QChar(0x00A6);
}

QString NormaliseCategoryPath(const QString& path) {
  QString p = path;
  // Repeats until a pass changes nothing, so any mix of spaces beside backslashes and backslash
  // runs collapses to single backslashes.
  for (;;) {
    const QString before = p;
    p.replace(QStringLiteral("\\ "), QStringLiteral("\\"));
    p.replace(QStringLiteral(" \\"), QStringLiteral("\\"));
    p.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (p == before) break;
  }
  // Once runs are single, one leading and one trailing backslash are all that can remain.
  if (p.endsWith(u'\\')) p.chop(1);
  if (p.startsWith(u'\\')) p.remove(0, 1);
  return p;
}

// --- The options file ----------------------------------------------------------------------

void OptionsFileLines::load(const QString& fileName, bool legacy) {
  fileName_ = fileName;
  lines_.clear();
  raw_.clear();
  QFile file(fileName);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // A UTF-8 byte-order mark forces UTF-8. Without one, legacy files are read as ANSI, and other
  // files as UTF-8 only when their bytes are valid UTF-8.
  const bool bom = bytes.startsWith("\xEF\xBB\xBF");
  utf8_ = bom || (!legacy && IsValidUtf8(bytes));
  qsizetype start = 0;
  bool endSet = false;
  while (start < bytes.size()) {
    qsizetype stop = start;
    while (stop < bytes.size() && bytes[stop] != '\n' && bytes[stop] != '\r') ++stop;
    qsizetype next = stop;
    if (next < bytes.size() && bytes[next] == '\r') ++next;
    // CR LF is one ending, while LF followed by CR ends this line at the LF and leaves the CR to
    // end an empty line after it.
    if (next < bytes.size() && bytes[next] == '\n' && (next == stop || bytes[next - 1] == '\r'))
      ++next;
    if (!endSet && next > stop) {
      lineEnd_ = bytes.mid(stop, next - stop);
      endSet = true;
    }
    QByteArray text = bytes.mid(start, stop - start);
    // The mark is dropped from the decoded first line but stays in raw_, so saving writes it back.
    if (start == 0 && bom) text.remove(0, 3);
    lines_ << (utf8_ ? QString::fromUtf8(text) : fromAnsi(text));
    // raw_ keeps each line with its own ending, so save reproduces unchanged lines byte for byte.
    raw_.push_back(bytes.mid(start, next - start));
    start = next;
  }
}

QByteArray OptionsFileLines::encode(const QString& line) const {
  return (utf8_ ? line.toUtf8() : toAnsi(line)) + lineEnd_;
}

void OptionsFileLines::insert(int index, const QStringList& newLines) {
  // Any index past the end appends; a negative one inserts at the start.
  index = std::clamp(index, 0, int(lines_.size()));
  // A last line without its line end gets one before anything follows it.
  if (index == int(lines_.size()) && !raw_.empty() && !raw_.back().endsWith('\n') &&
      !raw_.back().endsWith('\r'))
    raw_.back() += lineEnd_;
  for (int i = 0; i < newLines.size(); ++i) {
    lines_.insert(index + i, newLines[i]);
    // Inserted lines are encoded in the file's detected encoding and end with its first line end.
    raw_.insert(raw_.begin() + index + i, encode(newLines[i]));
  }
}

void OptionsFileLines::save() const {
  // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
  // leaves the old file.
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(("Cannot write " + fileName_).toStdString());
  for (const QByteArray& line : raw_) file.write(line);
  if (!file.commit()) throw std::runtime_error(("Cannot write " + fileName_).toStdString());
}

// --- Adding a code -------------------------------------------------------------------------

AddCodeOutcome AddCodeToOptionsFile(const QString& fileName, bool legacy, const NewCode& code) {
  AddCodeOutcome out;
  out.codeName = code.name.trimmed();
  out.categoryPath = NormaliseCategoryPath(code.categoryPath.trimmed());
  if (out.codeName.isEmpty()) {
    out.message = QStringLiteral("Code name required");
    out.focus = CodeField::Name;
    return out;
  }
  if (out.categoryPath.isEmpty()) {
    out.message = QStringLiteral("Category name required");
    out.focus = CodeField::Category;
    return out;
  }
  OptionsFileLines file;
  file.load(fileName, legacy);
  // book describes the file as loaded; its line indices hold only until lines are inserted.
  Codebook book = ParseCodebook(file.lines());

  const QStringList parts = out.categoryPath.split(u'\\');
  int deepest = -1;  // number of leading components that exist as a category path
  // deepest ends as the longest existing prefix, or stays -1 when none exists.
  for (int i = 1; i <= parts.size(); ++i)
    if (book.categoryByPath(parts.mid(0, i).join(u'\\')) >= 0) deepest = i;
  // For A\B\C with only A present, prefix is 1, and B and C must match neither an existing item
  // nor the new code.
  if (deepest < parts.size()) {
    // The existing categories must be a prefix; every new component a free name.
    int prefix = 0;
    while (prefix < parts.size() && book.categoryByPath(parts.mid(0, prefix + 1).join(u'\\')) >= 0)
      ++prefix;
    for (int i = prefix; i < parts.size(); ++i) {
      // New category names must be free across the whole codebook, since ParseCodebook drops any
      // item whose name repeats.
      if (book.indexOf(parts[i]) >= 0) {
        out.message = QStringLiteral("Code name %1 already exists!").arg(parts[i].toUpper());
        out.focus = CodeField::Category;
        return out;
      }
      if (sameName(parts[i], out.codeName)) {
        out.message = QStringLiteral("Cannot create a code");
        out.focus = CodeField::Category;
        return out;
      }
    }
    deepest = prefix;
  }
  // The code name must not match any existing category or code.
  if (book.indexOf(out.codeName) >= 0) {
    out.message = QStringLiteral("Code name %1 already exists!").arg(code.name);
    out.focus = CodeField::Name;
    return out;
  }

  if (deepest < parts.size()) {
    auto [begin, end] = sectionRange(file.lines());
    // A file without the section gets "[CODES]" appended, after an empty line when the last line
    // has text.
    if (begin < 0) {
      QStringList head;
      if (!file.lines().isEmpty() && !file.lines().last().trimmed().isEmpty()) head << QString();
      head << QStringLiteral("[CODES]");
      file.insert(int(file.lines().size()), head);
      // The insertion shifts nothing before it, but the range is recomputed to include the new
      // header.
      std::tie(begin, end) = sectionRange(file.lines());
    }
    int at = end;
    if (deepest > 0) {
      const int parent = book.categoryByPath(parts.mid(0, deepest).join(u'\\'));
      // New subcategories go after the parent's line and its codes, the run of lines starting with
      // a backslash.
      at = book.items[size_t(parent)].line + 1;
      while (at < end && file.lines()[at].startsWith(u'\\')) ++at;
    } else {
      // After the section's last line, not at an empty line inside it.
      while (at - 1 > begin && file.lines()[at - 1].trimmed().isEmpty()) --at;
    }
    QStringList added;
    // Component i is written at depth i+1, so for A\B\C under an existing A, B gets one tab and C
    // two.
    for (int i = deepest; i < parts.size(); ++i) added << categoryLine(i + 1, parts[i]);
    file.insert(at, added);
    // Parsed again so the line indices include the inserted lines.
    book = ParseCodebook(file.lines());
  }

  const int category = book.categoryByPath(out.categoryPath);
  // If the path is still missing, nothing has been saved and the file is left as it was.
  if (category < 0) {
    out.message = QStringLiteral("Cannot create a code");
    out.focus = CodeField::Category;
    return out;
  }
  // The code's backslash count is its category's level plus one, which is how ParseCodebook reads
  // depth back.
  const int depth = book.items[size_t(category)].level + 1;
  const int end = sectionRange(file.lines()).second;
  int at = book.items[size_t(category)].line + 1;
  while (at < end && file.lines()[at].startsWith(u'\\')) ++at;
  const QStringList fields{out.codeName,
                           EncodeCodeDescription(code.description),
                           CodeCreationStamp(code.now),
                           QString(),
                           QString::number(code.colour),
                           QStringLiteral("F"),
                           QString(),
                           QString()};
  // Under the level-1 category "Topics\Work" the line starts with two backslashes.
  file.insert(at, {QString(depth, u'\\') + fields.join(u'\t')});
  // save throws std::runtime_error on failure, and then added is never set.
  file.save();
  out.added = true;
  return out;
}

Codebook ReadCodebook(const QString& fileName, bool legacy) {
  OptionsFileLines file;
  file.load(fileName, legacy);
  return ParseCodebook(file.lines());
}

QString ReadCoderName(const QString& fileName) {
  TIniFile ini(fileName);
  // A missing key gives "Unknown".
  return ReadIniUtf8String(ini, QStringLiteral("HLD"), QStringLiteral("User"),
                           QStringLiteral("Unknown"));
}

}  // namespace vx
