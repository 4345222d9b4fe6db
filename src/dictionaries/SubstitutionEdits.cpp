/*
 * Edits the model's substitution table (word and replacement rows) through the shared
 * SubstitutionEditor, which flags the model changed and records additions as "AS" and deletions as
 * "DS" in the change journal. Substitution files are read and written as CSV, tab-separated, Excel
 * through optional reader and writer callbacks, or the [SUBSTITUTION] section of a model file.
 * Lemma exceptions live apart from the table as sorted "word=replacement" lines in a .lex file
 * named after the lemmatization list. The table never becomes empty: its last row is blanked
 * rather than erased, and a lone blank row is overwritten by the next addition.
 */
#include "dictionaries/SubstitutionEdits.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/TextLines.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

const QString kFromHeader = QStringLiteral("SUBSTITUTE");
const QString kToHeader = QStringLiteral("WITH");

// The undo state is refreshed only when the hook is set.
void substitutionEditsCheckIfCanUndo() {
  if (exclusionHooks().checkIfCanUndo) exclusionHooks().checkIfCanUndo();
}

// A word of spaces only counts as empty; such rows are left out of count and isEmpty.
bool isEmptyRow(const SubstitutionRow& r) { return r.word.trimmed().isEmpty(); }

// A CSV field quoted when it holds a comma, a quote or a line break.
QString csvField(const QString& text) {
  // Example: `say "hi"` becomes `"say ""hi"""`, while plain text is returned as it is.
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  QString q = text;
  q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

}  // namespace

SubstitutionEditor::SubstitutionEditor(TCategorizationModel& model, ChangeJournal& journal)
    : model_(model), journal_(journal) {}

SubstitutionEditor& substitutionEditor() {
  // The references are taken on the first call and kept for the program's life.
  static SubstitutionEditor editor(currentModel(), changeJournal());
  return editor;
}

void SubstitutionEditor::changed() {
  programState().ModelChanged = true;
  model_.setModified(true);
}

// Exact, case-sensitive match returning the first row; callers pass words already shaped by the
// model's case rule where they want it applied.
int SubstitutionEditor::SubGridIndexof(const QString& word) const {
  const auto& rows = model_.substitutions;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].word == word) return static_cast<int>(i);
  return -1;
}

bool SubstitutionEditor::isEmpty() const {
  return std::all_of(model_.substitutions.begin(), model_.substitutions.end(), isEmptyRow);
}

int SubstitutionEditor::count() const {
  return static_cast<int>(std::count_if(model_.substitutions.begin(), model_.substitutions.end(),
                                        [](const SubstitutionRow& r) { return !isEmptyRow(r); }));
}

bool SubstitutionEditor::AddGridSubstitution(const QString& fromWord, const QString& toWord, int,
                                             bool journal, bool replace) {
  // Trimmed and shaped by the model's case rule, so lookups compare with the stored form.
  const QString from = model_.ApplyCaseSensitivity(fromWord.trimmed());
  const QString to = model_.ApplyCaseSensitivity(toWord.trimmed());
  if (from.isEmpty()) return false;
  auto& rows = model_.substitutions;
  const int at = SubGridIndexof(from);
  QString former;
  if (at < 0) {
    // A lone blank row is reused to keep the one-row table without a blank entry.
    if (rows.size() == 1 && isEmptyRow(rows[0]))
      rows[0] = {from, to};
    else
      rows.push_back({from, to});
  } else {
    SubstitutionRow& row = rows[static_cast<size_t>(at)];
    // Nothing would change: not counted as an addition, whatever `replace` says.
    if (row.replacement == to) {
      if (!replace) ShowMessageText(untranslated("Substitution already exists!"));
      return false;
    }
    // Without `replace` the user confirms; a refusal leaves the row unchanged and returns false.
    if (!replace &&
        !AskYesNo(untranslated("Do you want to replace the following substitution: %1 -> %2")
                      .arg(row.word, row.replacement)))
      return false;
    former = row.replacement;
    row.replacement = to;
  }
  changed();
  if (journal) {
    // The entry carries the new pair and the replacement it displaced, empty for a new row.
    journal_.record(QStringLiteral("AS"), {from + u'=' + to, former});
    substitutionEditsCheckIfCanUndo();
  }
  return true;
}

void SubstitutionEditor::RemoveRows(std::vector<int> rows) {
  auto& grid = model_.substitutions;
  // Sorted, deduplicated and removed from the highest index down, so each erase leaves lower
  // indices in place, e.g. {1,3,1} erases 3, then 1.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  interaction().setBusyCursor(true);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int r = *it;
    // Indices outside the table are skipped.
    if (r < 0 || r >= static_cast<int>(grid.size())) continue;
    const SubstitutionRow row = grid[static_cast<size_t>(r)];
    // Blank rows are removed without a journal entry.
    if (!isEmptyRow(row))
      journal_.record(QStringLiteral("DS"), {row.word + u'=' + row.replacement});
    if (grid.size() == 1)
      grid[0] = {};
    else
      grid.erase(grid.begin() + r);
  }
  substitutionEditsCheckIfCanUndo();
  changed();
  interaction().setBusyCursor(false);
}

// Removes the row without journaling it.
bool SubstitutionEditor::RemoveWord(const QString& from) {
  const int at = SubGridIndexof(model_.ApplyCaseSensitivity(from));
  if (at < 0) return false;
  auto& grid = model_.substitutions;
  if (grid.size() == 1)
    grid[0] = {};
  else
    grid.erase(grid.begin() + at);
  changed();
  return true;
}

void SubstitutionEditor::EditRow(int row, const QString& from, const QString& to) {
  auto& grid = model_.substitutions;
  // A blank word is ignored; here the word is not shaped by the case rule.
  if (row < 0 || row >= static_cast<int>(grid.size()) || from.trimmed().isEmpty()) return;
  const int a = SubGridIndexof(from);
  // The word is free or already in this row: the row is overwritten. It sits in another row with a
  // different replacement: after confirmation only that other row changes. Otherwise the pair
  // exists already.
  if (a == row || a < 0) {
    grid[static_cast<size_t>(row)] = {from, to};
    changed();
  } else if (grid[static_cast<size_t>(a)].replacement != to) {
    SubstitutionRow& other = grid[static_cast<size_t>(a)];
    if (AskYesNo(untranslated("Do you want to replace the following substitution: %1 -> %2")
                     .arg(other.word, other.replacement))) {
      other.replacement = to;
      changed();
    }
  } else {
    ShowMessageText(untranslated("A substitution already exists!"));
  }
}

int SubstitutionEditor::ImportPairs(const std::vector<SubstitutionPair>& pairs) {
  int added = 0;
  if (pairs.empty()) {
    ShowMessageText(untranslated("No substitution"));
  } else if (AskYesNo(
                 untranslated("Do you want to append those words to the substitution list?"))) {
    interaction().setBusyCursor(true);
    for (size_t i = 0; i < pairs.size(); ++i) {
      const SubstitutionPair& p = pairs[i];
      // Only a first pair that is the SUBSTITUTE/WITH header, in any case, is skipped; this is the
      // header WriteSubstitutionFile writes.
      if (i == 0 && p.from.compare(kFromHeader, Qt::CaseInsensitive) == 0 &&
          p.to.compare(kToHeader, Qt::CaseInsensitive) == 0)
        continue;
      // Pairs missing either side are skipped.
      if (p.from.isEmpty() || p.to.isEmpty()) continue;
      // Imports replace without asking; an identical pair returns false and is not counted.
      if (AddGridSubstitution(p.from, p.to, -1, true, true)) ++added;
    }
    interaction().setBusyCursor(false);
  }
  // Also reached after an empty or refused import, which then reports no new substitutions as
  // well.
  if (added > 0)
    ShowMessageText(untranslated("%1 item(s) added!").arg(added));
  else
    ShowMessageText(untranslated("No new substitutions!"));
  return added;
}

// --- Files ---------------------------------------------------------------------------------

SubstitutionFileReaders& substitutionFileReaders() {
  // Each callback is optional; a missing one drops its format from the filters and makes
  // ReadSubstitutionFile return nothing for it.
  static SubstitutionFileReaders readers;
  return readers;
}

QString SubstitutionImportFilter() {
  // Qt file dialog filters, separated by ";;".
  QStringList f{untranslated("Categorization models (*.vmodel *.VMODEL)")};
  if (substitutionFileReaders().csv) f << untranslated("Comma Separate file (*.csv)");
  f << untranslated("Tab Separated file (*.tab *.tsv)");
  if (substitutionFileReaders().xlsx) f << untranslated("Excel (*.xlsx)");
  return f.join(QStringLiteral(";;"));
}

QString SubstitutionExportFilter() {
  QStringList f{untranslated("Comma Separate file (*.csv)"),
                untranslated("Tab Separated file (*.tab)")};
  if (substitutionFileReaders().writeXlsx) f << untranslated("Excel (*.xlsx)");
  return f.join(QStringLiteral(";;"));
}

// Rows without fields are skipped; a missing second field becomes empty through value(1) and
// ImportPairs later drops the pair.
std::vector<SubstitutionPair> PairsFromRows(const std::vector<QStringList>& rows) {
  std::vector<SubstitutionPair> pairs;
  for (const QStringList& fields : rows) {
    if (fields.isEmpty()) continue;
    pairs.push_back({fields.value(0).trimmed(), fields.value(1).trimmed()});
  }
  return pairs;
}

std::vector<SubstitutionPair> ReadSubstitutionFile(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  std::vector<QStringList> rows;
  // The extension is compared in lower case; any other extension yields no pairs.
  if (ext == u"csv" || ext == u"xlsx") {
    const auto& reader =
        ext == u"csv" ? substitutionFileReaders().csv : substitutionFileReaders().xlsx;
    if (!reader) return {};
    rows = reader(fileName);
  } else if (ext == u"tsv" || ext == u"tab" || ext == u"vmodel") {
    QStringList lines = ReadTextFileLines(fileName).lines;
    // From a model file only the [SUBSTITUTION] section is read; every line is split at tabs.
    if (ext == u"vmodel") lines = SectionLines(lines, QStringLiteral("[SUBSTITUTION]"));
    for (const QString& l : lines) rows.push_back(l.split(u'\t'));
  }
  return PairsFromRows(rows);
}

QString WriteSubstitutionFile(const TCategorizationModel& model, const QString& fileName,
                              int filterEntry) {
  const QFileInfo info(fileName);
  // filterEntry picks an export filter by position: 2 tab, 3 Excel, any other value CSV. The
  // extension is replaced, e.g. "a.b.txt" with 2 becomes "a.b.tab".
  const QString ext = filterEntry == 3   ? QStringLiteral(".xlsx")
                      : filterEntry == 2 ? QStringLiteral(".tab")
                                         : QStringLiteral(".csv");
  const QString target = info.path() + u'/' + info.completeBaseName() + ext;
  // The header row goes first, so ImportPairs recognises and skips it when the file is read back.
  std::vector<QStringList> rows{{kFromHeader, kToHeader}};
  for (const SubstitutionRow& r : model.substitutions) rows.push_back({r.word, r.replacement});
  if (filterEntry == 3) {
    if (!substitutionFileReaders().writeXlsx)
      throw std::runtime_error("Excel files cannot be written");
    substitutionFileReaders().writeXlsx(rows, target);
    return target;
  }
  QStringList lines;
  for (const QStringList& r : rows) {
    if (filterEntry == 2) {
      lines << r.join(u'\t');
    } else {
      lines << csvField(r.value(0)) + u',' + csvField(r.value(1));
    }
  }
  // The returned path is the one written, which can differ from `fileName`.
  WriteFileReplacing(target, EncodeUtf8Lines(lines, false));
  return target;
}

// --- Lexicon exceptions --------------------------------------------------------------------

QString LexiconFileName() {
  QString folder = modelFileState().LexiconFolder;
  // A slash is added only when the folder lacks one; an empty folder gives a bare file name.
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  // The list name comes from a combo box's text: only its file name may form the path.
  return folder + QFileInfo(textSettings().LemmatizationList).fileName() + QStringLiteral(".lex");
}

namespace {

QStringList readLexicon(const QString& file) {
  // A missing lexicon reads as empty.
  if (!QFile::exists(file)) return {};
  return ReadTextFileLines(file).lines;
}

void writeLexicon(QStringList lines, const QString& file) {
  // Empty lines are dropped and the rest sorted by QString order, which is case-sensitive.
  lines.removeAll(QString());
  std::sort(lines.begin(), lines.end());
  WriteFileReplacing(file, EncodeUtf8Lines(lines, false));
}

}  // namespace

void AddLemmaException(const QString& word, const QString& replacement, int) {
  const QString file = LexiconFileName();
  QStringList lines = readLexicon(file);
  // The "=" bounds the match, so "run=" does not take "runner=" lines; every former line for the
  // word goes, then one new line is added, without a journal entry.
  const QString prefix = word + u'=';
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const QString& l) { return l.startsWith(prefix); }),
              lines.end());
  lines << prefix + replacement;
  writeLexicon(lines, file);
}

bool SubstitutionEditor::RemoveLemmaException(const QString& word, bool journal) {
  const QString file = LexiconFileName();
  QStringList lines = readLexicon(file);
  const QString prefix = word + u'=';
  bool removed = false;
  for (auto it = lines.begin(); it != lines.end();) {
    if (!it->startsWith(prefix)) {
      ++it;
      continue;
    }
    // Each removed line is journaled with kLexiconMark, keeping it apart from table deletions.
    if (journal) journal_.record(QStringLiteral("DS"), {*it, kLexiconMark});
    it = lines.erase(it);
    removed = true;
  }
  // The file is rewritten only when a line was removed.
  if (removed) {
    if (journal) substitutionEditsCheckIfCanUndo();
    writeLexicon(lines, file);
  }
  return removed;
}

}  // namespace vx
