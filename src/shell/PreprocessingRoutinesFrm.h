#pragma once
// The Preprocessing tab's routine buttons: "New" (a menu of routine kinds),
// "Edit" and "Delete" beside the routine list.
#include <QObject>
#include <functional>

class QComboBox;
class QCheckBox;
class QMenu;
class QPushButton;

namespace vx {

class TPreprocessingButtons : public QObject {
  Q_OBJECT
 public:
  // `reload`: refills the routine list and selects the named entry.
  TPreprocessingButtons(QComboBox* list, QCheckBox* active,
                        std::function<void(const QString&)> reload);

  void NewPreprocessingBtnClick();
  // Tags: 1 Python function, 2 program, 3 library call, 4 R function.
  void CreatePreprocessing(int tag);
  void EditPreprocessingBtnClick();
  // The editor of a routine entry: Python and R functions in the function editor, others in
  // the routine settings.
  void EditRoutine(const QString& entry);
  void DeletePreprocessingBtnClick();
  // Edit and Delete follow the list's selection.
  void refresh();

  QPushButton* NewPreprocessingBtn = nullptr;
  QPushButton* EditPreprocessingBtn = nullptr;
  QPushButton* DeletePreprocessingBtn = nullptr;
  QMenu* PreprocessingMenu = nullptr;

 private:
  void changed(const QString& select);
  QComboBox* list_;
  QCheckBox* active_;
  std::function<void(const QString&)> reload_;
};

// Puts the buttons under the routine list of the main window's Preprocessing
// tab; null when the tab has no list.
TPreprocessingButtons* InstallPreprocessingButtons(QWidget* mainWindow,
                                                   std::function<void(const QString&)> reload);
// The buttons of the main window, once installed.
TPreprocessingButtons* MainPreprocessingButtons();

}  // namespace vx
