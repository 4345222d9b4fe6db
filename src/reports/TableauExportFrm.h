#pragma once
// "Export to Tableau" / "Export to Power BI": item statistics of the last run per case, with
// chosen variables, as a Tableau or Power BI data source, saved or opened at once.
#include <QDialog>

#include "reports/TableauExport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vx {

// The project's variables as the dialog offers them.
struct TableauVariableSource {
  QStringList variables;  // neither documents nor pictures, nor "R3C_N0"
  QStringList checked;    // the case-descriptor variables
  CaseVariableText text;
};

class TTableauExportDlg : public QDialog {
  Q_OBJECT
 public:
  TTableauExportDlg(const AnalysisRun& run, EngineQueries& engine, TableauVariableSource source,
                    QWidget* parent = nullptr);

  QComboBox* TypeOfData = nullptr;
  QToolButton* AddVarList = nullptr;
  QCheckBox* isMultinomial = nullptr;
  QLabel* NbVarLabel = nullptr;
  QSpinBox* NbVar = nullptr;
  QLabel* PrefixLabel = nullptr;
  QLineEdit* Prefix = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* RunBtn = nullptr;

  void ResetVar();
  void RefreshButtons();
  // Save (false) or Run (true).
  void SaveBtnClick(bool run);
  QStringList CheckedVariables() const;
  TableauExportOptions Choices() const;

 private:
  void updateVarText();

  const AnalysisRun& run_;
  EngineQueries& engine_;
  TableauVariableSource source_;
  QMenu* varMenu_ = nullptr;
};

}  // namespace vx
