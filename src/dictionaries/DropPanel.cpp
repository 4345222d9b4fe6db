/*
 * Holds the drop panel's behaviour without its widgets. It covers which targets a model allows and
 * which words a selected target or category lists. It also moves dropped words into the exclusion
 * list, the substitution prompts, the top level, a new category or a category. A single
 * DropUndoList, reached through dropUndoList(), keeps one "undo id TAB origin" line per panel
 * action; each line points at a change journal entry.
 */
#include "dictionaries/DropPanel.h"

#include <QCollator>
#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/ModelInformation.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/Undo.h"
#include "services/Translate.h"

namespace vx {
namespace {

QString wordOf(const QString& itemText) {
  // "APPLE (2)" gives "APPLE"; a text without " (" is returned whole.
  const int cut = itemText.indexOf(QStringLiteral(" ("));
  return cut < 0 ? itemText : itemText.left(cut);
}

QStringList wordsUnder(const std::vector<std::unique_ptr<CategoryItem>>& children) {
  QStringList words;
  // Only entry lines count; subcategories under the same parent are skipped.
  for (const auto& child : children)
    if (IsEntryText(child->text)) words << wordOf(child->text);
  return words;
}

}  // namespace

QStringList DropTargets(const ModelInformation& info) {
  QStringList targets;
  // The exclusion and inclusion locks remove their targets; substitution and root are always
  // offered.
  if (!info.lock(ModelLock::Exclusion)) targets << kExclusionTarget;
  targets << kSubstitutionTarget;
  if (!info.lock(ModelLock::Inclusion)) targets << kNewCategoryTarget;
  targets << kRootTarget;
  return targets;
}

QStringList DropWordList(const TCategorizationModel& model, const DropSelection& s) {
  if (s.target == kExclusionTarget) return model.exclusionList;
  if (s.target == kSubstitutionTarget) {
    QStringList lines;
    for (const SubstitutionRow& row : model.substitutions) {
      // Empty words and words starting with "=" are not listed.
      if (row.word.isEmpty() || row.word.startsWith(u'=')) continue;
      lines << row.word + QStringLiteral(" = ") + row.replacement;
    }
    return lines;
  }
  if (!s.isCategory()) return {};
  QStringList words;
  // The id is looked up first. A category that is gone but reads "<ROOT>" shows the top-level
  // words; otherwise the list is empty.
  if (CategoryItem* item = model.tree.findById(s.categoryId))
    words = wordsUnder(item->children());
  else if (s.categoryText == kRootTarget)
    words = wordsUnder(model.tree.topItems());
  QCollator order;
  order.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(words.begin(), words.end(), order);
  return words;
}

QString DropCategoryPath(const TCategorizationModel& model, const DropSelection& s) {
  if (!s.isCategory()) return {};
  CategoryItem* item = model.tree.findById(s.categoryId);
  return item ? item->fullName() : QString();
}

bool MouseOverDropPanel(int panelWidth, int panelHeight, int x, int y) {
  // x is relative to the grid's origin, with the panel to its left, so hits have negative x. With
  // width 200, x must lie in (-200, -4). A panel 10 wide or less never counts as hit.
  return panelWidth > 10 && -panelWidth < x && x < -4 && 0 <= y && y < panelHeight;
}

QString DropUndoHint(const JournalEntry& newest) {
  const auto [process, operation] = UndoService::GetUndoDescription(newest);
  // An entry whose code has "A" as its second character is hinted by its operation alone.
  if (newest.code.size() >= 2 && newest.code[1] == u'A')
    return untranslated("Undo %1").arg(operation);
  if (operation.contains(QStringLiteral("Remove ")))
    return untranslated("Undo %1 from %2").arg(operation, process);
  return untranslated("Undo %1 in %2").arg(operation, process);
}

bool DropUndoList::AddUndoDropList(const ChangeJournal& journal, const QString& origin) {
  if (journal.isEmpty()) return false;
  // Points at the newest journal entry, so the change must already be journaled when this is
  // called.
  lines_ << QString::number(journal.entries().back().undoId) + u'\t' + origin;
  return true;
}

int DropUndoList::lastUndoId() const {
  if (lines_.isEmpty()) return -1;
  bool ok = false;
  const int id = lines_.back().section(u'\t', 0, 0).toInt(&ok);
  return ok ? id : -1;
}

void DropUndoList::removeUndoId(int undoId) {
  const QString key = QString::number(undoId) + u'\t';
  // The key includes the tab, so removing id 1 leaves the lines of id 12.
  lines_.removeIf([&key](const QString& line) { return line.startsWith(key); });
}

DropUndoList& dropUndoList() {
  static DropUndoList list;
  return list;
}

bool CanUndoDrop(const DropUndoList& list, const ChangeJournal& journal, bool editingRight) {
  return !list.isEmpty() && !journal.isEmpty() && editingRight;
}

QString PanelOrigin(const ChangeJournal& journal) {
  // size()-1 is the newest entry's index; an empty journal gives "-1\tD".
  return QString::number(journal.size() - 1) + QStringLiteral("\tD");
}

bool MoveToDict(const QString& words, const DropSelection& s, TCategorizationModel& model,
                TreeEditor& tree, ExclusionEditor& exclusion, const MoveToDictActions& actions) {
  QStringList list;
  // CR is turned into LF, so CR LF, CR and LF all split lines. Each line is trimmed and blank
  // lines are dropped.
  for (const QString& line : QString(words).replace(u'\r', u'\n').split(u'\n'))
    if (!line.trimmed().isEmpty()) list << line.trimmed();
  // Checked before the empty-list test, so no selection reports true even for no words.
  if (s.isEmpty()) return true;
  if (s.target == kSubstitutionTarget) {
    // The substitutions are asked one by one; the dropped words stay where they were.
    for (const QString& word : list)
      if (actions.askSubstitution) actions.askSubstitution(word);
    // False even when replacements were stored, so the drag source keeps its words.
    return false;
  }
  if (list.isEmpty()) return false;
  if (s.target == kExclusionTarget) {
    exclusion.AddWordsToExclusionList(list);
    model.NotifyDictionaryChanged();
    return true;
  }
  if (s.target == kRootTarget) {
    // "\" stands for the top level.
    tree.AddAllInclusionWOrds(list.join(u'\n'), QStringLiteral("\\"), {});
    return true;
  }
  // False when no callback is set.
  if (s.target == kNewCategoryTarget)
    return actions.addToNewCategory && actions.addToNewCategory(list);
  const QString path = DropCategoryPath(model, s);
  if (path.isEmpty()) return false;
  tree.AddAllInclusionWOrds(list.join(u'\n'), path, {});
  return true;
}

}  // namespace vx
