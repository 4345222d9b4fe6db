#pragma once
// The tool bar of the Frequencies page (Recompute, processing information,
// print, save, guidelines, word sort, the word-grid menu button) and the
// wiring of the page: the run's display step, the grid's hooks, and the
// reactions of the Text Processing controls to option changes.
//
// The main window builds it over its word grid:
//   WordGrid = new TWordGrid(PageIncluded);
//   FrequencyBar = new TFrequencyPage(WordGrid, page);
//   FrequencyBar->install(this, Notebook, [this] { return activePage(); });
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vx {

class TFindDialog;
class TWordGrid;

// FindDialog1Find: a search of the find window goes, by its tag, to the grid,
// tree or list it was opened for (found among the program's windows by name);
// the next match after the current entry becomes current and alone selected,
// or "Not found!" is said.
void FindDialog1Find(const TFindDialog* dialog);

class TFrequencyPage : public QWidget {
  Q_OBJECT
 public:
  TFrequencyPage(TWordGrid* grid, QWidget* parent = nullptr);

  // Hooks of the run, the grid and the options; hooks the main window has set
  // already are kept.
  void install(QWidget* mainWindow, QTabWidget* notebook, std::function<int()> activePage);

  TWordGrid* grid() const { return grid_; }

  QToolButton* Recount = nullptr;       // "Recompute statistics"
  QToolButton* InfoBtn = nullptr;       // "Get detailed information about processing"
  QToolButton* PrintWordBtn = nullptr;  // "Print word count table"
  QToolButton* SaveWordBtn = nullptr;   // "Save word count table to disk"
  QToolButton* FGrid = nullptr;         // "Guidelines"
  QComboBox* SortWordList = nullptr;
  QPushButton* Button2 = nullptr;       // opens the word-grid menu
  QToolButton* SaveNormsBtn = nullptr;  // "Norm creation or comparison"
  QToolButton* AutocodeBtn = nullptr;   // "Apply Haldemir codes to text segments ..."
  QMenu* NormPopupMenu = nullptr;
  QAction* SaveNorms = nullptr;
  QAction* SaveFrequencies = nullptr;
  QAction* CompareNorm = nullptr;
  QAction* CompareFrequencies = nullptr;
  QAction* N5 = nullptr;
  QAction* Removenorms = nullptr;

  void RecountClick();
  void InfoBtnClick();
  // Print with the title "<list> words sorted by <order>"; `printer` for tests.
  bool PrintWordBtnClick(QPrinter* printer = nullptr);
  void SaveWordBtnClick();
  // Appends the grid to the project's report as the page "Frequency table".
  void Keep1Click();
  void FGridClick();
  void SortWordListChange(int index);
  void Button2Click();
  // Norms and frequency lists.
  void NormPopupMenuPopup();
  void SaveNormClick();
  void SaveFrequenciesClick();
  void CompareNormClick();
  void CompareFrequenciesClick();
  void RemovenormsClick();
  // The four comparison sort choices follow the grid's comparison columns.
  void SyncNormSortChoices();
  // SaveWordBtn, PrintWordBtn and Keep1 follow whether the grid has rows.
  void CheckIfButtonsAvailable();
  // The sort choices' captions follow the shown list (Keyword / Word).
  void UpdateSortListCaptions();
  // The grid's font: grey while a run is under way, black after it.
  void markStale(bool stale);
  // After every display: column sizes, column 0 at most half the grid, focus.
  void resultsShown();

 private:
  QWidget* mainWindow_ = nullptr;
  QTabWidget* notebook_ = nullptr;
  TWordGrid* grid_;
  std::function<int()> activePage_;
  QMetaObject::Connection findConnection_;
};

}  // namespace vx
