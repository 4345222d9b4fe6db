/*
 * Reverses recorded edits of the categorization tree, the exclusion list and the substitutions.
 * Entries come from two sources: the in-memory change journal, addressed by index, and the model's
 * ".chg" file, read lazily into prior_ and addressed as kPriorAddress plus its line index.
 * LoadUndo lists both sources newest first. PerformUndo decodes an address, dispatches on the
 * entry's two-letter code in undo, then removes the entry or marks it "*", runs the optional hooks
 * and flags the model as changed. LoadChange must run when a model opens: it resets the journal
 * state and writes the ".~at" snapshot that undoDeletedCategory later reads. SaveChange writes the
 * prior lines and the live journal entries back to the ".chg" file.
 */
#include "dictionaries/Undo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TextLines.h"
#include "dictionaries/TreeEdits.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Translate.h"

namespace vx {
namespace {

// Code of an undone entry. Listing, undoing and saving skip it. In prior_, the whole line is
// replaced by it.
const QString kUndone = QStringLiteral("*");

// Both an empty path and a lone backslash denote the top of the tree.
bool isRootPath(const QString& path) { return path.isEmpty() || path == u"\\"; }

QString cleanPath(QString path) {
  // Repeats until no pair remains, so any run shrinks to one backslash: three backslashes become
  // two on the first pass and one on the second.
  while (path.contains(QStringLiteral("\\\\")))
    path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  return path;
}

// When there is no backslash, lastIndexOf gives -1, so the whole path is returned.
QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(u'\\') + 1); }

// The item whose full name is the path before its last "\"; `found` false when
// that category is missing (a top-level item has parent nullptr and found).
CategoryItem* FindParentCategoryIndex(const CategoryTree& tree, const QString& path, bool& found) {
  const QString p = cleanPath(path);
  const qsizetype cut = p.lastIndexOf(u'\\');
  found = true;
  // A cut of -1 (no backslash) or 0 (only a leading one, as in "\Fruit") means a top-level item:
  // nullptr with found true.
  if (cut <= 0) return nullptr;
  CategoryItem* parent = tree.findByFullName(p.left(cut));
  found = parent != nullptr;
  return parent;
}

// The first item whose full name is the path, or the path followed by the
// weight of an entry.
CategoryItem* FindTreeItemByPathPrefix(const CategoryTree& tree, const QString& path) {
  const QString p = cleanPath(path);
  CategoryItem* found = nullptr;
  tree.forEach([&](CategoryItem& item) {
    if (found) return;
    const QString name = item.fullName();
    // The early return keeps the first match in traversal order. "Food\apple" matches "Food\apple
    // (2)" but not "Food\apples".
    if (name == p || name.startsWith(p + QStringLiteral(" ("))) found = &item;
  });
  return found;
}

QString addressOf(const CategoryItem* parent) {
  // The root is addressed as a single backslash, the form isRootPath accepts.
  return parent ? parent->fullName() : QStringLiteral("\\");
}

}  // namespace

UndoHooks& undoHooks() {
  // One hook set for the whole program; each callback may be empty and is tested before every
  // call.
  static UndoHooks hooks;
  return hooks;
}

UndoService::UndoService(TCategorizationModel& model, ChangeJournal& journal, TreeEditor& tree,
                         ExclusionEditor& exclusion, SubstitutionEditor& substitution)
    : model_(model),
      journal_(journal),
      tree_(tree),
      exclusion_(exclusion),
      substitution_(substitution) {}

UndoService& undoService() {
  // Built once on the first call, from the references these accessors return at that moment.
  static UndoService service(currentModel(), changeJournal(), treeEditor(), exclusionEditor(),
                             substitutionEditor());
  return service;
}

QDateTime UndoService::JournalDateTime(double dayNumber) {
  static const QDate epoch(1899, 12, 30);
  const auto days = static_cast<qint64>(std::floor(dayNumber));
  // Day numbers count from 30 Dec 1899 and the fraction is the time of day. For 45000.5, the
  // result is epoch plus 45000 days, and 0.5 × 86400000 gives 43200000 ms, i.e. 12:00. floor keeps
  // the fraction in [0,1) for negative numbers too.
  const auto ms = static_cast<int>(std::llround((dayNumber - days) * 86400000.0));
  // The clamp stops a fraction that rounds to 86400000 ms from rolling over into the next day.
  return QDateTime(epoch.addDays(days), QTime(0, 0).addMSecs(std::min(ms, 86399999)));
}

QString UndoService::FormatChangeDescription(QString text) {
  // Each " (…)" group is cut, so "Add apple (3)" becomes "Add apple". A " (" with no later ")"
  // ends the loop and leaves the rest intact.
  for (qsizetype open; (open = text.indexOf(QStringLiteral(" ("))) >= 0;) {
    const qsizetype close = text.indexOf(u')', open);
    if (close < 0) break;
    text.remove(open, close - open + 1);
  }
  // Line breaks become ";" so the description fits one list row.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
  text.replace(u'\n', u';');
  text.replace(u'\r', u';');
  return text;
}

std::pair<QString, QString> UndoService::GetUndoDescription(const JournalEntry& e) {
  // The second letter selects the list (A, E or S) and the first the operation. Codes shorter than
  // two characters get an empty process.
  const QChar list = e.code.size() >= 2 ? e.code[1] : QChar();
  const QString process = list == u'A'   ? untranslated("Categorization")
                          : list == u'E' ? untranslated("Exclusion list")
                          : list == u'S' ? untranslated("Substitution")
                                         : QString();
  // value() gives an empty string for a missing field, so entries with fewer fields still format.
  const QString f3 = e.fields.value(0), f4 = e.fields.value(1), f5 = e.fields.value(2);
  QString op;
  // An unknown code leaves the operation text empty. For "AS", an empty f4 means a new
  // substitution rather than a replacement.
  if (e.code == u"AS")
    op = f4.isEmpty() ? untranslated("Add %1").arg(f3)
                      : untranslated("Replace %1 by %2").arg(f4, f3);
  else if (e.code == u"DS" || e.code == u"DE")
    op = untranslated("Remove \"%1\"").arg(f3);
  else if (e.code == u"AE")
    op = untranslated("Add \"%1\"").arg(f3);
  else if (e.code == u"EE")
    op = untranslated("Change \"%1\" into \"%2\"").arg(f3, f4);
  else if (e.code == u"DA")
    op = untranslated("Remove %1\\%2").arg(f4, f3.left(f3.indexOf(QStringLiteral(" ("))));
  else if (e.code == u"AA")
    op = untranslated("Add %1 into category %2")
             .arg(f3, isRootPath(f4) ? QStringLiteral("<ROOT>") : f4);
  else if (e.code == u"CA")
    op = untranslated("Change category %1 into %2").arg(f3, f4);
  else if (e.code == u"EA")
    op = untranslated("Change item %1 into %2\\%3").arg(f3, f4, f5);
  else if (e.code == u"MA")
    op = untranslated("Move %1 to %2").arg(f3, f4);
  // Only categorization descriptions drop their weights and line breaks.
  if (list == u'A') op = FormatChangeDescription(op);
  return {process, op};
}

void UndoService::readPrior() {
  if (priorRead_) return;
  // The flag is set before reading, so the file is read at most once per model file, even after a
  // failure. Any exception leaves prior_ empty.
  priorRead_ = true;
  const QString file = JournalFileName(modelFile_);
  if (!modelFile_.isEmpty() && QFile::exists(file)) {
    try {
      prior_ = ReadTextFileLines(file).lines;
    } catch (const std::exception&) {
      prior_.clear();
    }
  }
}

// address is either the journal index or kPriorAddress plus the line index; PerformUndo decodes
// both forms.
std::vector<UndoRow> UndoService::LoadUndo(bool history) {
  std::vector<UndoRow> rows;
  auto add = [&](const JournalEntry& e, int address) {
    if (e.code == kUndone) return;
    // A non-empty processFilter keeps only codes whose second letter equals its first character.
    if (!processFilter.isEmpty() && (e.code.size() < 2 || e.code[1] != processFilter[0])) return;
    const QDateTime when = JournalDateTime(e.time);
    const auto [process, operation] = GetUndoDescription(e);
    UndoRow row{QLocale().toString(when.date(), QLocale::ShortFormat),
                QLocale().toString(when.time(), QLocale::ShortFormat), process, operation, address};
    // newDay marks a row whose short-format date differs from the row listed just before it.
    row.newDay = !rows.empty() && rows.back().date != row.date;
    rows.push_back(row);
  };
  const auto& entries = journal_.entries();
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) add(entries[i], i);
  if (history) {
    readPrior();
    for (int i = static_cast<int>(prior_.size()) - 1; i >= 0; --i) {
      if (prior_[i] == kUndone) continue;
      // Lines that fail to parse are skipped without notice.
      if (auto e = JournalEntry::fromLine(prior_[i])) add(*e, kPriorAddress + i);
    }
  }
  return rows;
}

// The tree keeps nothing of a deleted category, so it is copied back from the ".~at" snapshot.
// Returns 1 on success and 0 otherwise; 0 makes PerformUndo report failure.
int UndoService::undoDeletedCategory(const JournalEntry& e) {
  const QString name = e.fields.value(0), parentPath = cleanPath(e.fields.value(1));
  if (!AskYesNo(
          untranslated("Cannot restore this category and all its items from memory.") +
          QStringLiteral("\r\n") +
          untranslated("Do you want to try retrieving the category from the initial version?")))
    return 0;
  const QString file = InitialTreeFileName(modelFile_);
  CategoryTree scratch;
  try {
    if (modelFile_.isEmpty() || !QFile::exists(file))
      throw std::runtime_error(untranslated("File not found: %1").arg(file).toStdString());
    scratch.fromTabLines(ReadTextFileLines(file).lines);
  } catch (const std::exception& ex) {
    ShowErrorMessage(QString::fromUtf8(ex.what()));
    return 0;
  }
  CategoryItem* source =
      scratch.findByFullName((isRootPath(parentPath) ? QString() : parentPath) + u'\\' + name);
  // If the full path is not in the snapshot, the first item anywhere with the same text is used
  // instead.
  if (!source)
    scratch.forEach([&](CategoryItem& item) {
      if (!source && item.text == name) source = &item;
    });
  if (!source) return 0;
  CategoryItem* parent = nullptr;
  // The recorded parent must still exist in the current tree; the root gives nullptr.
  if (!isRootPath(parentPath)) {
    parent = model_.tree.findByFullName(parentPath);
    if (!parent) return 0;
  }
  // The category comes back with everything under it, sub-categories too.
  std::function<void(const CategoryItem&, CategoryItem*)> copy = [&](const CategoryItem& from,
                                                                     CategoryItem* under) {
    CategoryItem* made = model_.tree.add(under, from.text);
    made->expanded = from.expanded;
    // The recursion keeps each item's expanded state and the order of its children.
    for (const auto& child : from.children()) copy(*child, made);
  };
  copy(*source, parent);
  // After the structure changes, the existing-word index and the maximum depth are refreshed.
  tree_.UpdateExistingWords();
  model_.AdjustMaxLevel();
  return 1;
}

// Returns the number of items undone; 0 means failure. For AS and DS, f3 holds "word=replacement".
int UndoService::undo(const JournalEntry& e) {
  const QString f3 = e.fields.value(0), f4 = e.fields.value(1), f5 = e.fields.value(2);
  CategoryTree& tree = model_.tree;
  if (e.code == u"AS") {
    const QString from = f3.section(u'=', 0, 0);
    // An empty f4 marks a new substitution, so the word is removed. Otherwise the former target f4
    // is put back.
    if (f4.isEmpty()) return substitution_.RemoveWord(from) ? 1 : 0;
    substitution_.AddGridSubstitution(from, f4, 0, false, false);
    return 1;
  }
  if (e.code == u"DS") {
    const qsizetype eq = f3.indexOf(u'=');
    // Rejects f3 when it has no "=" or nothing before it.
    if (eq <= 0) return 0;
    // Entries tagged kLexiconMark go back to the lemma exceptions, not the grid.
    if (f4 == kLexiconMark)
      AddLemmaException(f3.left(eq), f3.mid(eq + 1));
    else
      substitution_.AddGridSubstitution(f3.left(eq), f3.mid(eq + 1), 0, false, false);
    return 1;
  }
  if (e.code == u"AE") return exclusion_.RemoveWords(SplitChangeWords(f3));
  if (e.code == u"DE") {
    exclusion_.AddWordsToExclusionList(SplitChangeWords(f3), false);
    return 1;
  }
  if (e.code == u"EE") {
    // The words now in the list (f4) go out and the former ones (f3) return. The count reflects
    // only the removals.
    const int removed = exclusion_.RemoveWords(SplitChangeWords(f4));
    exclusion_.AddWordsToExclusionList(SplitChangeWords(f3), false);
    return removed;
  }
  if (e.code == u"AA") {
    const QString path = cleanPath(f4);
    int deleted = 0;
    // For each added word, only the first item named "word (…)" under the recorded category, or at
    // top level for the root, is deleted.
    for (const QString& word : SplitChangeWords(f3)) {
      CategoryItem* hit = nullptr;
      tree.forEach([&](CategoryItem& item) {
        if (hit || !item.text.startsWith(word + QStringLiteral(" ("))) return;
        const bool top = item.level() == 0;
        if (isRootPath(path) ? top : (!top && item.parent()->fullName() == path)) hit = &item;
      });
      if (hit) {
        tree.remove(hit);
        ++deleted;
      }
    }
    if (deleted) tree_.UpdateExistingWords();
    return deleted;
  }
  if (e.code == u"DA") {
    // An entry without a weight suffix is a deleted category, not a deleted word.
    if (!f3.contains(QStringLiteral(" ("))) return undoDeletedCategory(e);
    const QString word = f3.left(f3.indexOf(QStringLiteral(" (")));
    const QString parentName = lastComponent(cleanPath(f4));
    bool exists = false, sameCategory = false;
    tree.forEach([&](CategoryItem& item) {
      if (!item.text.startsWith(word + QStringLiteral(" ("), Qt::CaseInsensitive)) return;
      exists = true;
      if (item.level() > 0 && item.parent()->text == parentName) sameCategory = true;
    });
    // The match is case-insensitive. If the word exists, restoring is refused unless Overlap is on
    // and no copy sits under a parent with the recorded name.
    if (exists && !(model_.settings().Overlap && !sameCategory)) return 0;
    const AddWordsResult added =
        tree_.AddAllInclusionWOrds(f3, isRootPath(f4) ? QStringLiteral("\\") : cleanPath(f4), {});
    // The re-add records its own journal entry. Removing it keeps the undo itself out of the
    // journal.
    if (added.undoId >= 0) journal_.removeUndoId(added.undoId);
    return static_cast<int>(added.added.size());
  }
  if (e.code == u"CA") {
    int renamed = 0;
    // With a path in f5, only the item beside it is renamed back, and comment paths follow it.
    // Without one, every item named f4 is renamed and comment paths are left as they are.
    if (!f5.isEmpty()) {
      const QString path = cleanPath(f5);
      const qsizetype cut = path.lastIndexOf(u'\\');
      if (CategoryItem* item = tree.findByFullName(path.left(cut) + u'\\' + f4)) {
        const QString before = item->fullName();
        item->text = f3;
        model_.RenameCommentPaths(before, item->fullName());
        renamed = 1;
      }
    } else {
      tree.forEach([&](CategoryItem& item) {
        if (item.text == f4) {
          item.text = f3;
          ++renamed;
        }
      });
    }
    return renamed;
  }
  // f3 is the item's former full path, f4 the category its replacement words went to, and f5 those
  // words.
  if (e.code == u"EA") {
    bool found = false;
    CategoryItem* parent = FindParentCategoryIndex(tree, f3, found);
    if (!found) return 0;
    const QString former = lastComponent(cleanPath(f3));
    const QStringList words =
        SplitChangeWords(QString(f5).replace(u'\r', u' ').replace(u'\n', u' '));
    const QString target = isRootPath(f4) ? QString() : cleanPath(f4);
    const QString parentPath = parent ? parent->fullName() : QString();
    // One word kept in the same category is a plain rename, undone in place. Otherwise the new
    // items are deleted and the former word is re-added under its old parent.
    if (words.size() == 1 && target == parentPath) {
      CategoryItem* item = FindTreeItemByPathPrefix(tree, target + u'\\' + words[0]);
      if (!item) return 0;
      item->text = former;
      tree_.UpdateExistingWords();
      return 1;
    }
    for (const QString& word : words)
      if (CategoryItem* item = FindTreeItemByPathPrefix(tree, target + u'\\' + word))
        tree.remove(item);
    tree_.UpdateExistingWords();
    return tree_.AddInclusionWord(former, addressOf(parent), {}, 0, true) ? 1 : 0;
  }
  if (e.code == u"MA") {
    // f4 is the moved item's current path; f3, its old path, gives the old parent.
    CategoryItem* item = FindTreeItemByPathPrefix(tree, f4);
    bool found = false;
    CategoryItem* parent = FindParentCategoryIndex(tree, f3, found);
    if (!item || !found) return 0;
    const QString before = item->fullName();
    if (!tree.move(item, parent)) return 0;
    // Only categories, whose text has no weight suffix, carry comment paths to rename.
    if (!item->text.contains(QStringLiteral(" (")))
      model_.RenameCommentPaths(before, item->fullName());
    return 1;
  }
  return 0;
}

bool UndoService::PerformUndo(int address, bool remove) {
  // Addresses at or above kPriorAddress refer to lines of the ".chg" file.
  const bool prior = address >= kPriorAddress;
  const int index = prior ? address - kPriorAddress : address;
  JournalEntry entry;
  if (prior) {
    readPrior();
    const auto e =
        index >= 0 && index < prior_.size() ? JournalEntry::fromLine(prior_[index]) : std::nullopt;
    if (!e) {
      ShowMessageText(untranslated("Cannot perform this operation!"));
      return false;
    }
    entry = *e;
  } else {
    if (index < 0 || index >= journal_.size() || journal_.entries()[index].code == kUndone) {
      ShowMessageText(untranslated("Cannot perform this operation!"));
      return false;
    }
    entry = journal_.entries()[index];
  }
  // On failure the journal is left as it was.
  if (undo(entry) <= 0) {
    ShowMessageText(untranslated("Cannot perform this operation!"));
    return false;
  }
  // Marking keeps the indices of later entries valid, while removing shifts them. Marks in prior_
  // live only in memory until SaveChange drops them.
  if (prior) {
    if (remove)
      prior_.removeAt(index);
    else
      prior_[index] = kUndone;
  } else if (remove) {
    journal_.removeAt(index);
  } else {
    journal_.markUndone(index);
  }
  if (undoHooks().removeDropUndoLines)
    undoHooks().removeDropUndoLines(prior ? kPriorAddress : entry.undoId);
  if (undoHooks().checkIfCanUndo) undoHooks().checkIfCanUndo();
  programState().ModelChanged = true;
  model_.setModified(true);
  model_.NotifyDictionaryChanged();
  return true;
}

bool UndoService::PerformUndoFromId(int undoId, bool remove) {
  const auto& entries = journal_.entries();
  // The first live entry with that id is undone; undone copies are skipped.
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].undoId == undoId && entries[i].code != kUndone)
      return PerformUndo(static_cast<int>(i), remove);
  return false;
}

void UndoService::Clear(bool history) {
  journal_.clear();
  if (history) {
    // A single empty line with the read flag set stops the file from being reread. SaveChange
    // treats that line as no history, so the next save writes only the current entries.
    prior_ = QStringList{QString()};
    priorRead_ = true;
  }
}

// Undone entries are dropped.
void UndoService::Closed() { journal_.removeUndone(); }

QString UndoService::JournalFileName(const QString& modelFile) {
  const QFileInfo info(modelFile);
  // completeBaseName keeps all text before the last dot: "dir/a.b.cat" gives "dir/a.b.chg".
  return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".chg");
}

QString UndoService::InitialTreeFileName(const QString& modelFile) {
  const QFileInfo info(modelFile);
  const QString stem = info.completeBaseName();
  // Found without regard to letter case; written as ".~at".
  const QStringList hits =
      QDir(info.path())
          .entryList({stem + QStringLiteral(".~at")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // An existing file whose name differs only in letter case is reused; otherwise the lower-case
  // ".~at" name is returned.
  return info.path() + u'/' + (hits.isEmpty() ? stem + QStringLiteral(".~at") : hits.first());
}

void UndoService::LoadChange(const QString& modelFile) {
  journal_.clear();
  modelFile_ = modelFile;
  prior_.clear();
  priorRead_ = false;
  // Prior history is reread from the newly named model's file.
  readPrior();
  // Only an existing model file gets a snapshot, which is rewritten on every load.
  if (modelFile.isEmpty() || !QFileInfo(modelFile).isFile()) return;
  try {
    WriteFileReplacing(InitialTreeFileName(modelFile),
                       EncodeUtf8Lines(model_.tree.toTabLines(), false));
  } catch (const std::exception&) {
    // A folder without write access keeps no initial version; undo says so.
  }
}

void UndoService::SaveChange(const QString& modelFile, bool logging) {
  if (modelFile != modelFile_) {
    // Saved under another name: the journal goes with the model.
    modelFile_ = modelFile;
    prior_.clear();
    priorRead_ = false;
  }
  if (!logging) return;
  readPrior();
  QStringList lines;
  // Surviving file lines come first and the current entries follow, so the file stays in
  // chronological order.
  if (!(prior_.size() == 1 && prior_[0].isEmpty()))
    for (const QString& l : prior_)
      if (l != kUndone) lines << l;
  for (const JournalEntry& e : journal_.entries()) {
    if (e.code == kUndone) continue;
    // One entry per line: line breaks inside a field become ";".
    QString l = e.line();
    l.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    l.replace(u'\n', u';');
    l.replace(u'\r', u';');
    lines << l;
  }
  // Exceptions thrown by the write are not caught here and reach the caller.
  WriteFileReplacing(JournalFileName(modelFile), EncodeUtf8Lines(lines, false));
}

}  // namespace vx
