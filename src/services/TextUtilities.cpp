/*
 * Loads and saves list files, choosing the encoding from byte-order marks and the AnsiDataFile
 * setting, and cleans document text by blanking URLs, speaker tags and control characters or
 * escaping it for HTML. Other helpers parse numbers with either decimal separator, compare and
 * sort lookup words so plain words precede patterns, and find language resources in the shared
 * proof folder before the program's. Sorting the active pattern list also rebuilds its initial
 * index, shared through activeLookupLists. EncodeIniText and DecodeIniText form a pair that keeps
 * breaks and tabs on one settings line.
 */
#include "services/TextUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <array>
#include <climits>

#include "platform/AnsiCodec.h"
#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/MissingValues.h"
#include "services/Settings.h"
#include "services/StringList.h"
#include "services/StringRoutines.h"
#include "services/TextFiles.h"

namespace vx {
namespace {

// The same three marks DecodeListFileDefault recognises, so a file carrying one always takes that
// path.
bool hasBom(const QByteArray& bytes) {
  return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
         bytes.startsWith("\xFE\xFF");
}

// ASCII letters, digits and the listed punctuation continue a URL; a blank or any character above
// 127 ends it.
bool isUrlChar(QChar c) {
  const ushort u = c.unicode();
  if (u > 127) return false;
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
  static constexpr std::string_view extra = "!#$%&'()+,-./:=?@[]_~";
  return extra.find(static_cast<char>(u)) != std::string_view::npos;
}

// A file of that name in the folder, whatever its letter case; empty when none.
QString findInFolder(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty()) return {};
  const QDir dir(folder);
  // The exact name is tried first so the folder is listed only on a miss; then the first entry
  // matching without regard to case wins.
  if (dir.exists(name)) return dir.filePath(name);
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

QString changeExtension(const QString& fileName, const QString& extension) {
  // A dot counts only after the last slash: "a/b.txt" with ".exp" gives "a/b.exp", while "d.v2/f"
  // gives "d.v2/f.exp".
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > slash ? fileName.left(dot) : fileName;
  return stem + extension;
}

bool isPatternItem(const QString& item) {
  if (item.isEmpty()) return false;
  const QChar c = item[0];
  return c == QLatin1Char('#') || c == QLatin1Char('*') || c == QLatin1Char('?');
}

}  // namespace

// --- Text files ---------------------------------------------------------------------------

void LoadListFromFile(QStringList& list, const QString& fileName) {
  const QByteArray bytes = ReadListFileBytes(fileName);
  QString text;
  // A mark or the AnsiDataFile setting sends the bytes straight to the default rule; otherwise
  // strict UTF-8 is tried and invalid bytes fall back to that rule.
  if (hasBom(bytes) || AnsiDataFile() || !DecodeListFileUtf8(bytes, text))
    text = DecodeListFileDefault(bytes);
  list = SplitListLines(text);
}

void LoadListFromFile(TStringList& list, const QString& fileName) {
  QStringList lines;
  LoadListFromFile(lines, fileName);
  list.Clear();
  list.AddStrings(lines);
}

void SaveListToFile(const QStringList& list, const QString& fileName) {
  QString text;
  // Every line, the last included, ends in CR LF, so SplitListLines reads the same lines back.
  for (const QString& line : list) text += line + QLatin1String("\r\n");
  WriteListFileReplacing(
      fileName, AnsiDataFile() ? toAnsi(text) : QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void SaveListToFile(const TStringList& list, const QString& fileName) {
  SaveListToFile(list.ToStringList(), fileName);
}

void LoadTextFileAutoUtf8(const QString& fileName, QStringList& list) {
  const QByteArray bytes = ReadListFileBytes(fileName);
  // Unlike LoadListFromFile this ignores AnsiDataFile: unmarked bytes are read as UTF-8 only when
  // IsUtf8WithHighBytes accepts them.
  list =
      SplitListLines(!hasBom(bytes) && IsUtf8WithHighBytes(bytes) ? QString::fromUtf8(bytes)
                                                                  : DecodeListFileDefault(bytes));
}

void LoadTextFileAutoUtf8(const QString& fileName, TStringList& list) {
  QStringList lines;
  LoadTextFileAutoUtf8(fileName, lines);
  list.Clear();
  list.AddStrings(lines);
}

QString DecodeUtf8Fallback(const QString& text) {
  // Turns the characters back into ANSI bytes and decodes them as UTF-8 when they form valid
  // UTF-8; otherwise, or when empty, the text returns unchanged.
  const QByteArray bytes = toAnsi(text);
  if (bytes.isEmpty() || !IsValidUtf8(bytes)) return text;
  return QString::fromUtf8(bytes);
}

// --- Cleaning and conversion --------------------------------------------------------------

void RemoveUrls(QString& text) {
  for (const QLatin1String prefix :
       {QLatin1String("http://"), QLatin1String("https://"), QLatin1String("ftp://")}) {
    qsizetype from = 0;
    qsizetype at;
    while ((at = text.indexOf(prefix, from, Qt::CaseInsensitive)) >= 0) {
      // Each prefix is searched separately and case-insensitively; the URL becomes blanks of equal
      // length, so positions in the text are kept.
      qsizetype end = at + prefix.size();
      while (end < text.size() && isUrlChar(text[end])) ++end;
      for (qsizetype i = at; i < end; ++i) text[i] = QLatin1Char(' ');
      from = end;
    }
  }
}

void RemoveSpeakerTags(QString& text) {
  qsizetype lineBreak = -1;  // position of the last CR or LF; the text's start counts as one
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lineBreak = i;
      continue;
    }
    if (c != QLatin1Char(':')) continue;
    // Counts through the colon: "JOHN: hi" at a line start gives length 5 and tag "JOHN:", equal
    // to its upper case, so five blanks; "John: hi" stays.
    const qsizetype length = i - lineBreak;  // from the line's first character to the colon
    if (length < 1 || length > 50) continue;
    const QString tag = text.mid(lineBreak + 1, length);
    if (tag != QLocale().toUpper(tag)) continue;
    for (qsizetype k = lineBreak + 1; k <= i; ++k) text[k] = QLatin1Char(' ');
  }
}

QString TextToHtml(const QString& text) {
  QString s = text;
  s.replace(QChar(0x00A0), QLatin1Char(' '));
  s.replace(QLatin1String("&"), QLatin1String("&amp;"));
  s.replace(QLatin1String("'"), QLatin1String("&apos;"));
  s.replace(QLatin1String("\""), QLatin1String("&quot;"));
  s.replace(QLatin1String(">"), QLatin1String("&gt;"));
  s.replace(QLatin1String("<"), QLatin1String("&lt;"));
  // A line break stays a line break inside an attribute value.
  s.replace(QLatin1String("\r\n"), QLatin1String("&#13;&#10;"));
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    // Up to code 128 characters pass unchanged; above, each gets a decimal reference, a surrogate
    // pair forming one code point: é gives &#233;.
    if (c.unicode() <= 128) {
      out.append(c);
      continue;
    }
    char32_t code = c.unicode();
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
      code = QChar::surrogateToUcs4(c, s[++i]);
    out += QLatin1String("&#") + QString::number(code) + QLatin1Char(';');
  }
  return out;
}

QString BlankControlChars(const QString& text) {
  QString out = text;
  // CR and LF are kept, so line structure survives; BlankAllControlChars blanks them too.
  for (QChar& c : out)
    if (c.unicode() < 32 && c != QLatin1Char('\r') && c != QLatin1Char('\n')) c = QLatin1Char(' ');
  return TrimBlanks(out);
}

QString BlankAllControlChars(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() < 32) c = QLatin1Char(' ');
  return TrimBlanks(out);
}

QString BuildSeparatorChars(const QString& acceptedChars) {
  // Tab plus every ASCII code 32..127 that is no letter, digit or accepted character; accepting
  // "-" leaves the hyphen out.
  QString out(QLatin1Char('\t'));
  for (char16_t u = 32; u <= 127; ++u) {
    const QChar c(u);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) continue;
    if (acceptedChars.contains(c)) continue;
    out.append(c);
  }
  return out;
}

double StrToFloatAnySep(const QString& text, const QString& decimalSeparator) {
  const QString decimal = decimalSeparator.isEmpty() ? QLocale().decimalPoint() : decimalSeparator;
  QString s = text.trimmed();
  // With a period decimal the first comma becomes the period: "3,5" reads 3.5.
  if (decimal == QLatin1String(".")) {
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) s[comma] = QLatin1Char('.');
  } else if (s.contains(QLatin1Char('.'))) {
    s.remove(QLatin1Char(','));  // a thousands separator
    // Otherwise commas go and the first period becomes the decimal: "1,234.5" with "," gives
    // "1234,5", which the next step turns into "1234.5".
    s.replace(s.indexOf(QLatin1Char('.')), 1, decimal);
  }
  // Read with the user's decimal separator and without thousands separators.
  if (decimal != QLatin1String(".")) {
    if (s.contains(QLatin1Char('.'))) return SystemMissingValue;
    s.replace(decimal, QLatin1String("."));
  }
  QLocale c = QLocale::c();
  // The C locale parses the period form and refuses group separators, so any comma left makes the
  // result missing.
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double value = c.toDouble(s, &ok);
  return ok ? value : SystemMissingValue;
}

// --- Lists, names and small tests ---------------------------------------------------------

void SetListFromDelimited(QStringList& list, const QString& text, QChar delimiter) {
  QString copy = text;
  // Each delimiter becomes a line break so SplitListLines does the split: "a;;b;" gives a, an
  // empty item and b.
  copy.replace(delimiter, QLatin1String("\r\n"));
  list = SplitListLines(copy);
}

void SetListFromDelimitedRef(QStringList* list, const QString& text, QChar delimiter) {
  if (list) SetListFromDelimited(*list, text, delimiter);
}

// Keeps the first occurrence of each non-empty part in order; duplicates are matched
// case-sensitively.
void SplitUnique(const QString& text, QStringList& list, QChar separator) {
  list.clear();
  QSet<QString> seen;
  for (const QString& part : text.split(separator, Qt::SkipEmptyParts)) {
    if (seen.contains(part)) continue;
    seen.insert(part);
    list.append(part);
  }
}

QString MakeVariableName(const QString& text) {
  QString name = FoldByCaseMode(text).trimmed();
  name.replace(QLatin1Char('.'), QLatin1Char('_'));
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  name.replace(QChar(0x00FF), QLatin1Char('_'));  // ÿ
  name.replace(QChar(0x0178), QLatin1Char('_'));  // Ÿ
  // Example: "total sum." becomes "total_sum_" and then loses its trailing underscore.
  name.replace(QLatin1String("__"), QLatin1String("_"));
  while (name.endsWith(QLatin1Char('_'))) name.chop(1);
  return name;
}

QString LeadingWords(const QString& text) {
  const WordCharacterSets& sets = wordCharacterSets();
  // A word character is a letter or a code below 256 flagged in either wordCharacterSets table.
  auto isWordChar = [&](QChar c) {
    return c.isLetter() ||
           (c.unicode() < 256 && (sets.WordChars[c.unicode()] || sets.AcceptedChars[c.unicode()]));
  };
  QString result;
  qsizetype end = text.size();
  // Works back from the end, taking up to 16 words, each after a blank: "one, two three" gives "
  // three two one".
  for (int taken = 0; taken < 16 && end > 0; ++taken) {
    while (end > 0 && !isWordChar(text[end - 1])) --end;
    qsizetype begin = end;
    while (begin > 0 && isWordChar(text[begin - 1])) --begin;
    if (begin == end) break;
    result += QLatin1Char(' ') + text.mid(begin, end - begin);
    end = begin;
  }
  return result;
}

int PosOfNthChar(QChar c, const QString& text, int n, int start) {
  // start and result count from 1; 0 means not found. Example: 'a' in "banana", n 2, start 1 gives
  // 4.
  if (n < 1 || start < 1 || start > text.size()) return 0;
  int found = 0;
  for (qsizetype i = start - 1; i < text.size(); ++i)
    if (text[i] == c && ++found == n) return static_cast<int>(i + 1);
  return 0;
}

bool IsAtBracketItem(const QString& text) {
  return text.startsWith(QLatin1Char('@')) && text.contains(QLatin1Char('[')) &&
         text.contains(QLatin1Char(']'));
}

bool IsFoxProTable(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Cannot open file " + fileName.toStdString() + ": " +
                             file.errorString().toStdString());
  char first = 0;
  if (file.read(&first, 1) != 1)
    throw std::runtime_error("Cannot read file " + fileName.toStdString());
  // Only the first byte is tested, against the characters 0, 1 and 2; an empty file throws.
  return first == '0' || first == '1' || first == '2';
}

QString TextOrNone(const QString& text) { return text.isEmpty() ? QStringLiteral("<NONE>") : text; }

int CompareAsFloat(const QString& a, const QString& b) {
  auto read = [](const QString& s) {
    bool ok = false;
    const double v = QLocale().toDouble(s, &ok);
    // Text the current locale cannot read as a number counts as INT_MAX, so it sorts after
    // numbers.
    return ok ? v : double(INT_MAX);
  };
  const double x = read(a), y = read(b);
  return x > y ? 1 : (x < y ? -1 : 0);
}

int CompareAsInteger(const QString& a, const QString& b) {
  auto read = [](const QString& s) {
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok) throw NotAnIntegerError("'" + s.toStdString() + "' is not a valid integer value");
    return v;
  };
  const int x = read(a), y = read(b);
  return x > y ? 1 : (x < y ? -1 : 0);
}

// Literal characters weigh 10, # 3, ? 1 and * nothing: "AB*" scores 20, "#?" scores 4.
int PatternSpecificity(const QString& item) {
  int score = 0;
  for (QChar c : item) {
    if (c == QLatin1Char('#'))
      score += 3;
    else if (c == QLatin1Char('?'))
      score += 1;
    else if (c != QLatin1Char('*'))
      score += 10;
  }
  return score;
}

int CompareWordsForLookup(const QString& a, const QString& b) {
  const bool patternA = isPatternItem(a), patternB = isPatternItem(b);
  if (patternA != patternB) return patternA ? 1 : -1;
  if (!patternA) {
    const ushort ca = a.isEmpty() ? 0 : a[0].unicode();
    const ushort cb = b.isEmpty() ? 0 : b[0].unicode();
    // Plain words sort before patterns and are grouped by first code unit, so initials A..Z come
    // in order before any higher code.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  const int sa = PatternSpecificity(a), sb = PatternSpecificity(b);
  // Higher specificity first: "cats" (40) before "cat" (30), "c*" (10) before "#*" (3); ties go to
  // a case-sensitive comparison.
  if (sa != sb) return sa > sb ? -1 : 1;
  const int c = QString::compare(a, b, Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void SortWordListByInitial(QStringList& list) {
  if (list.isEmpty()) return;
  std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    return CompareWordsForLookup(a, b) < 0;
  });
  PatternLookupLists& active = activeLookupLists();
  // The initial index is rebuilt only when this very list object is the active pattern list.
  if (&list != &active.Patterns) return;
  auto& index = active.InitialIndex;
  index.fill(-1);
  QChar previous;
  for (int i = 0; i < list.size(); ++i) {
    if (list[i].isEmpty()) continue;  // counts as the previous item's initial
    const QChar c = list[i][0];
    if (i > 0 && c == previous) continue;
    previous = c;
    const ushort u = c.unicode();
    // Slots 1..26 take the first item of each letter A..Z, slot 27 the first with a higher
    // initial, slot 0 the first pattern; other initials get no slot.
    if (u >= 'A' && u <= 'Z')
      index[u - 'A' + 1] = i;
    else if (u > 'Z') {
      if (index[27] == -1) index[27] = i;
    } else if (u == '#' || u == '*' || u == '?') {
      if (index[0] == -1) index[0] = i;
    }
  }
  // Initials absent from the list point at the first pattern, or stay -1 when there is none.
  for (int k = 1; k <= 27; ++k)
    if (index[k] == -1) index[k] = index[0];
}

void SortWordListByInitial(TStringList& list) {
  if (list.Count() == 0) return;
  list.SetSorted(false);
  list.CustomSort(
      [](const TStringList& l, int i, int j) { return CompareWordsForLookup(l[i], l[j]); });
}

// --- Language resource files --------------------------------------------------------------

QString LocateProofFile(const QString& fileName, const QString& newExtension) {
  // Only the file name part is kept, with its extension replaced when newExtension is given; the
  // shared folder is searched first.
  const QString name =
      QFileInfo(newExtension.isEmpty() ? fileName : changeExtension(fileName, newExtension))
          .fileName();
  const ProgramFolders& folders = programFolders();
  QString found = findInFolder(folders.SharedProofFolder, name);
  if (found.isEmpty()) found = findInFolder(folders.ProgramProofFolder, name);
  return found;
}

QString ListProofFiles(const QString& mask, bool withoutExtension) {
  const ProgramFolders& folders = programFolders();
  QString result = ListMatchingFiles(folders.ProgramProofFolder + mask, withoutExtension) +
                   QLatin1String("\r\n") +
                   ListMatchingFiles(folders.SharedProofFolder + mask, withoutExtension);
  if (result.startsWith(QLatin1String("\r\n"))) result.remove(0, 2);
  if (result.endsWith(QLatin1String("\r\n"))) result.chop(2);
  return result;
}

void CopyMissingStopLists() {
  const ProgramFolders& folders = programFolders();
  if (folders.ProgramProofFolder.isEmpty() || folders.DictionariesFolder.isEmpty()) return;
  const QDir source(folders.ProgramProofFolder);
  const QStringList lists =
      source.entryList({QStringLiteral("*.stop")}, QDir::Files | QDir::Hidden, QDir::Name);
  // A list is copied only when the dictionaries folder has no file of that name in any letter
  // case, so existing lists are never overwritten.
  for (const QString& name : lists)
    if (findInFolder(folders.DictionariesFolder, name).isEmpty())
      QFile::copy(source.filePath(name), QDir(folders.DictionariesFolder).filePath(name));
}

std::vector<PreprocessingRoutineEntry> ListPreprocessingRoutines() {
  const ProgramFolders& folders = programFolders();
  auto namesIn = [](const QString& folder) {
    if (folder.isEmpty()) return QStringList();
    return QDir(folder).entryList({QStringLiteral("*.exp")}, QDir::Files);
  };
  // One alphabetical list of both folders; a name in both is listed once.
  QStringList names = namesIn(folders.SharedProofFolder);
  for (const QString& name : namesIn(folders.ProgramProofFolder))
    if (!names.contains(name, Qt::CaseInsensitive)) names.append(name);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });

  std::vector<PreprocessingRoutineEntry> entries;
  for (const QString& name : names) {
    QString file = findInFolder(folders.SharedProofFolder, name);
    if (file.isEmpty()) file = findInFolder(folders.ProgramProofFolder, name);
    if (file.isEmpty()) continue;
    QStringList lines;
    LoadTextFileAutoUtf8(file, lines);
    const QString text = lines.join(QLatin1String("\r\n"));
    // The image number starts at 184, and the first marker found decides it, in the order
    // [PYTHON], [R], then .DLL in any case.
    int image = 184;
    if (text.contains(QLatin1String("[PYTHON]")))
      image = 103;
    else if (text.contains(QLatin1String("[R]")))
      image = 79;
    else if (text.toUpper().contains(QLatin1String(".DLL")))
      image = 30;
    entries.push_back({name, image});
  }
  return entries;
}

QString PreprocessingHint(const QString& routineName) {
  const QString file = LocateProofFile(routineName, QStringLiteral(".exp"));
  if (file.isEmpty())
    throw std::runtime_error("Cannot find the preprocessing routine " + routineName.toStdString());
  QString hint;
  // The text after each "#DESC" becomes one hint line; lines are joined with CR LF and the final
  // one is chopped.
  for (const QString& line : SplitListLines(DecodeListFileDefault(ReadListFileBytes(file)))) {
    const qsizetype at = line.indexOf(QLatin1String("#DESC"));
    if (at >= 0) hint += line.mid(at + 5) + QLatin1String("\r\n");
  }
  if (hint.size() > 2) hint.chop(2);
  return hint;
}

namespace {

// Markers of EncodeIniText: the dagger stands for a line break, code 26 for a tab, and code 27
// escapes a literal marker.
constexpr QChar kDagger(0x2020);
constexpr QChar kTabMark(26);
constexpr QChar kEscape(27);

}  // namespace

QString EncodeIniText(const QString& text) {
  QString result;
  result.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    // CR LF, a lone CR and a lone LF each become one dagger, so decoding turns every break into CR
    // LF.
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
      result += kDagger;
      ++i;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      result += kDagger;
    } else if (c == QLatin1Char('\t')) {
      result += kTabMark;
    } else if (c == kDagger || c == kTabMark || c == kEscape) {
      result += kEscape;
      result += c;
    } else {
      result += c;
    }
  }
  return result;
}

QString DecodeIniText(const QString& text) {
  QString result;
  result.reserve(text.size() + 8);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    // Code 27 before a marker yields that marker; before anything else it is kept as it is.
    if (c == kEscape && i + 1 < n &&
        (text.at(i + 1) == kDagger || text.at(i + 1) == kTabMark || text.at(i + 1) == kEscape)) {
      result += text.at(++i);
    } else if (c == kDagger) {
      result += QStringLiteral("\r\n");
    } else if (c == kTabMark) {
      result += QLatin1Char('\t');
    } else {
      result += c;
    }
  }
  return result;
}

// CR LF, LF or CR ends a line; a final break adds no empty line.
QStringList SplitTextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines.append(text.mid(start, i - start));
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

}  // namespace vx
