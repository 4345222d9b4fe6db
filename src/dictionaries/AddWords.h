#pragma once
// How result windows hand words, phrases or category names to the
// "Add Words / Categories" dialog. The windows only fill a request; the dialog
// (a form above this library) connects the hook when it exists, and a window's
// command stays disabled while the hook is empty.
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

struct AddWordsRequest {
  // One word, phrase or category name per entry; blanks inside are allowed.
  QStringList items;
  // The category to preselect ("\Economy\Prices"); empty for the top level.
  QString location;
  QString weight = QStringLiteral("1");
  // True: the items are names of new categories rather than words.
  bool categories = false;
  // Words mode with "New category" chosen, its name box filled with this.
  bool newCategory = false;
  QString newCategoryName;
};

struct AddWordsHooks {
  // Shows the dialog in add mode with OK; true when the model took something.
  std::function<bool(const AddWordsRequest&)> showAddWords;
};
AddWordsHooks& addWordsHooks();

}  // namespace vx
