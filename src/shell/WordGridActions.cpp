/*
 * Implements the word grid's helper steps that pass data to other windows or programs. Most
 * functions are text builders or parsers with no state. MovedGridWords is one program-wide list.
 * RunWithResultsCurrent restores a flag through a guard object. RemoveWordsTemporarily and
 * FirstRowsOfWords index their lists before changing or reading them. RunDictionaryBuilder finds
 * the builder program, writes its input files through writeUtf8Lines, runs it, and on success
 * loads the tree from the exchange file.
 */
#include "shell/WordGridActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "dictionaries/CategoryTree.h"
#include "services/ExternalPrograms.h"
#include "services/F_StrLst.h"
#include "services/TextUtilities.h"
#include "services/WideMatch.h"

namespace vx {
namespace {

const QChar kWordGridActionsUnit(31);

// UTF-8 with a byte-order mark and CR LF line ends, as the builder reads it.
void writeUtf8Lines(const QStringList& lines, const QString& fileName) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any old file in place.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(("Cannot write " + fileName).toStdString());
  // The UTF-8 byte-order mark comes first.
  file.write("\xEF\xBB\xBF");
  for (const QString& line : lines) {
    file.write(line.toUtf8());
    file.write("\r\n");
  }
  // A failed commit also throws, so the caller sees a std::runtime_error for either failure.
  if (!file.commit()) throw std::runtime_error(("Cannot write " + fileName).toStdString());
}

}  // namespace

QStringList& MovedGridWords() {
  static QStringList words;
  return words;
}

QString GridDropUndoText(int innerPage, const QStringList& words) {
  // Inner page 3 with ["a","b"] gives "F3\ta|b".
  return QStringLiteral("F") + QString::number(innerPage) + u'\t' + words.join(u'|');
}

QString JournalDropUndoText(int lastEntryIndex, const QString& kind) {
  return QString::number(lastEntryIndex) + u'\t' + kind;
}

QString UnitSeparatedItems(const QStringList& words) {
  // Starts with the separator and follows every word with one, so ["a","b"] gives US a US b US; an
  // empty list gives a lone separator.
  QString text(kWordGridActionsUnit);
  for (const QString& w : words) text += w + kWordGridActionsUnit;
  return text;
}

int KwicListFor(const QString& joinedWords, bool leftoverShown) {
  // Any ";" means several words, and this check comes before the Leftover choice.
  if (joinedWords.contains(u';')) return 2;
  return leftoverShown ? 1 : 0;
}

QString CompleteRetrievalTitle(const QString& title, const QStringList& descriptionLines) {
  // Title "Q\tCat..." with the line "Cat...\tCategory words" gives "Q\tCategory words"; the "..."
  // stays part of the name that is looked up.
  if (!title.endsWith(QLatin1String("..."))) return title;
  const QStringList fields = title.split(u'\t');
  if (fields.size() < 2) return title;
  const QString prefix = fields[1] + u'\t';
  for (const QString& line : descriptionLines)
    if (line.startsWith(prefix)) return fields[0] + u'\t' + line.section(u'\t', 1, 1);
  return title;
}

bool RetrievalKeywordChecked(const QString& keyword, const QString& wrappedItems) {
  // An empty keyword would match any ";;" or two adjacent separators, so it is refused first.
  if (keyword.isEmpty()) return false;
  return wrappedItems.contains(u';' + keyword + u';') ||
         wrappedItems.contains(kWordGridActionsUnit + keyword + kWordGridActionsUnit);
}

bool RetrievalVariableListed(const QString& name, bool isDocument) {
  // Excludes that one name, ignoring case.
  return !isDocument && name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) != 0;
}

bool RetrievalVariableChecked(const QString& name, const QStringList& independentVariables,
                              const QString& variables) {
  // The ";" prefix lets the first name match as well; "a;b;" checks both a and b.
  return independentVariables.contains(name) || (u';' + variables).contains(u';' + name + u';');
}

void RunWithResultsCurrent(bool& resultsOutOfDate, const std::function<void()>& body) {
  // The guard's destructor restores the saved value both on a normal return and when body throws.
  struct Restore {
    bool& flag;
    bool saved;
    ~Restore() { flag = saved; }
  } restore{resultsOutOfDate, resultsOutOfDate};
  resultsOutOfDate = false;
  // An empty function only leaves the flag at its saved value.
  if (body) body();
}

int RemoveWordsTemporarily(const QStringList& words, FastStringList& included,
                           QStringList& removed) {
  // All positions are looked up before the list changes, so its index is built once.
  std::vector<int> positions;
  positions.reserve(words.size());
  for (const QString& word : words) {
    // Every word goes to removed, whether or not it was in included.
    removed << word;
    if (const int i = included.IndexOf(word); i >= 0) positions.push_back(i);
  }
  // From the back, so that no position moves before it is used.
  std::sort(positions.begin(), positions.end(), std::greater<int>());
  // Duplicate words give the same position; unique keeps one, so no row is deleted twice.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (const int i : positions) included.Delete(i);
  // Counts the distinct rows deleted: words [a, a, z] with only a present return 1.
  return static_cast<int>(positions.size());
}

std::vector<int> FirstRowsOfWords(const QStringList& words, const QStringList& column0) {
  QHash<QString, int> first;
  first.reserve(column0.size());
  // The first row for each word wins; later duplicates are ignored.
  for (int r = 0; r < column0.size(); ++r)
    if (!first.contains(column0[r])) first.insert(column0[r], r);
  QSet<int> rows;
  for (const QString& word : words)
    if (const auto it = first.constFind(word); it != first.constEnd()) rows.insert(*it);
  // QSet has no order, hence the sort.
  std::vector<int> sorted(rows.begin(), rows.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

QString TreeItemName(const QString& text) {
  const int at = text.indexOf(QLatin1String(" ("));
  return at < 0 ? text : text.left(at);
}

QStringList TokensMatchingNames(const QString& tokens, const QStringList& names) {
  QStringList patterns;
  for (const QString& name : names)
    if (name.contains(u'*') || name.contains(u'?') || name.contains(u'#')) patterns << name;
  if (patterns.isEmpty()) return {};
  QSet<QString> found;
  for (const QString& line : tokens.split(u'\n')) {
    // CR is stripped so that CR LF text splits like LF text.
    const QString token = QString(line).remove(u'\r');
    if (token.isEmpty() || found.contains(token)) continue;
    for (const QString& pattern : patterns)
      if (MatchWideWildcard(pattern, token)) {
        found.insert(token);
        break;
      }
  }
  QStringList sorted(found.begin(), found.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

QString DictionaryBuilderFile(const QString& programFolder) {
  if (programFolder.isEmpty()) return QString();
  const QDir folder(programFolder);
  // Lists the folder so the file name can be matched ignoring letter case.
  for (const QString& name : folder.entryList(QDir::Files))
    if (name.compare(kDictionaryBuilder, Qt::CaseInsensitive) == 0) return folder.filePath(name);
  return QString();
}

bool WordWebDataInstalled(const QString& programFolder) {
  if (programFolder.isEmpty()) return false;
  const QDir proof(QDir(programFolder).filePath(QStringLiteral("Proof")));
  for (const QString& name : proof.entryList(QDir::Files))
    if (name.compare(QLatin1String("wweb.ww3"), Qt::CaseInsensitive) == 0) return true;
  return false;
}

BuilderOutcome RunDictionaryBuilder(const QString& programFolder, const QString& baseWorkFolder,
                                    const QString& workFolder, const QStringList& leftoverWords,
                                    CategoryTree& tree, QString* error) {
  const QString program = DictionaryBuilderFile(programFolder);
  if (program.isEmpty()) return BuilderOutcome::NotInstalled;
  const QString leftover = QDir(baseWorkFolder).filePath(kLeftoverFile);
  // Any old leftover file is removed, even when no new one is written.
  QFile::remove(leftover);
  if (!leftoverWords.isEmpty()) writeUtf8Lines(leftoverWords, leftover);
  const QString exchange = QDir(workFolder).filePath(kTreeExchangeFile);
  writeUtf8Lines(tree.toTabLines(), exchange);
  ProgramRunResult result;
  // The path is one argument: whatever quotes or "$" it holds reach the builder as they are.
  if (!RunProgram(program, {exchange}, QFileInfo(program).absolutePath(), true, false, true,
                  &result)) {
    // The failure reason is passed on only when the caller asked for it.
    if (error) *error = result.error;
    return BuilderOutcome::Failed;
  }
  QStringList lines;
  // After a successful run, the exchange file is read back and loaded into the tree.
  LoadTextFileAutoUtf8(exchange, lines);
  tree.fromTabLines(lines);
  return BuilderOutcome::Reloaded;
}

}  // namespace vx
