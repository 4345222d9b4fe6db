#pragma once
// The main window's commands and the services it lends through the hook
// tables: the File menu (Import Settings, Program Settings, Filter Cases,
// Edit Case Descriptors, Reportdesk, Exit), the end of a run applied to its
// pages, the weight and preprocessing lists, the drop panel at start-up.
// Windows that land later add their menu items and hooks here.
#include <QObject>
#include <QString>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QToolButton;

namespace vx {

class TForm1;
class TPreprocessingButtons;
struct RunOutcome;

// The external preprocessing routines into the combo box, each with its kind
// (103 Python, 79 R, 30 library, 184 program) as item data.
void FillPreprocessingRoutineBox(QComboBox* box);

class TMainCommands : public QObject {
  Q_OBJECT
 public:
  explicit TMainCommands(TForm1* window);
  ~TMainCommands() override;

  // The File menu, first in the menu bar.
  void buildFileMenu(QMenuBar* bar);
  // Hooks of the window's own services; disconnect() takes them back.
  void connectServices();
  void disconnectServices();

  // Commands (menu item names).
  void ImportSettings1Click();
  void Programsettings1Click();
  void FilterButtonClick();
  void CaseDescBtnClick();
  void CurrentSessionMnuClick();
  void CloseBtnClick();

  // What the window does at the end of a run.
  void applyRunOutcome(const RunOutcome& outcome);
  // Refills the weight list: "None", then the numeric variables.
  void GetWeightVarList();
  // Refills the routine list and selects `name` (the first entry when absent).
  void LoadPreprocessinglist(const QString& name);
  void RestoreDropPanelWidths();
  // Enables the items by the project's state (each time the menu opens).
  void FileMenuAboutToShow();

  // The main popup, opened by the menu button Image1 in the menu bar's corner.
  void buildMainPopup(QMenuBar* bar);
  void Image1Click();
  void MainPopupPopup();
  void Editdocument1Click();
  void Geocoding1Click();
  void ProjectProperties1Click();
  // Frequency bar buttons.
  void MappingBtnClick();
  void ExportToTableauBtnClick(bool powerBi);
  void ScriptBtnClick();
  // The frequency bar's window buttons are enabled when their window is there.
  void refreshWindowButtons();

  QMenu* FileMenu = nullptr;
  QAction* ImportSettings1 = nullptr;
  QAction* Programsettings1 = nullptr;
  QAction* FilterCases = nullptr;
  QAction* Editcasedescriptor1 = nullptr;
  QMenu* Reportdesk1 = nullptr;
  QAction* CurrentSessionMnu = nullptr;
  QAction* CloseBtn = nullptr;  // "Exit"

  QToolButton* Image1 = nullptr;
  QMenu* MainPopup = nullptr;
  QAction* Editdocument1 = nullptr;
  QAction* Geocoding1 = nullptr;
  QAction* Projectreportdata1 = nullptr;
  QAction* ProjectProperties1 = nullptr;
  QMenu* Mode1 = nullptr;
  QToolButton* MappingBtn2 = nullptr;
  QToolButton* ExportToTableauBtn = nullptr;
  QToolButton* ExportToPowerBI = nullptr;
  QToolButton* ScriptBtn = nullptr;

 private:
  TForm1* window_;
  TPreprocessingButtons* routineButtons_ = nullptr;
};

}  // namespace vx
