/*
 * Holds the word grid's rules that need no widget. WordGridMenu turns a snapshot of selection and
 * model state into the enabled flags of the popup items. WordGridPrintTitle, ComparisonItemsText
 * and SuggestionWords build texts, the last two using character 31 as the separator.
 * ComparisonItems and SuggestionItems are program-wide strings that other windows read.
 * SuggestionWords reads the active model, the last run's word lists and the current category tree,
 * while SelectionRepeatFilter and FindTargetOf are small lookups for the selection handler and the
 * find window.
 */
#include "shell/WordGrid.h"

#include <QCoreApplication>
#include <QSet>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "run/RunState.h"
#include "services/Translate.h"
#include "services/WideMatch.h"

namespace vx {
namespace {

constexpr Translator trWordGrid{"WordGrid"};

// Character 31, the unit separator, divides the words in the texts that are passed on.
const QChar kUnitSeparator(31);

// The category's name as the tree shows it: the text before " (".
QString treeName(const QString& text) {
  // "Food (12)" gives "Food"; a text without " (" stays whole.
  const qsizetype cut = text.indexOf(QStringLiteral(" ("));
  return cut < 0 ? text : text.left(cut);
}

}  // namespace

// Linear scan with an exact, case-sensitive comparison.
bool IsModelCategoryName(const QString& text) {
  for (const ModelItem& item : activeModel().ModelItemList)
    if (item.category == text) return true;
  return false;
}

WordGridMenuState WordGridMenu(const WordGridMenuInputs& in) {
  WordGridMenuState m;
  const bool any = in.selectedRows >= 1;
  const bool C = in.categoryRowSelected, K = in.currentIsCategory, I = in.includedShown;
  // Not offered while Included is shown with a category current; otherwise it needs no inclusion
  // lock, an existing model file, a selection and permission to modify the model.
  m.ToSubstitutionList =
      !(I && K) && !in.lockInclusion && in.modelFileExists && any && in.mayModifyModel;
  m.Lemmatizeto1 = in.lemmatizationActive && !C && any && in.mayModifyModel;
  m.Substitutewith1 = !C && any && in.mayModifyModel;
  // Needs Included shown or a category current, but no selected row may be a category.
  m.Remove = (I || K) && !in.lockInclusion && in.modelFileExists && !C && any && in.mayModifyModel;
  // With Included shown and categorization active, this depends on fewer than two rows being
  // selected rather than on there being a selection.
  m.KeyWordInContext1 = I && in.categorizationActive ? in.selectedRows < 2 : any;
  m.Temporarilyremove1 = I && any;
  m.Coderetrieval1 = (I || K) && any;
  m.Selectedrows1 = any;
  m.ToRemoveList = !C && !in.lockExclusion && any && in.mayModifyModel;
  m.Cooccurrence1 = in.includedPageShown;
  m.Exportdata1 = in.mayExport;
  return m;
}

QString WordGridPrintTitle(int shownList, const QString& sortedHeading, const QString& sortChoice) {
  // Any value other than 2 titles the Included list.
  const QString list = shownList == 2 ? trWordGrid("Leftover") : trWordGrid("Included");
  // The sorted column's heading takes precedence over the sort choice: Included with "Frequency"
  // gives "Included words sorted by frequency".
  const QString by = sortedHeading.isEmpty() ? sortChoice : sortedHeading;
  return trWordGrid("%1 words sorted by %2").arg(list, by.toLower());
}

QString ComparisonItemsText(const QStringList& words) {
  QString text;
  // Each word is preceded by the separator, so ["a","b"] gives US a US b, with no separator at the
  // end.
  for (const QString& w : words) text += kUnitSeparator + w;
  return text;
}

// Function-local statics: one string each for the whole program, created on first call.
QString& ComparisonItems() {
  static QString items;
  return items;
}

QString& SuggestionItems() {
  static QString items;
  return items;
}

QString SuggestionWords(const QStringList& selected, bool expandCategories, bool resultsOutOfDate) {
  // Without expansion, the words are joined as they are, duplicates and empty words included.
  if (!expandCategories) return selected.join(kUnitSeparator);
  const ActiveCategorizationModel& active = activeModel();
  const RunState& run = runState();
  QStringList out;
  QSet<QString> seen;
  // Keeps only the first occurrence and drops empty words, so the output follows the order of
  // discovery.
  auto add = [&](const QString& word) {
    if (!word.isEmpty() && !seen.contains(word)) {
      seen.insert(word);
      out << word;
    }
  };
  for (const QString& word : selected) {
    add(word);
    // A word for which categoryOrder gives a negative value is added on its own.
    if (active.categoryOrder(word) < 0) continue;
    QStringList patterns;
    for (const ModelItem& item : active.ModelItemList) {
      if (item.category != word) continue;
      // Expressions with "*" are gathered as patterns; the rest are added directly.
      if (item.expression.contains(u'*'))
        patterns << item.expression;
      else
        add(item.expression);
    }
    // The words of the last run stand for the candidates of the patterns.
    for (const FastStringList* list : {&run.LeftoverWords, &run.IncludedItems})
      for (int i = 0; i < list->Count(); ++i)
        for (const QString& pattern : patterns)
          if (MatchWideWildcard(pattern, list->Strings(i))) {
            // Each run word is added at most once, at its first matching pattern; Leftover words
            // come before Included ones.
            add(list->Strings(i));
            break;
          }
    // Tree items are added only while the results are out of date.
    if (resultsOutOfDate) {
      // The names below the top-level item that holds the category.
      const std::vector<CategoryItem*> items = currentModel().tree.items();
      for (const CategoryItem* item : items) {
        // Only the first tree item whose name matches, ignoring case, is used (see the break
        // below).
        if (treeName(item->text).compare(word, Qt::CaseInsensitive) != 0) continue;
        // Climbs to the level-0 ancestor; every other item below it is then added, including the
        // siblings of the matched item.
        const CategoryItem* top = item;
        while (top->parent() && top->level() > 0) top = top->parent();
        for (const CategoryItem* below : items)
          if (below != top && below->isDescendantOf(top)) add(treeName(below->text));
        break;
      }
    }
  }
  return out.join(kUnitSeparator);
}

bool SelectionRepeatFilter::accept(int top, int bottom, qint64 nowMs) {
  // A change counts as a repeat only for the same top and bottom within 100 ms of the last
  // handled() time. The starting value of -1000000 lets the first change through.
  const bool repeat = top == top_ && bottom == bottom_ && nowMs - lastMs_ < 100;
  // Top and bottom are kept even for a repeat, so the next call compares with this one.
  top_ = top;
  bottom_ = bottom;
  return !repeat;
}

// Tag 3 and any unlisted tag give the default: kind None, no columns and an empty control name.
// Only SubGrid and TopicGrid search all columns.
FindTarget FindTargetOf(int tag) {
  switch (tag) {
    case 0:
      return {FindTargetKind::Tree, false, "ListBox"};
    case 1:
      return {FindTargetKind::Grid, false, "WordGrid"};
    case 2:
      return {FindTargetKind::Grid, false, "CrossGrid"};
    case 4:
      return {FindTargetKind::Grid, false, "PhraseGrid"};
    case 5:
      return {FindTargetKind::Grid, false, "TestGrid"};
    case 6:
      return {FindTargetKind::Tree, false, "UnknownTree"};
    case 7:
      return {FindTargetKind::Grid, false, "UnknownGrid"};
    case 8:
      return {FindTargetKind::Grid, false, "NEGrid"};
    case 9:
      return {FindTargetKind::Grid, true, "SubGrid"};
    case 10:
      return {FindTargetKind::ListBox, false, "EListBox"};
    case 11:
      return {FindTargetKind::Grid, true, "TopicGrid"};
    case 12:
      return {FindTargetKind::Grid, false, "CoGrid"};
    case 13:
      return {FindTargetKind::Grid, false, "Agrid"};
    default:
      return {};
  }
}

}  // namespace vx
