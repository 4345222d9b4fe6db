#pragma once
// TTopWordsDlg ("Deviation Table"): per column of the crosstab, the items
// significantly over- ("More") or under-represented ("Less"), from the
// crosstab's adjusted residuals (Deviation.h). Created, run and freed by the
// crosstab window's "Deviation Table" button.
#include <QColor>
#include <QDialog>

#include "crosstab/Deviation.h"

class QAction;
class QComboBox;
class QMenu;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace vx {

class TCrosstabDlg;

// Colours of the table (also printed).
inline const QColor kDeviationMoreColor(0x00, 0x8A, 0x00);
inline const QColor kDeviationLessColor(0xBF, 0x00, 0x00);
inline const QColor kDeviationMoreHighlight(0xCE, 0xFF, 0xCE);
inline const QColor kDeviationLessHighlight(0xFF, 0xCC, 0xCC);
inline const QString kNoDeviationItem = QStringLiteral("ABCXYZ");

class TTopWordsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TTopWordsDlg(TCrosstabDlg* crosstab);
  ~TTopWordsDlg() override;

  // Computes the lists and shows the dialog modally.
  void Execute();
  // The lists from the crosstab window's current choices.
  void Compute();
  void DisplayWordGrid();
  // Cell selection: its text becomes the selected item (highlighted everywhere).
  void SelectCell(int row, int column);
  // A click outside any cell: no item selected.
  void ClearItemSelection();
  void PopupMenu2Popup();
  void SearchClick();
  void KwicClick();
  void ChartClick();
  void RemoveClick();
  void ToCategorizationClick();
  void ToExclusionClick();
  // 0 tab-delimited, 1 HTML, 2 bitmap.
  void CopyTable(int kind);
  void SaveClick();
  void PrintClick();
  void Keep2Click();
  void SwitchClick();
  void TopPanelDblClick();

  DeviationLists lists;
  DeviationGrid layout;
  DeviationSettings settings;
  QString selectedItem = kNoDeviationItem;

  QWidget* TopPanel = nullptr;
  QComboBox* DisplayWhat = nullptr;
  QSpinBox* NbWords = nullptr;
  QToolButton* Switch = nullptr;
  QToolButton* isColorBtn = nullptr;
  QToolButton* FontBtn = nullptr;
  QToolButton* SearchBtn = nullptr;
  QToolButton* ChartBtn = nullptr;
  QToolButton* CopyChart = nullptr;
  QToolButton* SaveBtn = nullptr;
  QToolButton* PrintBtn = nullptr;
  QToolButton* Keep2 = nullptr;
  QTableWidget* WordGrid = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QAction* Search1 = nullptr;
  QAction* Kwic1 = nullptr;
  QAction* Chart1 = nullptr;
  QAction* Remove1 = nullptr;
  QAction* ToCategorization1 = nullptr;
  QAction* ToExclusion1 = nullptr;
  QAction* CopyTab1 = nullptr;
  QAction* CopyHtml1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The item and heading of the focused data cell; empty when none.
  QString focusedItem() const;
  QString focusedHeading() const;
  void removeItem(const QString& item);
  void resetNbWordsMaximum();
  void refreshButtons();

  TCrosstabDlg* crosstab_;
  bool creating_ = true;
};

}  // namespace vx
