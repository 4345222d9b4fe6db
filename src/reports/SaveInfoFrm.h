#pragma once
// "Export to data file": the statistics of the last frequency run as case variables, added to
// the open data file or written into a new one.
#include <QDialog>
#include <functional>

#include "reports/ItemStatistics.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vx {
struct GridTable;

class TSaveInfoFrm : public QDialog {
  Q_OBJECT
 public:
  TSaveInfoFrm(const AnalysisRun& run, EngineQueries& engine, QWidget* parent = nullptr);

  QRadioButton* AppendTo = nullptr;
  QRadioButton* CreateNew = nullptr;
  QComboBox* TypeOfData = nullptr;
  QRadioButton* UseWord = nullptr;
  QRadioButton* UsePrefix = nullptr;
  QLineEdit* VarPrefix = nullptr;
  QCheckBox* isEmpty = nullptr;
  QLabel* CriteriaLabel = nullptr;
  QComboBox* RoundingMethod = nullptr;
  QGroupBox* OccurrenceGroup = nullptr;
  QRadioButton* Occ1 = nullptr;
  QRadioButton* Occ2 = nullptr;
  QRadioButton* Occ3 = nullptr;
  QRadioButton* OCC4 = nullptr;
  QLabel* NbVarLabel = nullptr;
  QSpinBox* NbVar = nullptr;
  QCheckBox* OrderByFreq = nullptr;
  QCheckBox* IncludeFreq = nullptr;
  QLabel* AddVarLabel = nullptr;
  QListWidget* AddVarList = nullptr;  // "Add variables:" (new file only)
  QCheckBox* SaveTotal = nullptr;
  QPushButton* PreviewBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QTableWidget* Preview = nullptr;

  // The choices of the controls (OKBtnClick).
  ItemStatisticsOptions Choices() const;
  bool appendChosen() const;
  // Enables the controls by the choices; rebuilds a shown preview.
  void RefreshButtons();
  // Shows the first 50 cases, or hides the preview.
  void PreviewBtnClick();
  // Fills "Add variables:" with `variables`, checking those checked before and `preferred`.
  void ResetVar(const QStringList& variables, const QStringList& preferred);
  // The checked variables of "Add variables:" in list order.
  QStringList AddedVariableNames() const;
  // "Append to current file" disabled (the program runs on another program's exchange file).
  void ForceNewFile();

 private:
  void fillPreview();
  void showPreview(const GridTable& table);
  const AnalysisRun& run_;
  EngineQueries& engine_;
};

// SaveFile: shows the dialog and adds the variables to the open data file or asks for a new
// file and writes it. `exec` runs the dialog (tests answer it); empty: modal.
void SaveItemStatistics(const AnalysisRun& run, EngineQueries& engine, QWidget* parent,
                        const std::function<int(TSaveInfoFrm&)>& exec = {});

}  // namespace vx
