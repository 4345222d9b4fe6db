#pragma once
// "Keyword-in-Context": every occurrence of an item of the last analysis, or of
// the user's own words, one row per hit with its contexts; docked in the main
// window's Keyword-In-Context page or floating.
//
// Other windows show an item in context through GetKwicClick:
//   dlg->KWICList->setCurrentIndex(0);          // 0 Included, 1 Leftover, 2 User defined
//   dlg->Detach();
//   dlg->move(callerPos + QPoint(20, 20));       // optional
//   dlg->KWICWord->setCurrentIndex(dlg->KWICWord->findText(word));  // lists 0 and 1
//   dlg->KwicUserWord->setText("red car;blue*");                    // list 2
//   KwicHighlightList() = "...";                 // optional
//   dlg->quiet = true;                           // optional: no "No hit"
//   dlg->GetKwicClick();
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "kwic/DocumentViewer.h"
#include "kwic/KwicModel.h"
#include "kwic/KwicReport.h"
#include "kwic/KwicSearch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QBoxLayout;
class QTableView;
class QTreeWidget;

namespace vx {

class KeywordMemo;

// What the window needs of the main window; the main window fills it in.
struct KwicHost {
  std::function<QWidget*()> dockPage;  // the Keyword-In-Context page
  std::function<void(bool)> setPageTabVisible;
  std::function<bool()> pageIsActive;
  std::function<void()> showFrequencyPage;
  std::function<bool()> topicsPageShown;
  std::function<bool()> paragraphMarks;  // program setting "Show paragraph marks as ¶"
  std::function<bool()> flatGrid;        // program setting "Flat tables"
  // The program's grid output; a command whose service is missing stays hidden.
  std::function<void(QTableView* grid, int kind)> copyGrid;  // 0 text, 1 HTML, 2 bitmap
  std::function<void(QTableView* grid, const QString& title)> saveGrid;
  std::function<void(QTableView* grid, const QString& title)> printGrid;
  // Words from a text pane into the dictionaries; unset: the command is disabled. The
  // enabling tests hold the list locks and the user's right to edit dictionaries.
  std::function<bool()> mayAddToCategories;
  std::function<void(const QString& word)> addToCategories;
  std::function<bool()> mayAddToExclusion;
  std::function<void(const QString& word)> addToExclusion;
  // The window on a user-defined word, floating with its corner at the given point.
  std::function<void(const QString& word, QPoint topLeft)> showWordInContext;
  // The "Report" dialog filled with the pieces, shown modally; unset: no report button.
  std::function<void(const std::vector<KwicReportPiece>& pieces)> showReport;
  // The retrieval report's "Report Options", and their dialog ("Setup...").
  std::function<SegmentReportOptions()> segmentReportOptions;
  std::function<void()> showReportOptions;
  // The categorization model may be edited: the user's right and the model's locks.
  std::function<bool()> mayEditModel;
  // The main window's category tree commands on the listed entries (model item ids);
  // removal answers false when none of them could be selected. Unset: the item is hidden.
  std::function<bool(const std::vector<std::uint64_t>& ids)> removeModelEntries;
  std::function<void(const std::vector<std::uint64_t>& ids)> editModelEntries;
};
KwicHost& kwicHost();

class TKwicDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TKwicDlg(QWidget* parent = nullptr);
  ~TKwicDlg() override;

  // --- Components ---
  QWidget* KwicBar = nullptr;
  QComboBox* KWICList = nullptr;
  QLabel* Label12 = nullptr;
  QComboBox* KWICWord = nullptr;
  QLineEdit* KwicUserWord = nullptr;
  QComboBox* KWICSort = nullptr;
  QComboBox* ContextDelimitor = nullptr;
  QPushButton* GetKwic = nullptr;
  QPushButton* HilightBtn = nullptr;
  QPushButton* FilterKwicBtn = nullptr;
  QPushButton* CopyBtn = nullptr;
  QPushButton* WordCloudBtn = nullptr;  // opens WordCloudPopup
  QPushButton* SaveKWICBtn = nullptr;
  QPushButton* PrintKwicBtn = nullptr;
  QPushButton* ReportBTN = nullptr;
  QPushButton* Keep1 = nullptr;
  QPushButton* AttachBtn = nullptr;
  QPushButton* DetachBtn = nullptr;
  QSplitter* Splitter = nullptr;
  QTableView* KwicGrid = nullptr;
  KeywordMemo* KwicMemo = nullptr;
  QMenu* CopyPopup = nullptr;
  QMenu* WordCloudPopup = nullptr;  // words before and/or after the keywords
  QMenu* KwicMemoPopup = nullptr;
  // Grid popup: "View/Edit" ("Document", then one item per independent variable), "Remove"
  // and "Edit" of the model entries behind the row's keyword.
  QMenu* KwicGridPopup = nullptr;
  QMenu* ViewEdit1 = nullptr;
  QAction* RemoveMnu = nullptr;
  QAction* EditMnu = nullptr;

  KwicTableModel* model() const { return model_; }
  KwicRowFilter* rows() const { return rows_; }
  KwicTable& table() const { return model_->table(); }

  // Set by a caller that wants no "No hit" message; cleared after each search.
  bool quiet = false;
  bool docked() const { return docked_; }
  bool searching() const { return searching_; }

  // --- Operations ---
  void GetKwicClick();
  void KWICListChange();
  void KWICWordChange();
  void KWICSortChange();
  void ContextDelimitorChange();
  void AdjustKwicGridAndList();
  // No rows, no document in the pane and no outline (the analysis pages were hidden).
  void ClearResults();
  void SortKwicTable();
  void FilterKwicBtnClick();
  void ApplyTheCurrentFilter();
  // fromButton: the button itself was pressed (the list is offered for editing).
  void HilightBtnClick(bool fromButton);
  void Attach();
  void Detach();
  void CheckIfButtonsAvailable();
  void KwicGridResize();
  // "Create keywords out of context report ": every row as a block of the report dialog.
  void ReportBTNClick();
  // The selected row's document in the pane, its own occurrence of the keyword selected.
  void KwicGridSelectCell(int viewRow);
  // The document viewer on the case of a row, its keyword selected (double-click on a row).
  void EditRowDocument(int viewRow);
  // What the viewer is handed for a row; false when the grid holds no results.
  bool RowDocumentRequest(int viewRow, DocumentViewerRequest& request) const;
  // The outline beside the grid, rebuilt after every sort; a node shows only its rows.
  void ShowOutline();
  void ETreeAfterSelectionChange();
  // Fills the grid popup for the current row (captions, enabled states).
  void KwicGridPopupPopup();
  // The variable's cell of the current row edited; the new value goes to every row of its
  // case.
  void EditValue(const QString& variable);
  void RemoveMnuClick();
  void EditMnuClick();
  // Ctrl+Alt+P in the tree: each node selection shows the values' shares in the caption.
  bool captionSummary = false;
  // "+ 1" ... "+ 10" add their tag to the minimum count; tag 0 is "Reset to 1".
  void AdjustETreeMin(int tag);
  void Setasdefault1Click();
  // Tree sorts: 0 "Word", 1 "Frequency".
  void SortETree(int by);
  // "Select a target value to predict": the outline gains the share of each node's rows
  // with that value, corrected for its base rate.
  void TargetBtnClick();
  QPushButton* TargetBtn = nullptr;
  QTreeWidget* ETree = nullptr;
  QMenu* ETreePopup = nullptr;
  int minimumCount() const { return minimum_; }
  // The context options of the next search from the window and the settings.
  KwicContextOptions contextOptions() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildBar();
  void sizeColumns();
  void setBarEnabled(bool on);

  KwicTableModel* model_ = nullptr;
  KwicRowFilter* rows_ = nullptr;
  bool docked_ = false;
  bool searching_ = false;
  bool adjusting_ = false;
  QRect floatingGeometry_;
  void buildOutline(QBoxLayout* layout);
  void applyMinimum();
  int minimum_ = 1;
  int defaultMinimum_ = 1;
  bool selectingNode_ = false;
  void clearTarget();
  void showCaptionSummary();
  QString baseCaption_;
  std::vector<std::uint64_t> entryIds_;  // the entries behind the popup's row
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vx
