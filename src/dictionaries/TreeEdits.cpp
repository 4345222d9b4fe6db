/*
 * Edits the category tree of the current model and answers the dictionary page's questions about
 * it. TreeEditor inserts words, deletes items together with the rules that refer to a category,
 * renames categories, rewrites words, moves, drops and ticks items. It records each change in the
 * ChangeJournal under a two-letter code, flags the model as changed and calls `changed` when it is
 * set. It keeps two lookups beside the tree: an upper-cased word count for duplicate checks,
 * rebuilt by UpdateExistingWords, and a path-to-category index. Structural changes mark that index
 * stale, and categoryByPath rebuilds it on its next use. The free functions at the end derive
 * button states, count texts, icons and sort order from the tree.
 */
#include "dictionaries/TreeEdits.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ItemSyntax.h"
#include "services/Messages.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Letter case does not separate words: the key is the upper-cased EntryExpression of the text.
QString wordKey(const QString& text) { return EntryExpression(text).toUpper(); }

// Example: "" gives a single backslash and "Animals" gives "\Animals"; a path that already starts
// with a backslash is kept as it is.
QString normalizePath(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("\\");
  return path.startsWith(u'\\') ? path : u'\\' + path;
}

// The dictionary's comparison of item texts: letter case ignored.
int compareTexts(const QString& a, const QString& b) {
  // Built once on first use and shared by every comparison.
  static const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(a, b);
}

// Needs an item that has a parent; returns -1 when the item is not among that parent's children.
int indexIn(const CategoryItem& item) {
  const auto& siblings = item.parent()->children();
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == &item) return static_cast<int>(i);
  return -1;
}

// Names of the category and of every category below it.
QStringList categoryNames(const CategoryItem& item) {
  QStringList names{item.text};
  // The recursion also passes through word items, so categories at any depth are listed.
  std::function<void(const CategoryItem&)> walk = [&](const CategoryItem& c) {
    for (const auto& child : c.children()) {
      if (IsCategoryItem(*child)) names << child->text;
      walk(*child);
    }
  };
  walk(item);
  return names;
}

bool refersTo(const QString& text, const QStringList& names) {
  // A text refers to a category when it contains '#' followed by one of the names, matched as a
  // substring.
  if (!text.contains(u'#')) return false;
  for (const QString& n : names)
    if (text.contains(u'#' + n)) return true;
  return false;
}

}  // namespace

QString ParentPath(const CategoryItem& item) {
  return item.level() == 0 ? QStringLiteral("\\") : item.parent()->fullName();
}

bool IsCategoryItem(const CategoryItem& item) { return !IsEntryText(item.text); }

TreeEditor::TreeEditor(TCategorizationModel& model, ChangeJournal& journal)
    : model_(model), journal_(journal) {}

TreeEditor& treeEditor() {
  // Bound to the model and journal that are current at the first call; every later call returns
  // the same editor.
  static TreeEditor editor(currentModel(), changeJournal());
  return editor;
}

void TreeEditor::noteChange() {
  programState().ModelChanged = true;
  model_.setModified(true);
  MatchingWordsStale = true;
}

void TreeEditor::addWord(const QString& text) { ++words_[wordKey(text)]; }

// The whole key goes, even when other items still count under it; UpdateExistingWords rebuilds the
// counts.
void TreeEditor::dropWord(const QString& text) { words_.remove(wordKey(text)); }

void TreeEditor::UpdateExistingWords() {
  words_.clear();
  model_.tree.forEach([this](CategoryItem& item) {
    if (IsEntryText(item.text)) addWord(item.text);
  });
  // Also marks the category index stale, so the next path look-up rebuilds it.
  categoriesIndexed_ = false;
}

bool TreeEditor::isExistingWord(const QString& word) const {
  return words_.contains(wordKey(word));
}

void TreeEditor::indexCategories() {
  categories_.clear();
  model_.tree.forEach([this](CategoryItem& item) {
    // Items whose text has no '(' are indexed by their full path.
    if (!item.text.contains(u'(')) categories_.insert(item.fullName(), &item);
  });
  categoriesIndexed_ = true;
}

CategoryItem* TreeEditor::categoryByPath(const QString& path) {
  if (!categoriesIndexed_) indexCategories();
  CategoryItem* item = categories_.value(path);
  // A stale entry (the tree changed behind the index) is looked up anew.
  if (item && (!model_.tree.contains(item) || item->fullName() != path)) {
    indexCategories();
    item = categories_.value(path);
  }
  return item;
}

// Shared by the single and the batch additions. It returns why a word was not added instead of
// telling the user, and leaves journal records and `changed` to its callers.
InsertResult TreeEditor::insertWord(const QString& word, const QString& categoryPath,
                                    const QString& comment) {
  const QString path = normalizePath(categoryPath);
  // Unless the model's Overlap setting allows it, a duplicate is refused before a blank word is
  // even checked.
  if (!model_.settings().Overlap && isExistingWord(word)) return InsertResult::Exists;
  if (word.trimmed().isEmpty()) return InsertResult::Empty;
  // A word without entry syntax gets " (" + ToWeight + ")" appended.
  const QString text = IsEntryText(word) ? word : word + QStringLiteral(" (") + ToWeight + u')';

  CategoryItem* category = nullptr;
  int position = -1;
  // A path that is a single backslash means the top level: the word is appended there without a
  // category look-up.
  if (path != u"\\") {
    category = categoryByPath(path);
    if (!category) return InsertResult::NoCategory;
    // Among the category's words (kept in order), before the first one that
    // sorts after the new text; a word that would follow the last one, or
    // meets a sub-category first, goes last.
    const auto& children = category->children();
    // Example: for children "apple (1)", "cherry (1)", "Sub" and the text "banana (1)", the first
    // child that does not sort before it is "cherry (1)". That child is a word and not the last
    // child, so position is 1. In every other case position stays -1 and the word is appended.
    const auto first = std::partition_point(
        children.begin(), children.end(), [&text](const std::unique_ptr<CategoryItem>& c) {
          return IsEntryText(c->text) && compareTexts(c->text, text) < 0;
        });
    if (first != children.end() && IsEntryText((*first)->text) && first + 1 != children.end())
      position = static_cast<int>(first - children.begin());
  }
  CategoryItem* item = model_.tree.add(category, text, position);
  // A word added under a ticked category is ticked as well.
  if (category && category->checked) item->checked = true;
  if (!comment.isEmpty()) model_.ApplyItemComment(*item, comment);
  addWord(text);
  model_.tree.setSelected(item);
  noteChange();
  return InsertResult::Added;
}

bool TreeEditor::AddInclusionWord(const QString& word, const QString& categoryPath,
                                  const QString& comment, int, bool quiet) {
  // The int argument is not used. quiet only silences the duplicate message, and changed fires
  // only for a word that was added.
  const InsertResult r = insertWord(word, categoryPath, comment);
  if (r == InsertResult::Exists && !quiet)
    ShowMessageText(untranslated("Word : %1 already exists").arg(word));
  if (r == InsertResult::Added && changed) changed();
  return r == InsertResult::Added;
}

AddWordsResult TreeEditor::AddAllInclusionWOrds(const QString& words, const QString& categoryPath,
                                                const QString& comment) {
  AddWordsResult result;
  QString path = categoryPath;
  // Only a path longer than one character gets a leading backslash here; insertWord normalises it
  // again.
  if (path.size() > 1 && !path.startsWith(u'\\')) path.prepend(u'\\');
  AlreadyExistingWordsText.clear();
  // Rebuilt first, so the batch is checked against the current tree; words added by earlier lines
  // count as existing for later ones.
  UpdateExistingWords();
  for (QString line : words.split(QStringLiteral("\n"))) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    // Lines are trimmed, so the CR of CR LF input goes. Every result other than Added or
    // NoCategory is listed as existing.
    switch (insertWord(line, path, comment)) {
      case InsertResult::Added:
        result.added << line;
        break;
      case InsertResult::NoCategory:
        result.orphaned << line;
        break;
      default:
        result.existing << line;
        AlreadyExistingWordsText += line + QStringLiteral("\r\n");
    }
  }
  // One AA record holds all added words joined by ';' together with the normalised path; its undo
  // id goes back to the caller.
  if (!result.added.isEmpty())
    result.undoId =
        journal_.record(QStringLiteral("AA"), {result.added.join(u';'), normalizePath(path)})
            .undoId;
  if (!result.existing.isEmpty()) {
    const QString list = result.existing.join(QStringLiteral("\r\n"));
    if (!result.added.isEmpty())
      ShowMessageText(
          untranslated("WARNING! %1 word(s) have been added but the following %2 word(s) "
                       "already exist:")
              .arg(result.added.size())
              .arg(result.existing.size()) +
          QStringLiteral("\r\n\r\n") + list);
    else
      ShowMessageText(untranslated("WARNING! ") +
                      untranslated("The following words already exist!") +
                      QStringLiteral("\r\n\r\n") + list);
  }
  // A missing category is no reason to call the words duplicates.
  if (!result.orphaned.isEmpty())
    ShowMessageText(untranslated("The category %1 does not exist. %2 word(s) not added:")
                        .arg(normalizePath(path))
                        .arg(result.orphaned.size()) +
                    QStringLiteral("\r\n\r\n") + result.orphaned.join(QStringLiteral("\r\n")));
  if (!result.added.isEmpty()) {
    model_.NotifyDictionaryChanged();
    if (changed) changed();
  }
  return result;
}

bool TreeEditor::DeleteTreeEntry(CategoryItem* item, bool& askedCategory, bool& stop) {
  // Only an item with children asks the question. askedCategory is shared across a batch so the
  // question is asked once, and a No sets stop so the caller ends the batch.
  const bool category = item->hasChildren();
  if (category && !askedCategory) {
    askedCategory = true;
    if (!AskYesNo(untranslated("Are you sure you want to delete this category?"))) {
      stop = true;
      MatchingWordsStale = true;
      return false;
    }
  }
  QStringList names;
  int rules = 0;
  if (category) {
    names = categoryNames(*item);
    // Rules are items outside the deleted subtree whose text refers to its category or to any
    // category below it. A No here cancels only this item, and stop stays clear.
    model_.tree.forEach([&](CategoryItem& other) {
      if (!other.isDescendantOf(item) && refersTo(other.text, names)) ++rules;
    });
    if (rules > 0 &&
        !AskYesNo(QString::number(rules) +
                  untranslated(
                      " rule(s) referencing this category or its subcategories will be deleted. Do "
                      "you want to continue?")))
      return false;
    // The comments of the category and of every category below it are dropped.
    model_.tree.forEach([&](CategoryItem& c) {
      if ((&c == item || c.isDescendantOf(item)) && IsCategoryItem(c))
        model_.info.DeleteItemComment(c.fullName());
    });
  }
  if (rules > 0) {
    std::vector<CategoryItem*> doomed;
    model_.tree.forEach([&](CategoryItem& other) {
      if (!other.isDescendantOf(item) && refersTo(other.text, names)) doomed.push_back(&other);
    });
    // Removed last-first in tree order.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) model_.tree.remove(*it);
  }
  // Recorded with the item's text and its parent's path (empty at the top level) while the item is
  // still in the tree.
  journal_.record(QStringLiteral("DA"),
                  {item->text, item->level() == 0 ? QString() : item->parent()->fullName()});
  model_.tree.remove(item);
  categoriesIndexed_ = false;
  noteChange();
  ReloadCategoryChoice = true;
  DropPanelLoaded = false;
  return true;
}

void TreeEditor::Remove(const std::vector<CategoryItem*>& selection) {
  if (selection.empty()) return;
  interaction().setBusyCursor(true);
  bool asked = false, stop = false;
  // From the last item in tree order to the first, so that indexes hold.
  std::vector<CategoryItem*> ordered;
  for (CategoryItem* item : model_.tree.items())
    if (std::find(selection.begin(), selection.end(), item) != selection.end())
      ordered.push_back(item);
  // An item already removed, as a descendant or as a rule of one deleted before it, is skipped;
  // stop ends the loop.
  for (auto it = ordered.rbegin(); it != ordered.rend() && !stop; ++it)
    if (model_.tree.contains(*it)) DeleteTreeEntry(*it, asked, stop);
  // The word counts are rebuilt once, after the whole batch.
  UpdateExistingWords();
  model_.NotifyDictionaryChanged();
  interaction().setBusyCursor(false);
  if (changed) changed();
}

void TreeEditor::EditCategory(CategoryItem& item, const QString& typedName, bool locked,
                              bool hidden, const QString& description) {
  ModelInformation& info = model_.info;
  const QString oldPath = item.fullName();
  const QString name = typedName.trimmed();
  model_.NotifyDictionaryChanged();
  // A blank or unchanged name leaves the item's text alone and records nothing.
  if (!name.isEmpty() && name != item.text) {
    journal_.record(QStringLiteral("CA"), {item.text, name, oldPath});
    // The old path is unlocked before the rename; the lock is then set on the new path below.
    info.SetCategoryLocked(oldPath, false);
    item.text = name;
    categoriesIndexed_ = false;
    model_.RenameCommentPaths(oldPath, item.fullName());
    model_.AdjustMaxLevel();
    noteChange();
  }
  const QString newPath = item.fullName();
  info.SetCategoryLocked(newPath, locked);
  info.SetCategoryHidden(newPath, hidden);
  // Cleared at the old path before being set at the new one. When nothing was renamed both are the
  // same path, so the description still ends up set.
  info.SetCategoryDescription(oldPath, QString());
  info.SetCategoryDescription(newPath, description);
  item.hint = description;
  model_.RecolourCategoryTree();
  ReloadCategoryChoice = true;
  DropPanelLoaded = false;
  MatchingWordsStale = true;
  if (changed) changed();
}

QString TreeEditor::EditWordsRefusal(const std::vector<CategoryItem*>& selection) {
  bool words = false, expressions = false, rules = false;
  for (const CategoryItem* item : selection) {
    // '~' marks regular expressions and '@' marks rules; anything else is a word.
    if (item->text.startsWith(u'~'))
      expressions = true;
    else if (item->text.startsWith(u'@'))
      rules = true;
    else
      words = true;
  }
  if (words && expressions)
    return untranslated("Cannot edit items and regular expressions at the same time");
  if (words && rules) return untranslated("Cannot edit items and rules at the same time");
  // Expressions and rules together are allowed; an empty string means the edit may go ahead.
  return {};
}

void TreeEditor::EditWords(const std::vector<CategoryItem*>& selection, const QString& words,
                           const QString& targetPath) {
  if (selection.empty()) return;
  interaction().setBusyCursor(true);
  const QString firstPath = selection.front()->fullName();
  // The first item's comment is carried over to every re-added word.
  const QString comment = model_.info.GetItemComment(firstPath);
  // One EA record per item, last first, holding its old path, the target path and the whole new
  // text.
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    journal_.record(QStringLiteral("EA"), {(*it)->fullName(), normalizePath(targetPath), words});
    dropWord((*it)->text);
  }
  // Items are removed only after all of them are recorded, so each record reads an intact path.
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) model_.tree.remove(*it);
  if (!comment.isEmpty()) model_.info.DeleteItemComment(firstPath);
  noteChange();
  // Re-adds the edited text line by line under the target path; this also rebuilds the word
  // counts.
  const AddWordsResult added = AddAllInclusionWOrds(words, targetPath, comment);
  // The edit is one change: its insertion is not listed on its own.
  if (added.undoId >= 0) journal_.removeUndoId(added.undoId);
  model_.NotifyDictionaryChanged();
  model_.RecolourCategoryTree();
  interaction().setBusyCursor(false);
  if (changed) changed();
}

bool TreeEditor::MoveTreeItem(CategoryItem* item, CategoryItem* parent) {
  if (!item) return false;
  // A move into the item itself or into its own subtree is refused with a message.
  if (parent && (parent == item || parent->isDescendantOf(item))) {
    ShowErrorMessage(untranslated("Cannot move a category into one of his own subcatgory"));
    return false;
  }
  const bool top = item->level() == 0;
  // If the item is already in place, nothing is moved or recorded, and the result is still true.
  if ((parent == nullptr && top) || (!top && item->parent() == parent)) return true;
  const QString before = item->fullName();
  model_.tree.move(item, parent);
  // The selection is cleared when the moved item was the one selected.
  if (model_.tree.selected() == item) model_.tree.setSelected(nullptr);
  journal_.record(QStringLiteral("MA"), {before, item->fullName()});
  // Only categories have comments keyed by their path, so only their comment paths are renamed.
  if (IsCategoryItem(*item)) model_.RenameCommentPaths(before, item->fullName());
  categoriesIndexed_ = false;
  return true;
}

void TreeEditor::MoveItems(const std::vector<CategoryItem*>& selection, CategoryItem* parent) {
  std::vector<CategoryItem*> ordered;
  for (CategoryItem* item : model_.tree.items())
    if (std::find(selection.begin(), selection.end(), item) != selection.end())
      ordered.push_back(item);
  // Moved in tree order; noteChange then follows once for all of them.
  for (CategoryItem* item : ordered) MoveTreeItem(item, parent);
  noteChange();
  model_.NotifyDictionaryChanged();
  if (changed) changed();
}

// s and t index tree.items(), the tree's display order.
bool TreeEditor::Drop(int s, int t, bool altHeld) {
  if (s == t) return false;
  const std::vector<CategoryItem*> all = model_.tree.items();
  if (s < 0 || t < 0 || s >= static_cast<int>(all.size()) || t >= static_cast<int>(all.size()))
    return false;
  CategoryItem* source = all[s];
  CategoryItem* target = all[t];
  // Here a source without '(' counts as a category, and moving one makes the drop panel reload.
  const bool sourceIsCategory = !source->text.contains(u'(');
  if (sourceIsCategory) DropPanelLoaded = false;
  const QString before = source->fullName();
  const bool targetIsCategory = IsCategoryItem(*target);

  bool topLevel = false;
  // The question is asked only when a category is dropped on a top-level category; Yes places it
  // beside the target at the top level.
  if (IsCategoryItem(*source) && targetIsCategory && target->level() == 0)
    topLevel = AskYesNo(untranslated("Do you want to move this category to the top level?") +
                        QStringLiteral("\r\n\r\n") +
                        untranslated("Click NO to store %1 as a sub-category of %2.")
                            .arg(source->text, target->text));

  CategoryItem* newParent = nullptr;
  int position = -1;
  // Without Alt, a drop on a category moves the source into it, at the end, and expands it.
  if (!altHeld && targetIsCategory && !topLevel) {
    newParent = target;
    target->expanded = true;
  } else {
    // When dragging downward onto an item that has a following sibling, the drop aims at that
    // sibling, so the source lands just after the item it was dropped on. Example: with siblings
    // A, B, C, dropping A (s 0) on B (t 1) aims at C.
    if (s < t && t + 1 < static_cast<int>(all.size()) && all[t + 1]->parent() == target->parent())
      target = all[t + 1];
    // A word aimed beside a category enters that category instead.
    if (IsCategoryItem(*target) && !IsCategoryItem(*source)) {
      newParent = target;
      target->expanded = true;
    } else {
      newParent = target->level() == 0 ? nullptr : target->parent();
      position = -2;  // before the target, found once the source is out
    }
  }
  // A drop into the item's own subtree would cut it from the tree.
  if (newParent && (newParent == source || newParent->isDescendantOf(source))) {
    ShowMessageText(untranslated("Cannot move a category into one of his own subcatgory"), true);
    return false;
  }
  // This happens when the target was swapped for the next item and that item is the source itself.
  if (target == source) return false;
  if (position == -2) {
    // Out of the way first (after the target), then just before it.
    model_.tree.move(source, newParent, -1);
    position = indexIn(*target);
    model_.tree.move(source, newParent, position);
  } else {
    model_.tree.move(source, newParent, -1);
  }
  const QString after = source->fullName();
  // A move within one parent keeps the path, so nothing is recorded.
  if (after != before) {
    journal_.record(QStringLiteral("MA"), {before, after});
    if (sourceIsCategory) model_.RenameCommentPaths(before, after);
  }
  categoriesIndexed_ = false;
  noteChange();
  model_.RefreshComments();
  model_.NotifyDictionaryChanged();
  if (changed) changed();
  return true;
}

void TreeEditor::SetItemChecked(CategoryItem& item, bool checked) {
  item.checked = checked;
  // The tick is copied to every item below, at any depth.
  model_.tree.forEach([&](CategoryItem& c) {
    if (c.isDescendantOf(&item)) c.checked = checked;
  });
  model_.NotifyDictionaryChanged();
}

// --- Page -----------------------------------------------------------------------------------

std::optional<PageButtons> RefreshButtons(const PageInputs& in) {
  // Nothing is returned while starting up, and the caller then leaves the buttons as they are.
  if (in.startingUp) return std::nullopt;
  PageButtons b;
  const bool k = in.modelChosen;
  const int n = in.treeCount;
  const bool sel = in.treeSelection;
  b.AddBtn = k;
  // Example: a chosen model with one item and a selection enables Remove, Print and Comment, and
  // Edit when canEditSelection holds. Sort and Suggest stay off, since they need at least two
  // items.
  b.RemoveBtn = n > 0 && sel && b.AddBtn && k;
  b.EditButton = b.RemoveBtn && k && sel && in.canEditSelection;
  b.SortBtn = n > 1 && k;
  b.SuggestBtn = n > 1 && k;
  b.PrintDictBtn = n > 0 && k;
  b.MergeBtn = k;
  const PageRights& r = in.rights;
  b.CategorizationList = b.OpenCategorizationBtn = b.NewCategorizationBtn = r.S;
  b.SaveCategorizationDlg = b.SaveCategorizationAsBtn = b.PublishBtn = b.DescribeBtn = r.M;
  b.DeleteCategorizationDlg = r.S && r.M;
  b.CommentBtn = k && sel;
  b.ExportMatrixBtn = r.E || r.V;
  b.ScriptBtn = r.R;
  // Without r.M, the editing buttons listed go off whatever was derived above, and
  // forceKeepAutospell is set.
  if (!r.M) {
    b.editingButtons = false;
    b.AddBtn = b.RemoveBtn = b.EditButton = b.SortBtn = b.SuggestBtn = false;
    b.PrintDictBtn = b.CommentBtn = false;
    b.forceKeepAutospell = true;
  }
  return b;
}

bool CanEditSelection(const std::vector<CategoryItem*>& selection) {
  // With zero or one item the selection may be edited; with more, all must be words under the same
  // parent.
  if (selection.size() < 2) return true;
  const QString parent = ParentPath(*selection.front());
  return std::all_of(selection.begin(), selection.end(), [&parent](const CategoryItem* item) {
    return IsEntryText(item->text) && ParentPath(*item) == parent;
  });
}

QString CategorizationCountText(const CategoryTree& tree) {
  int items = 0, categories = 0;
  // Each item counts as a word, or as a category when it is not entry text.
  tree.forEach([&](CategoryItem& item) { (IsEntryText(item.text) ? items : categories) += 1; });
  return untranslated("%1 item(s) in %2 categorie(s)").arg(items).arg(categories);
}

QString DictionaryCountText(int tab, const TCategorizationModel& model) {
  switch (tab) {
    case 2: {
      int n = static_cast<int>(model.substitutions.size());
      // A single substitution with a blank word counts as none.
      if (n == 1 && model.substitutions[0].word.trimmed().isEmpty()) n = 0;
      return untranslated("%1 substitution(s)").arg(n);
    }
    case 3:
      return untranslated("%1 stop word(s)").arg(model.exclusionList.size());
    case 4:
      return CategorizationCountText(model.tree);
    default:
      return {};
  }
}

bool HasNumericWeight(const QString& text) {
  const int open = text.indexOf(u'(');
  if (open < 0) return false;
  // Scans from after the first '(' to just before the last character, allowing digits, '.', ','
  // and ')'. Example: "run (1.5)" is numeric and "run (x)" is not; "run ()" has nothing to scan
  // and counts as numeric.
  for (int i = open + 1; i < text.size() - 1; ++i) {
    const QChar c = text[i];
    if (!c.isDigit() && c != u'.' && c != u',' && c != u')') return false;
  }
  return true;
}

int ItemImage(const CategoryItem& item, bool locked, bool concealed) {
  // Tested in this order, so an at-bracket item or a numeric weight takes its image before the
  // concealed and locked states.
  if (IsAtBracketItem(item.text)) return 4;
  if (HasNumericWeight(item.text)) return 2;
  if (concealed) return item.expanded ? 7 : 6;
  if (locked) return 3;
  return item.expanded ? 1 : 0;
}

bool ItemLess(const QString& a, const QString& b, bool categoriesToo) {
  if (!categoriesToo) {
    // Without categoriesToo, a word sorts before any category, and words compare by the collator
    // with letter case ignored.
    const bool ca = !IsEntryText(a), cb = !IsEntryText(b);
    if (ca && cb) return false;  // categories keep their order
    if (ca != cb) return cb;     // words before categories
  }
  return compareTexts(a, b) < 0;
}

}  // namespace vx
