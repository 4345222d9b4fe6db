/*
 * Flattens a categorization model's tree into the active model used for analysis. Builder::run
 * clears the active lists, rebuilds the exclusion list, and cuts the tree into
 * expression/category/weight items, either as shown or up to a level. It then sorts the items,
 * handles overlaps, expands categories named inside rules, orders the rules and sorts the category
 * order for binary search. The active model and the hooks are function-local statics. Building can
 * set the model's Overlap setting and the stop flag. DictionaryLines and BuildDictionaryText write
 * the finished model out as TAB-separated lines.
 */
#include "dictionaries/ActiveModel.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "dictionaries/ItemSyntax.h"
#include "services/Messages.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

constexpr Translator trActiveModel{"Dictionaries"};

// Tree text containing this mark is treated as an entry; any other text is a category.
const QString kEntryMark = QStringLiteral(" (");

// "\A" begins "\A\B" but not "\AB".
bool beginsWithPath(const QString& path, const QString& prefix) {
  return path == prefix || path.startsWith(prefix + u'\\');
}

QString withoutMark(QString name) {
  if (name.endsWith(kConcealedMark)) name.chop(kConcealedMark.size());
  return name;
}

// Status-bar meter that ignores changes under one percent.
class Meter {
 public:
  void show(double percent) {
    const int p = static_cast<int>(percent);
    if (p == last_) return;
    last_ = p;
    interaction().showStatusProgress(p);
  }
  // Resets the status meter only if show was called at least once.
  ~Meter() {
    if (last_ >= 0) interaction().showStatusProgress(0);
  }

 private:
  int last_ = -1;
};

class Builder {
 public:
  // Case sensitivity is fixed once from the settings and used for every name comparison.
  Builder(TCategorizationModel& model, ActiveCategorizationModel& active)
      : model_(model),
        s_(model.settings()),
        a_(active),
        cs_(s_.CaseSensitive),
        nameCase_(cs_ ? Qt::CaseSensitive : Qt::CaseInsensitive) {}

  BuildReport run();

 private:
  void buildExclusionList();
  void cutAsShown();
  void cutUpToLevel();
  void addModelEntry(const QString& expression, double weight, const QString& category,
                     const CategoryItem* item, int treeIndex, bool topLevel);
  double readWeight(const QString& text, const QString& category);
  void expandReferencedCategories();
  void expandRuleCategory(const QString& name);
  void orderRulesByReference(BuildReport& report);
  bool refersTo(const QString& ruleLine, const QString& category) const;
  bool categoryListed(const QString& name) const;
  void sortItems();
  void finishCategoryOrder();

  TCategorizationModel& model_;
  TextProcessingSettings& s_;
  ActiveCategorizationModel& a_;
  const bool cs_;
  const Qt::CaseSensitivity nameCase_;
  // items_ holds the tree in order. indexOf_ maps each item to that position, and orderIndex_ maps
  // a category to its first-appearance position.
  std::vector<CategoryItem*> items_;
  QHash<const CategoryItem*, int> indexOf_;
  QHash<QString, int> orderIndex_;
  QStringList weightMessages_;
};

// With exclusion off the list is empty. Case-insensitive entries are normalized and sorted.
// Duplicates are removed only when warnings are off. A case-sensitive list with warnings on keeps
// its own order.
void Builder::buildExclusionList() {
  QStringList& list = a_.ActiveExclusionList;
  list = s_.ExclusionActive ? model_.exclusionList : QStringList();
  if (!cs_) {
    for (QString& l : list) l = NormalizeEntryText(l, false);
  }
  if (!cs_ || !s_.isShowWarnings) std::sort(list.begin(), list.end());
  if (!s_.isShowWarnings) list.erase(std::unique(list.begin(), list.end()), list.end());
}

// An invalid weight is still returned as read. The message is collected and shown once at the end
// of run.
double Builder::readWeight(const QString& text, const QString& category) {
  const ItemText t = ReadItemText(text);
  if (!t.weightValid)
    weightMessages_ << trActiveModel("Invalid weight for %1 in %2").arg(text, category);
  return t.weight;
}

// Each call adds one model item and one category-index entry. @-bracket items also add a rule
// line, and a category's first use records its appearance order.
void Builder::addModelEntry(const QString& expression, double weight, const QString& category,
                            const CategoryItem* item, int treeIndex, bool topLevel) {
  const QString name = NormalizeCategoryName(category, cs_);
  a_.ModelItemList.push_back(
      {NormalizeEntryText(expression, cs_), name, weight, item ? item->id() : 0});
  a_.CategoryIndexList.push_back({name, treeIndex});
  if (IsAtBracketItem(expression)) {
    const QString e = expression.trimmed();
    // A rule at the top of the tree is its own category: its name and a blank.
    const QString ruleCategory = topLevel ? e.left(e.indexOf(u' ') + 1) : name;
    a_.RuleList << ruleCategory + u'\t' + e + u'\t' + FormatWeight(weight);
  }
  if (!orderIndex_.contains(name)) {
    const int before = static_cast<int>(a_.CategoryOrderList.size());
    orderIndex_.insert(name, before);
    a_.CategoryOrderList.push_back({name, before});
  }
}

// Walks the tree in order. A locked category makes its whole subtree one unbreakable category,
// until a category outside its path appears.
void Builder::cutAsShown() {
  const CategoryItem* unbreakable = nullptr;
  QString unbreakableName;
  Meter meter;
  const int n = static_cast<int>(items_.size());
  for (int pos = 0; pos < n; ++pos) {
    meter.show(100.0 * pos / n);
    CategoryItem* item = items_[pos];
    if (s_.CanSelect && !item->checked) continue;
    const QString fullName = item->fullName(u'\\');
    if (!item->text.contains(kEntryMark)) {
      if (!unbreakable || !beginsWithPath(fullName, unbreakableName)) {
        if (model_.info.IsCategoryLocked(fullName)) {
          unbreakable = item;
          unbreakableName = fullName;
        } else {
          unbreakable = nullptr;
          unbreakableName.clear();
        }
      }
      continue;
    }
    // Top-level entries have no parent, so their weight message names no category.
    const CategoryItem* parent = item->parent() && item->level() > 0 ? item->parent() : nullptr;
    const double weight = readWeight(item->text, parent ? parent->text : QString());
    const QString expression = EntryExpression(item->text);
    QString category;
    if (unbreakable && beginsWithPath(fullName, unbreakableName)) {
      category = s_.Collapse ? unbreakableName : unbreakable->text;
    } else if (item->isVisible()) {
      category = expression;
      if (s_.Collapse && parent) category = parent->fullName(u'\\') + u'\\' + expression;
    } else {
      // A hidden entry takes the name of its nearest visible ancestor.
      const CategoryItem* visible = item->parent();
      while (visible && !visible->isVisible()) visible = visible->parent();
      category = s_.Collapse ? visible->fullName(u'\\') : visible->text;
      category = NormalizeEntryText(category, cs_);
    }
    addModelEntry(expression, weight, category, item, pos, item->level() == 0);
  }
}

void Builder::cutUpToLevel() {
  struct Line {
    QString text;
    CategoryItem* item;
  };
  std::vector<Line> lines;
  for (CategoryItem* item : items_) {
    // Unchecked entries are dropped, but categories are kept so that their lines can rebuild the
    // paths.
    if (s_.CanSelect && !item->checked && !item->hasChildren()) continue;
    QString line = QString(item->level(), u'\t') + item->text;
    while (line.endsWith(u'\t')) line.chop(1);
    if (item->hasChildren() && model_.info.IsCategoryHidden(item->fullName(u'\\')))
      line += kConcealedMark;
    lines.push_back({line, item});
  }
  if (s_.CanSelect) {
    // Categories with no entry below them give no line.
    auto levelOf = [](const QString& l) {
      int k = 0;
      while (k < l.size() && l[k] == u'\t') ++k;
      return k;
    };
    // Scanning from the end lets a category whose only children were empty categories, already
    // erased, be removed too. Erasing never shifts lines still to be visited.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
      if (lines[i].text.contains(u'(')) continue;
      const int level = levelOf(lines[i].text);
      bool hasEntry = false;
      for (size_t j = i + 1; j < lines.size() && levelOf(lines[j].text) > level; ++j) {
        if (lines[j].text.contains(u'(')) {
          hasEntry = true;
          break;
        }
      }
      if (!hasEntry) lines.erase(lines.begin() + i);
    }
  }

  const int L = s_.IncludeLevel;
  QStringList path;  // the names of the previous line's levels
  QString unbreakablePath;
  Meter meter;
  const int total = static_cast<int>(lines.size());
  for (int li = 0; li < total; ++li) {
    if (total > 500 && li % 100 == 0) meter.show(100.0 * li / total);
    const Line& line = lines[li];
    try {
      const QStringList fields = line.text.split(u'\t');
      const int n = static_cast<int>(fields.size());
      QStringList newPath;
      for (int k = 0; k < n; ++k) {
        // Leading TABs give empty fields, and these take the previous line's name at that level.
        // Example: "\t\tdog (2)" after a line whose path was A, B gives the path A, B, "dog (2)".
        if (fields[k].isEmpty() && k < n - 1)
          newPath << (k < path.size() ? path[k] : QString());
        else
          newPath << fields[k];
      }
      path = newPath;
      const QString& text = path.back();
      const QString fullPath = u'\\' + path.join(u'\\');

      if (!text.contains(kEntryMark)) {
        if (!unbreakablePath.isEmpty() && beginsWithPath(fullPath, unbreakablePath)) continue;
        QStringList bare;
        for (const QString& p : path) bare << withoutMark(p);
        // The lock test uses names without the concealed mark, but the stored path keeps the mark
        // so later paths still match it.
        if (model_.info.IsCategoryLocked(u'\\' + bare.join(u'\\')))
          unbreakablePath = fullPath;
        else
          unbreakablePath.clear();
        continue;
      }

      const double weight = readWeight(text, n > 1 ? path[n - 2] : QString());
      const QString expression = EntryExpression(text);
      QString category;
      if (!unbreakablePath.isEmpty() && beginsWithPath(fullPath, unbreakablePath)) {
        category = s_.Collapse ? unbreakablePath : unbreakablePath.section(u'\\', -1);
      } else {
        // Example: path [Animals, dog (2)] with level 3 gives i = 2 and the category "dog". With
        // CatOnly, i steps up to 1 and the category is "Animals".
        int i = std::max(1, std::min(n, L));
        if (s_.CatOnly && L > 1) {
          while (i > 1 && path[i - 1].contains(kEntryMark)) --i;
        }
        category = s_.Collapse ? path.mid(0, i).join(u'\\') : path[i - 1];
        const qsizetype mark = category.indexOf(kEntryMark);
        if (mark >= 0) category.truncate(mark);
      }
      if (category.isEmpty()) category = expression;
      category = NormalizeEntryText(category, cs_);
      addModelEntry(expression, weight, category, line.item, indexOf_.value(line.item, -1), n == 1);
    } catch (const std::exception&) {
      ShowMessageText(trActiveModel("Error with %1").arg(line.text));
    }
  }
}

// Matches the name with or without the concealed mark, so an expanded category counts as listed.
bool Builder::categoryListed(const QString& name) const {
  const QString marked = name + kConcealedMark;
  for (const auto& e : a_.CategoryIndexList) {
    if (e.category.compare(name, nameCase_) == 0 || e.category.compare(marked, nameCase_) == 0)
      return true;
  }
  return false;
}

// Takes the entries below the category whose text matches the name, stopping at the first leaf
// outside it. Rules get weight 1, and leaves that are not entries get weight 0. All are filed
// under the name with the concealed mark.
void Builder::expandRuleCategory(const QString& name) {
  const CategoryItem* current = nullptr;
  const QString category = name + kConcealedMark;
  for (CategoryItem* item : items_) {
    if (item->hasChildren()) {
      if (item->text.compare(name, nameCase_) == 0) current = item;
      continue;
    }
    if (!current) continue;
    if (!item->isDescendantOf(current)) break;
    if (item->text.startsWith(u'@')) {
      // Rule lines carry the rule without its weight, like every other rule line.
      a_.RuleList << category + u'\t' + EntryExpression(item->text) + QStringLiteral("\t1");
      continue;
    }
    const double weight =
        item->text.contains(kEntryMark) ? readWeight(item->text, current->text) : 0.0;
    addModelEntry(EntryExpression(item->text), weight, category, item, indexOf_.value(item, -1),
                  false);
  }
}

void Builder::expandReferencedCategories() {
  QSet<QString> done;
  // Rule lines added by an expansion may refer to further categories.
  for (int r = 0; r < a_.RuleList.size(); ++r) {
    const QString rule = a_.RuleList[r].section(u'\t', 1, 1);
    // A name runs from "#" to the next kRuleSeparator. A "#" without a separator ends the scan of
    // that rule.
    for (qsizetype p = rule.indexOf(u'#'); p >= 0; p = rule.indexOf(u'#', p + 1)) {
      const qsizetype q = rule.indexOf(kRuleSeparator, p + 1);
      if (q < 0) break;
      const QString name = rule.mid(p + 1, q - p - 1);
      const QString key = cs_ ? name : name.toUpper();
      // Keys are upper-cased when case-insensitive, so each name is expanded at most once.
      if (name.isEmpty() || done.contains(key)) continue;
      done.insert(key);
      if (!categoryListed(name)) expandRuleCategory(name);
    }
  }
}

bool Builder::refersTo(const QString& ruleLine, const QString& category) const {
  const QString rule = ruleLine.section(u'\t', 1, 1);
  for (const QString& part : category.split(u'\\')) {
    if (rule.contains(u'#' + part + kRuleSeparator, nameCase_)) return true;
  }
  return false;
}

// Repeatedly removes rules whose category no remaining rule refers to. Reversing then puts
// referenced rules before the rules that use them. Example: A refers to B, so B comes first. Rules
// still left are in a cycle.
void Builder::orderRulesByReference(BuildReport& report) {
  QStringList remaining = a_.RuleList;
  QStringList moved;
  bool movedAny = true;
  while (movedAny && !remaining.isEmpty()) {
    movedAny = false;
    for (int i = static_cast<int>(remaining.size()) - 1; i >= 0; --i) {
      const QString category = withoutMark(remaining[i].section(u'\t', 0, 0));
      bool referenced = false;
      for (int j = 0; j < remaining.size() && !referenced; ++j)
        referenced = j != i && refersTo(remaining[j], category);
      if (!referenced) {
        moved << remaining.takeAt(i);
        movedAny = true;
      }
    }
  }
  std::reverse(moved.begin(), moved.end());
  if (remaining.isEmpty()) {
    a_.RuleList = moved;
    return;
  }
  QStringList shown;
  for (QString l : remaining) shown << l.replace(u'\t', QStringLiteral("\n\t"));
  ShowMessageText(trActiveModel("Circular references") + QStringLiteral("\n\n") +
                  shown.join(u'\n'));
  report.circularRules = remaining;
  // Every rule stays: the ones caught in a cycle first, then the rest in order.
  a_.RuleList = remaining + moved;
}

// The sort is stable, so items equal in expression and category keep their insertion order. The
// duplicate removal in run relies on this grouping.
void Builder::sortItems() {
  std::stable_sort(a_.ModelItemList.begin(), a_.ModelItemList.end(),
                   [](const ModelItem& x, const ModelItem& y) {
                     if (x.expression != y.expression) return x.expression < y.expression;
                     return x.category < y.category;
                   });
}

void Builder::finishCategoryOrder() {
  std::sort(
      a_.CategoryOrderList.begin(), a_.CategoryOrderList.end(),
      [](const CategoryOrderEntry& x, const CategoryOrderEntry& y) { return x.name < y.name; });
}

BuildReport Builder::run() {
  BuildReport report;
  a_.RuleList.clear();
  buildExclusionList();
  a_.ModelItemList.clear();
  a_.CategoryIndexList.clear();
  a_.CategoryOrderList.clear();

  // The cut functions read the items in tree order and look up their positions here.
  items_ = model_.tree.items();
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) indexOf_.insert(items_[i], i);
  if (items_.size() > 1000 && modelHooks().appendProcessInfo)
    modelHooks().appendProcessInfo(QStringLiteral("Creating linked list"));

  // With neither option set, no cut runs and the model lists stay empty.
  if (s_.AsShown == 1)
    cutAsShown();
  else if (s_.CategorizationActive || model_.workingOnTemporaryCopy)
    cutUpToLevel();
  sortItems();

  if (!s_.Overlap) {
    const auto& list = a_.ModelItemList;
    // Counts runs of equal expressions, one per run. Example: expressions a, a, a, b, b give 2.
    for (size_t i = 1; i < list.size(); ++i) {
      if (list[i].expression == list[i - 1].expression &&
          (i < 2 || list[i - 1].expression != list[i - 2].expression))
        ++report.overlapCount;
    }
    if (report.overlapCount > 0) {
      const QString message =
          QString::number(report.overlapCount) + trActiveModel(" overlap(s) in dictionary.");
      OverlapChoice choice;
      if (overlapHooks().warning) {
        choice = overlapHooks().warning(report.overlapCount, message);
      } else {
        const int r = ShowMessageDialog(
            message + QStringLiteral("\n\n") + trActiveModel("Enable overlaps and run analysis?"),
            trActiveModel("Overlaps detected"), true);
        choice = r == mrYes ? OverlapChoice::EnableOverlaps : OverlapChoice::CancelAnalysis;
      }
      report.overlapChoice = choice;
      if (choice == OverlapChoice::EnableOverlaps) {
        // This changes the model's own settings, not just this build.
        s_.Overlap = true;
      } else {
        stopFlag() = true;
        report.stopped = true;
        if (choice == OverlapChoice::Review) {
          report.overlaps = ListOverlaps(a_);
          if (overlapHooks().review) overlapHooks().review(report.overlaps);
        }
        if (overlapHooks().showFrequencyPage) overlapHooks().showFrequencyPage();
      }
    }
  }

  // A stopped build skips rule expansion and ordering.
  if (!report.stopped && !a_.RuleList.isEmpty()) {
    expandReferencedCategories();
    if (a_.RuleList.size() > 1) orderRulesByReference(report);
    sortItems();
  }

  if (s_.Overlap) {
    auto& list = a_.ModelItemList;
    // Walks backwards so an erase never skips the next pair. This removes items equal in both
    // expression and category.
    for (size_t i = list.size(); i-- > 1;) {
      if (list[i].expression == list[i - 1].expression && list[i].category == list[i - 1].category)
        list.erase(list.begin() + i);
    }
  }
  finishCategoryOrder();

  if (!weightMessages_.isEmpty()) ShowMessageText(weightMessages_.join(u'\n'));
  interaction().showStatusProgress(0);
  interaction().processEvents();
  return report;
}

}  // namespace

void ActiveCategorizationModel::clear() {
  ModelItemList.clear();
  RuleList.clear();
  ActiveExclusionList.clear();
  CategoryIndexList.clear();
  CategoryOrderList.clear();
}

// Binary search relies on finishCategoryOrder having sorted by name. It returns -1 when the name
// is absent, and names match exactly, case and all.
int ActiveCategorizationModel::categoryOrder(const QString& name) const {
  const auto it =
      std::lower_bound(CategoryOrderList.begin(), CategoryOrderList.end(), name,
                       [](const CategoryOrderEntry& e, const QString& n) { return e.name < n; });
  return it != CategoryOrderList.end() && it->name == name ? it->before : -1;
}

OverlapHooks& overlapHooks() {
  static OverlapHooks hooks;
  return hooks;
}

ActiveCategorizationModel& activeModel() {
  static ActiveCategorizationModel model;
  return model;
}

BuildReport BuildActiveCategorizationModel(TCategorizationModel& model,
                                           ActiveCategorizationModel& active) {
  return Builder(model, active).run();
}

BuildReport BuildActiveCategorizationModel() {
  return BuildActiveCategorizationModel(currentModel(), activeModel());
}

QStringList DictionaryLines(const ActiveCategorizationModel& active) {
  auto engineName = [](QString text) {
    return text.replace(QStringLiteral("/R/"), QStringLiteral("(R)"), Qt::CaseInsensitive);
  };
  QStringList lines;
  for (const ModelItem& item : active.ModelItemList) {
    const QString expression = item.expression.trimmed();
    // @ items are skipped because their rules are written from RuleList.
    if (expression.startsWith(u'@')) continue;
    lines << engineName(item.category) + u'\t' + expression + u'\t' + FormatWeight(item.weight);
  }
  for (const QString& rule : active.RuleList) lines << engineName(rule);
  return lines;
}

QString BuildDictionaryText(const ActiveCategorizationModel& active) {
  QString text;
  // Every line, the last included, ends with CR LF.
  for (const QString& l : DictionaryLines(active)) text += l + QStringLiteral("\r\n");
  return text;
}

}  // namespace vx
