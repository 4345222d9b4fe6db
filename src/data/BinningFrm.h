#pragma once
// "Binning": a numeric variable's values cut into bins by equal intervals or frequencies, the
// bins adjusted in a grid, and each case's bin number stored with the bins as labels.
#include <QDialog>
#include <QStringList>

#include "data/Binning.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vx {

class TBinningDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TBinningDlg(QWidget* parent = nullptr);
  // Reads the variable's values and fills the dialog; Execute then shows it modally.
  bool Prepare(const QString& variable);
  int Execute(const QString& variable);
  void RefreshButtons(bool recomputeCause);
  void btnGenerateClick();
  void FillControls();
  void RefreshWarning();
  void OKBtnClick();
  // A grid edit; false when it was refused (the cell got its former text back).
  bool CellEdited(int row, int column, const QString& text);

  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  QRadioButton *isEqualIntervals = nullptr, *isEqualFrequencies = nullptr;
  QSpinBox* seBins = nullptr;
  QLineEdit *edtStart = nullptr, *edtInc = nullptr;
  QRadioButton *rbIncludeBoundary = nullptr, *rbExcludeBoundary = nullptr;
  QPushButton* btnGenerate = nullptr;
  QTableWidget* BinGrid = nullptr;
  QLabel* lblWarning = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  TtwBinning binning;

 private:
  QString source_;
  QStringList caseTexts_;
  bool filling_ = false;
  bool recompute_ = false;
};

}  // namespace vx
