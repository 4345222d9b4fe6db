#pragma once
// TS_StringList: a working string list in the user's locale order (word lists
// of the main window, of the suggested-words window and of the active
// categorization model).
//
// Comparison: ICU collation for the default locale (QLocale()) with default
// options: case-sensitive, linguistic order. CaseSensitive is not consulted.
// Items and records work as in FastStringList (F_StrLst.h), without
// DeleteItem, AddRecordNo and SortByTwoColumns.
#include <QCollator>

#include "services/StringList.h"

namespace vx {

class TS_StringList : public TStringList {
 public:
  TS_StringList();
  ~TS_StringList() override;

  int IndexOf(const QString& text) const override;
  void Sort() override;

  // Appends every item of `strings` with a copy of its object.
  void AddList(const TStringList& strings) { AddStrings(strings); }

  using TStringList::AddItemWithValues;
  using TStringList::AddOccurrence;
  using TStringList::AddToItem;
  using TStringList::AttachItems;
  using TStringList::ClearWithItems;
  using TStringList::ClearWithTexts;
  using TStringList::GetItemText;
  using TStringList::GetValue;
  using TStringList::SetItemText;
  using TStringList::SetValue;

  // Orders the items by one column rounded to an integer (halves to even; fractions
  // do not separate items), ascending or descending; equal values by text in locale
  // order. Texts are not changed. The list ends unsorted.
  void SortByColumn(int column, bool ascending);

  // -1, 0 or 1 in locale order.
  int Compare(QStringView a, QStringView b) const;

 protected:
  int CompareStrings(QStringView a, QStringView b) const override { return Compare(a, b); }

 private:
  void sortByKey(int column, bool ascending);

  QCollator collator_;
};

}  // namespace vx
