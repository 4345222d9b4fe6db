#pragma once
// TForm1, the program's main window: the pager whose pages host the analysis
// windows, the Text Processing controls bound to the text-processing
// settings, the side panels and the status bar. Its life (creation, first
// activation, close, release) runs the steps of MainLifecycle.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <vector>

#include "shell/MainPages.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTreeView;

namespace vx {

class TFrequencyPage;
class TMainCommands;
class TWordGrid;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the window and runs its creation handler.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // --- Life ----------------------------------------------------------------
  void FormCreate();
  // Every activation; the first one completes the start-up.
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  // Ends the program at once, without the close question.
  void Quit1Click();
  // A later copy of the program handed over its command line.
  void ArgumentsHandedOver(const QStringList& arguments);

  // --- Pages and modes -------------------------------------------------------
  void SetExplorerMode(bool value);
  void RefreshTabs();
  void DatatabOnly();
  void UpdateMainCaption();
  int activePage() const;
  // False when the page change was refused.
  bool setActivePage(int page);
  bool isPageVisible(int page) const;
  void setPageVisible(int page, bool visible);
  // The widget an analysis window docks into (its layout takes the window).
  QWidget* page(int page) const;
  // A Text Processing control by its name (nullptr when absent).
  template <class T>
  T* control(const QString& name) const {
    return findChild<T*>(name);
  }
  // Re-reads every Text Processing control from the settings object.
  void RefreshOptionControls();

  // --- Panels ----------------------------------------------------------------
  void OpenLeftPanelBtnClick();
  void CloseRightPanelBtnClick();
  void OpenRightPanelBtnClick();
  void RightPanelResize();
  void NotebookChange(bool fromUser);
  int dropPanelWidth() const { return dropPanelWidth_; }

  // --- Keys ------------------------------------------------------------------
  // True when the key was the window's.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void FormKeyUp();

  // Components (form-file names).
  QTabWidget* MainNotebook = nullptr;
  QTabWidget* DictNotebook = nullptr;
  QTabWidget* Notebook = nullptr;  // Frequencies: Included / Leftover words
  QWidget* PageIncluded = nullptr;
  QWidget* PageLeftover = nullptr;
  TWordGrid* WordGrid = nullptr;
  TFrequencyPage* FrequencyBar = nullptr;
  QTabWidget* FNotebook = nullptr;  // Extraction
  QWidget* RightPanel = nullptr;
  QTabWidget* RightNotebook = nullptr;
  QWidget* PageComparisons = nullptr;
  QWidget* PageSuggestions = nullptr;
  QWidget* DropPanel = nullptr;
  QPushButton* OpenLeftPanelBtn = nullptr;
  QPushButton* CloseRightPanelBtn = nullptr;
  QPushButton* OpenRightPanelBtn = nullptr;
  QSplitter* FrequencySplitter = nullptr;
  QPushButton* ExpertBtn = nullptr;
  QWidget* MatchWordsPanel = nullptr;  // the stemming preview docks here
  QTreeView* ListBox = nullptr;        // category tree
  QListWidget* EListBox = nullptr;     // exclusion list
  QTableWidget* SubGrid = nullptr;     // substitutions
  QComboBox* CategorizationList = nullptr;
  QComboBox* StemmingLanguage = nullptr;
  QListWidget* DictionaryList = nullptr;
  QCheckBox* CanSelect = nullptr;
  QCheckBox* ForceInclude = nullptr;
  QSpinBox* MinStat = nullptr;
  QComboBox* AsShown = nullptr;
  QLabel* AsShownL = nullptr;
  QAction* Explorer1 = nullptr;
  QAction* Expert1 = nullptr;
  QMenu* LanguageMnu = nullptr;
  QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
  QProgressBar* Gauge1 = nullptr;
  QPushButton* StopButton = nullptr;
  TMainCommands* commands = nullptr;  // the File menu and the window's services

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectServices();
  void disconnectServices();
  void buildMenus();
  void buildPages();
  void buildFrequencyPage(QWidget* page);
  void buildExtractionPage(QWidget* page);
  void buildStatusBar();
  void buildTextProcessingPage(QWidget* page);
  void firstActivation();
  void everyActivation();
  void applyPageColours();
  void restoreGeometry();
  void placeMainWindowOnMonitor();
  void MainNotebookChange(int previous);
  void placeExpertButton();
  void dockWindows();
  void showPage(int page);
  void applyTabs(const PageVisibility& tabs);
  void syncPage();

  QCheckBox* boundCheck(QWidget* parent, const QString& name, const QString& caption, bool* value);
  QSpinBox* boundSpin(QWidget* parent, const QString& name, int minimum, int maximum, int* value,
                      int step = 1);
  void optionChanged(const QString& name);

  std::vector<std::function<void()>> refreshers_;
  std::vector<QWidget*> pages_;
  int currentPage_ = 0;
  bool switchingPage_ = false;
  int dropPanelWidth_ = 200;
  int rightPanelKeptWidth_ = 0;
  bool startScreenQueued_ = false;
  bool firstShowQueued_ = false;
};

// The main window while it exists.
TForm1* Form1();

}  // namespace vx
