/*
 * Opens the data file passed on the command line and prepares what depends on it.
 * OpenHandedOverDataFile picks the kind from the file name and sets the options file and display
 * name. A Stata file goes through ReadStataDisplayName and a work copy. It then opens the data and
 * calls OpenSiblingDataIndex, which for table data finds an index file beside the data, reads its
 * key and condition with ReadIdxHeader, and turns the condition into the case-filter text through
 * IndexConditionToFilter.
 */
#include "shell/HandedOverData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "platform/Dbf.h"
#include "platform/IniFile.h"
#include "platform/XbaseExpr.h"
#include "services/Folders.h"
#include "shell/MainLifecycle.h"
#include "services/Settings.h"

namespace vx {
namespace {

// The file in `folder` named `name` in any letter case; empty when absent.
QString existingNoCase(const QString& folder, const QString& name) {
  const QDir dir(folder);
  // The exact spelling is tried first; only when it misses is the folder listed, and the first
  // entry equal to `name` ignoring case is taken.
  if (QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Top-level parts of `text` between the operator `word` ("AND" or "OR"),
// written either as a word or between dots. Strings and brackets are skipped.
QStringList splitTopLevel(const QString& text, const QString& word) {
  QStringList parts;
  int depth = 0;
  // Null outside a string; inside one it holds the closing character, so operators and brackets
  // within '...', "..." or [...] are ignored.
  QChar quote;
  int start = 0;
  const int n = int(text.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      continue;
    }
    if (c == u'[') {
      quote = u']';
      continue;
    }
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (depth != 0) continue;
    const bool dotted =
        c == u'.' &&
        text.mid(i + 1, word.size() + 1).compare(word + u'.', Qt::CaseInsensitive) == 0;
    // A bare word counts only with no letter, digit or underscore on either side, so "BRAND" or
    // "OR_X" never split.
    const bool bare = text.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                      (i == 0 || !isIdentChar(text[i - 1])) &&
                      (i + word.size() >= n || !isIdentChar(text[i + word.size()]));
    if (!dotted && !bare) continue;
    parts << text.mid(start, i - start).trimmed();
    // Example "A AND B": the match at 2 moves i to 5 and start to 6, leaving "B"; in "A.AND.B" the
    // dot at 1 moves i past the closing dot at 5.
    i += int(word.size()) + (dotted ? 1 : 0);
    start = i + 1;
  }
  parts << text.mid(start).trimmed();
  return parts;
}

// "(x)" around the whole text, with the brackets matching each other.
QString withoutOuterBrackets(QString text) {
  for (;;) {
    text = text.trimmed();
    if (text.size() < 2 || !text.startsWith(u'(') || !text.endsWith(u')')) return text;
    int depth = 0;
    QChar quote;
    bool wraps = true;
    // The last character is not scanned: if the depth drops to zero before it, the first bracket
    // closes early, as in "(a) AND (b)", and the text is returned unchanged. "((x))" loses both
    // pairs over two rounds.
    for (int i = 0; i < text.size() - 1; ++i) {
      const QChar c = text[i];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        continue;
      }
      if (c == u'\'' || c == u'"')
        quote = c;
      else if (c == u'[')
        quote = u']';
      else if (c == u'(')
        ++depth;
      else if (c == u')')
        --depth;
      if (depth == 0) {
        wraps = false;
        break;
      }
    }
    if (!wraps) return text;
    text = text.mid(1, text.size() - 2);
  }
}

bool isDeletionTest(const QString& part) {
  QString s = withoutOuterBrackets(part).toUpper();
  // Spaces go after upper-casing, so "!deleted( )" also counts.
  s.remove(u' ');
  return s == QLatin1String("!DELETED()") || s == QLatin1String("NOTDELETED()") ||
         s == QLatin1String(".NOT.DELETED()");
}

}  // namespace

QString IndexConditionToFilter(const QString& condition, const DbfTable* table, bool& fromIndex) {
  fromIndex = false;
  const QString trimmed = condition.trimmed();
  if (trimmed.isEmpty() || isDeletionTest(trimmed)) return {};
  QString filter = trimmed;
  // Only a conjunction can lose its deletion test without changing meaning;
  // under a top-level OR the condition stays whole.
  const QString inner = withoutOuterBrackets(trimmed);
  // Example: "!DELETED() AND AGE>18" keeps only "AGE>18"; "A OR !DELETED()" has two OR parts and
  // stays whole.
  if (splitTopLevel(inner, QStringLiteral("OR")).size() == 1) {
    QStringList kept;
    for (const QString& part : splitTopLevel(inner, QStringLiteral("AND")))
      if (!isDeletionTest(part)) kept << part;
    filter =
        kept.size() == 1 ? withoutOuterBrackets(kept.first()) : kept.join(QStringLiteral(" AND "));
  }
  filter = filter.trimmed();
  if (filter.isEmpty()) return {};
  try {
    // Syntax errors or unknown fields throw and give no filter; so does a result that is neither
    // logical nor of any type.
    const XbaseExpression check(filter, table, XbaseContext());
    if (check.resultType() != XValue::Logical && check.resultType() != XValue::Any) return {};
  } catch (const std::exception&) {
    return {};
  }
  // True only when the trimmed condition is longer than 14 characters; a shorter one still yields
  // its filter with the flag false.
  fromIndex = trimmed.size() > 14;
  return filter;
}

bool ReadIdxHeader(const QString& path, IdxHeader& header) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(512);
  // Each field reads up to 220 bytes, and the condition at 236 ends at 456, so a shorter header
  // cannot hold both.
  if (head.size() < 456) return false;
  const auto field = [&head](int offset) {
    QByteArray bytes = head.mid(offset, 220);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0) bytes.truncate(end);
    return QString::fromLatin1(bytes).trimmed();
  };
  header.keyExpression = field(16);
  header.forCondition = field(236);
  return !header.keyExpression.isEmpty();
}

void OpenSiblingDataIndex() {
  MainWindowState& s = mainState();
  if (s.DataFileKind != 1) return;
  const QString dataFile = projectState().DataFileName;
  const QString dataFolder = QFileInfo(dataFile).absolutePath();

  const TIniFile ini(programFolders().UserFolder + "Kolpnd32.ini");
  QString indexName = ini.ReadString("Verbolex", "IndexName", QString());
  // A stored name that gives just ".IDX" counts as no name.
  if (!indexName.isEmpty()) indexName = ChangeFileExt(indexName, ".IDX");
  QString indexFile;
  if (!indexName.isEmpty() && indexName != QLatin1String(".IDX")) {
    // Only a name in the data file's own folder is taken.
    indexFile = existingNoCase(dataFolder, QFileInfo(indexName).fileName());
  }
  if (indexFile.isEmpty())
    indexFile = existingNoCase(dataFolder, QFileInfo(ChangeFileExt(dataFile, ".IDX")).fileName());

  XbaseTable& table = DM().Table1;
  IdxHeader header;
  bool opened = false;
  if (!indexFile.isEmpty() && ReadIdxHeader(indexFile, header)) {
    try {
      table.addIndex(QFileInfo(indexFile).completeBaseName().toUpper(), header.keyExpression, false,
                     header.forCondition);
      opened = true;
    } catch (const std::exception&) {
      // The cleared header gives the RECNO() fallback no condition, so no filter is set.
      header = IdxHeader();
    }
  }
  if (!opened) table.addIndex(QStringLiteral("MAIN"), QStringLiteral("RECNO()"), false);
  table.reindex();
  table.setIndexOrder(1);

  // The same text goes to the window state and the case filter before the shown case count is
  // refreshed.
  s.CaseFilterText = IndexConditionToFilter(header.forCondition, &table.file(), s.FilterFromIndex);
  caseFilter().FilterExpression = s.CaseFilterText;
  CallHook(mainWindowHooks().ShowCaseCount);
}

QString ReadStataDisplayName(const QString& dataFile) {
  const QString inf = ChangeFileExt(dataFile, ".inf");
  QFile file(inf);
  if (!file.open(QIODevice::ReadOnly)) return dataFile;
  QByteArray bytes = file.readAll();
  file.close();
  // A UTF-8 byte order mark is dropped so it cannot become part of the first line.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringList lines = SplitTextLines(QString::fromUtf8(bytes));
  if (lines.isEmpty()) return dataFile;
  int chosen = 0;
  // Scans from the end; when every line names the work copy, chosen stays 0 and the first line is
  // returned.
  for (int i = int(lines.size()) - 1; i >= 0; --i)
    if (!lines[i].contains(QLatin1String("TempFile.dta"), Qt::CaseInsensitive)) {
      chosen = i;
      break;
    }
  // Rewritten only when a later line was chosen; QSaveFile replaces the file on commit and leaves
  // it untouched when writing fails.
  if (chosen != 0) {
    QSaveFile out(inf);
    if (out.open(QIODevice::WriteOnly)) {
      out.write(lines[chosen].toUtf8() + "\r\n");
      out.commit();
    }
  }
  return lines[chosen];
}

void OpenHandedOverDataFile() {
  ProgramFolders& f = programFolders();
  MainWindowState& s = mainState();
  if (f.ArgList.size() < 2) return;
  QString dataFile = f.ArgList[1];
  OptionsFileName() = ChangeFileExt(dataFile, ".vpj");
  s.DataFileKind = 1;
  DM().DataBackend = 1;
  ForceDeleteFile(f.WorkFolder + "TextOut.Txt");

  // The data counts as ANSI unless the display name from the options file contains ".tprj".
  if (dataFile.toUpper().contains(QLatin1String("HLDPROJ.DBF"))) {
    const TIniFile options(OptionsFileName());
    s.DataDisplayName = options.ReadString("OPTIONS", "Public File Name", QString());
    AnsiDataFile() = !s.DataDisplayName.contains(QLatin1String(".tprj"), Qt::CaseInsensitive);
  } else {
    s.DataDisplayName = dataFile;
  }

  // Runs after the HLDPROJ test, so a ".DTA" anywhere in the name overrides the display name and
  // options file set above.
  if (dataFile.toUpper().contains(QLatin1String(".DTA"))) {
    s.DataFileKind = 2;
    DM().DataBackend = 2;
    s.DataDisplayName = ReadStataDisplayName(dataFile);
    OptionsFileName() = ChangeFileExt(s.DataDisplayName, ".opt");
    // The program works on a copy; the user's file changes only by "save as".
    const QString copy = f.WorkFolder + "tempfile.dta";
    if (!CopyFileReplace(dataFile, copy))
      throw std::runtime_error(QStringLiteral("%1 cannot be copied").arg(dataFile).toStdString());
    dataFile = copy;
  }
  try {
    DM().OpenDataFile(dataFile);
  } catch (...) {
    // Nothing is open: no settings may go to an options file beside it.
    OptionsFileName().clear();
    s.DataDisplayName.clear();
    throw;
  }
  // Set only after a successful open; OpenSiblingDataIndex returns at once for the Stata kind.
  projectState().DataFileName = dataFile;
  s.HandedOverRecordCount = DM().GetRecordCount();
  OpenSiblingDataIndex();
}

}  // namespace vx
