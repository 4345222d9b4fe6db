/*
 * Keeps the model's exclusion list: adds words one by one, from lists, from blank-separated text,
 * from typed lines or merged files, and removes or edits entries. Duplicates are judged through
 * WordSet, which ignores case unless the model is case sensitive. Changes go through changedList
 * to mark the model modified; the journalled paths record "AE", "DE" or "EE" and then call the
 * optional checkIfCanUndo hook. The hooks from exclusionHooks can replace the engine's exclusion
 * test and react after reactivation.
 */
#include "dictionaries/ExclusionEdits.h"

#include <QCollator>
#include <QFileInfo>
#include <QSet>
#include <stdexcept>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/TextLines.h"
#include "engine/TW_Common_Interface.h"
#include "platform/AnsiCodec.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// A set hook takes over from the engine; an engine call that throws counts as "not excluded".
bool excludedByEngine(const QString& word) {
  if (exclusionHooks().excludedByEngine) return exclusionHooks().excludedByEngine(word);
  try {
    return twCommon_ContentAnalysis_IsExpressionExcluded(word, 0);
  } catch (const std::exception&) {
    return false;  // no engine: nothing is excluded by it
  }
}

// The list's words as the duplicate check sees them.
class WordSet {
 public:
  // Without case sensitivity keys are upper-cased, so "The" and "THE" count as one word.
  WordSet(const QStringList& words, bool caseSensitive) : cs_(caseSensitive) {
    for (const QString& w : words) set_.insert(key(w));
  }
  bool contains(const QString& w) const { return set_.contains(key(w)); }
  void insert(const QString& w) { set_.insert(key(w)); }

 private:
  QString key(const QString& w) const { return cs_ ? w : w.toUpper(); }
  bool cs_;
  QSet<QString> set_;
};

// Called on nearly every add path, even when nothing was added.
void phrasesOutOfDate() { programState().PhrasesExtracted = false; }

void checkIfCanUndo() {
  if (exclusionHooks().checkIfCanUndo) exclusionHooks().checkIfCanUndo();
}

}  // namespace

ExclusionHooks& exclusionHooks() {
  static ExclusionHooks hooks;
  return hooks;
}

ExclusionEditor::ExclusionEditor(TCategorizationModel& model, ChangeJournal& journal)
    : model_(model), journal_(journal) {}

// Bound to the model and journal that exist on the first call; later calls reuse the same
// references.
ExclusionEditor& exclusionEditor() {
  static ExclusionEditor editor(currentModel(), changeJournal());
  return editor;
}

void ExclusionEditor::changedList() {
  programState().ModelChanged = true;
  model_.setModified(true);
}

bool ExclusionEditor::contains(const QString& word) const {
  return WordSet(model_.exclusionList, model_.settings().CaseSensitive).contains(word);
}

// Not journalled; unlike the list path, it also rejects words the engine already excludes.
bool ExclusionEditor::AddToExclusionList(const QString& word) {
  bool added = false;
  if (!word.isEmpty() && !excludedByEngine(word) && !contains(word)) {
    model_.exclusionList << word;
    changedList();
    added = true;
  }
  phrasesOutOfDate();
  return added;
}

// The set grows while the loop runs, so repeats inside `words` are skipped too; e.g. with "THE"
// listed, ["the","A","a",""] adds only "A" and records "AE" with "A". Returns the undo id, or -1
// when nothing was added or journalling is off.
int ExclusionEditor::AddWordsToExclusionList(const QStringList& words, bool journal) {
  WordSet active(model_.exclusionList, model_.settings().CaseSensitive);
  QStringList added;
  for (const QString& word : words) {
    if (word.isEmpty() || active.contains(word)) continue;
    active.insert(word);
    model_.exclusionList << word;
    added << word;
  }
  int id = -1;
  if (!added.isEmpty()) {
    changedList();
    if (journal) id = journal_.record(QStringLiteral("AE"), {added.join(u';')}).undoId;
    checkIfCanUndo();
  }
  phrasesOutOfDate();
  return id;
}

int ExclusionEditor::AddTextToExclusionList(const QString& text) {
  interaction().setBusyCursor(true);
  // The destructor restores the cursor and marks phrases stale on both returns below.
  struct Restore {
    ~Restore() {
      interaction().setBusyCursor(false);
      phrasesOutOfDate();
    }
  } restore;
  WordSet active(model_.exclusionList, model_.settings().CaseSensitive);
  QStringList added;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    if (active.contains(word) || excludedByEngine(word)) continue;
    active.insert(word);
    model_.exclusionList << word;
    added << word;
  }
  // Runs even when nothing was added, before the early return.
  checkIfCanUndo();
  if (added.isEmpty()) return -1;
  changedList();
  return journal_.record(QStringLiteral("AE"), {added.join(u';')}).undoId;
}

int ExclusionEditor::AddTypedText(const QString& typed) {
  // E.g. "red car\n\n blue " becomes "red_car blue", which the split on blanks then treats as two
  // words.
  const QString items = TypedTextToItems(typed);
  if (items.isEmpty()) return -1;
  const int id = AddTextToExclusionList(items);
  ProgramState& ps = programState();
  ps.ModelChanged = true;
  modelFileState().MatchingWordsStale = true;
  ps.PhrasesUpToDate = false;
  if (exclusionHooks().simplyReActivate) exclusionHooks().simplyReActivate();
  return id;
}

// Returns the number of words added, or 0 when the user declines; the question is asked only when
// the list already has words.
int ExclusionEditor::MergeFile(const QString& fileName) {
  ProgramState& ps = programState();
  modelFileState().MatchingWordsStale = true;
  if (!model_.exclusionList.isEmpty() &&
      !AskYesNo(QStringLiteral("Do you want to append those words to the exclusion list?")))
    return 0;
  const int before = static_cast<int>(model_.exclusionList.size());
  AddWordsToExclusionList(ReadExclusionFile(fileName));
  if (exclusionHooks().simplyReActivate) exclusionHooks().simplyReActivate();
  ps.PhrasesUpToDate = false;
  return static_cast<int>(model_.exclusionList.size()) - before;
}

// Each word removes at most its first match, using the model's case rule; nothing is journalled.
int ExclusionEditor::RemoveWords(const QStringList& words) {
  const bool cs = model_.settings().CaseSensitive;
  int removed = 0;
  for (const QString& w : words) {
    const auto it = std::find_if(
        model_.exclusionList.begin(), model_.exclusionList.end(), [&](const QString& item) {
          return item.compare(w, cs ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
        });
    if (it == model_.exclusionList.end()) continue;
    model_.exclusionList.erase(it);
    ++removed;
  }
  if (removed > 0) changedList();
  return removed;
}

void ExclusionEditor::Remove(const QStringList& items) {
  if (items.isEmpty()) return;
  interaction().setBusyCursor(true);
  // The "DE" line is written before the words go, holding them joined by blanks.
  journal_.record(QStringLiteral("DE"), {items.join(u' ').trimmed()});
  checkIfCanUndo();
  // removeOne matches exact case, unlike RemoveWords.
  for (const QString& item : items) model_.exclusionList.removeOne(item);
  changedList();
  modelFileState().MatchingWordsStale = true;
  programState().PhrasesUpToDate = false;
  // The results counted with the removed words are no longer current.
  model_.NotifyDictionaryChanged();
  interaction().setBusyCursor(false);
}

// The old items, with blanks turned into "_", and the new items go into one "EE" line before the
// list changes, so undo can restore both sides.
void ExclusionEditor::Edit(const QStringList& items, const QString& typed) {
  modelFileState().MatchingWordsStale = true;
  const QString added = TypedTextToItems(typed);
  if (items.isEmpty() || added.isEmpty()) return;
  QStringList old = items;
  for (QString& o : old) o.replace(u' ', u'_');
  journal_.record(QStringLiteral("EE"), {old.join(u' ').trimmed(), added});
  for (const QString& item : items) model_.exclusionList.removeOne(item);
  changedList();
  const int id = AddTextToExclusionList(added);
  // The edit is one change: its insertion is not listed on its own.
  if (id >= 0) journal_.removeUndoId(id);
  checkIfCanUndo();
  model_.NotifyDictionaryChanged();
  programState().PhrasesUpToDate = false;
}

QString TypedTextToItems(const QString& typed) {
  QStringList lines = SplitLines(typed);
  for (QString& l : lines) l = l.trimmed().replace(u' ', u'_');
  lines.removeAll(QString());
  return lines.join(u' ');
}

// E.g. "a;b c" gives ["a","b","c"].
QStringList SplitChangeWords(const QString& text) {
  QString t = text;
  t.replace(u';', u' ');
  return t.split(u' ', Qt::SkipEmptyParts);
}

QStringList SortedExclusionList(const QStringList& list) {
  QStringList out = list;
  // Orders without regard to case and breaks ties by code point, so "Apple" comes before "apple";
  // stable_sort keeps exact duplicates in their order.
  std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return out;
}

// The extension, upper-cased, picks the decoding: .exc and .stop files hold bare lines, any other
// file only the lines of its "[EXCLUSION]" section. Lines are trimmed and blank ones dropped.
QStringList ReadExclusionFile(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toUpper();
  const QByteArray bytes = ReadListFileBytes(fileName);
  QStringList lines;
  if (ext == u"EXC") {
    lines = DecodeTextLines(bytes).lines;  // UTF-8 when valid, else ANSI
  } else if (ext == u"STOP") {
    QString text;
    if (!DecodeListFileUtf8(bytes, text)) text = QString::fromUtf8(bytes);
    lines = SplitLines(text);
  } else {
    lines = SectionLines(DecodeTextLines(bytes).lines, QStringLiteral("[EXCLUSION]"));
  }
  QStringList out;
  for (const QString& l : lines)
    if (!l.trimmed().isEmpty()) out << l.trimmed();
  return out;
}

// A filterEntry of 2 writes UTF-8 to ".stop", anything else ANSI to ".exc"; e.g. "/p/a.b.cat"
// becomes "/p/a.b.stop". Each line, the last too, ends in CR LF, and the written path is returned.
QString WriteExclusionFile(const QStringList& list, const QString& fileName, int filterEntry) {
  const QFileInfo info(fileName);
  const QString target = info.path() + u'/' + info.completeBaseName() +
                         (filterEntry == 2 ? QStringLiteral(".stop") : QStringLiteral(".exc"));
  QByteArray bytes;
  for (const QString& line : list) {
    bytes += filterEntry == 2 ? line.toUtf8() : toAnsi(line);
    bytes += "\r\n";
  }
  WriteFileReplacing(target, bytes);
  return target;
}

}  // namespace vx
