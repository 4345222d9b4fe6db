#pragma once
// "Automatic Replacements" (TReplacementDlg): the rows of "Autocorrect.usr",
// edited, imported, exported, saved, or turned into substitutions.
#include <QDialog>
#include <functional>
#include <vector>

#include "dictionaries/UnknownWords.h"

class QPushButton;
class QTableWidget;

namespace vx {

// What the dialog needs of the program; set by the main window's wiring.
struct ReplacementHost {
  // The "Substitution" dialog with the pair filled in; false when cancelled.
  std::function<bool(QString& from, QString& to)> askPair;
  // Into the model's substitutions (journaled); true when the list changed.
  std::function<bool(const QString& from, const QString& to)> addSubstitution;
  std::function<bool()> mayModifyModel;
};
ReplacementHost& replacementHost();

class TReplacementDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TReplacementDlg(QWidget* parent = nullptr);

  // Reloads "Autocorrect.usr" into the grid; each opening starts here.
  void FormActivate();
  void RefreshButtons();
  void AddBtnClick();
  void EditBtnClick();
  void DeleteBtnClick();
  void ImportBtnClick();
  void ExportBtnClick();
  void SubstitutionBtnClick();
  void SaveBtnClick();
  void CloseBtnClick();

  std::vector<ReplacementRow> Rows() const;
  bool Modified() const { return modified_; }

  QTableWidget* RGrid = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* EditBtn = nullptr;
  QPushButton* DeleteBtn = nullptr;
  QPushButton* ImportBtn = nullptr;
  QPushButton* ExportBtn = nullptr;
  QPushButton* SubstitutionBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 private:
  void setRows(const std::vector<ReplacementRow>& rows);
  void appendRow(const QString& form, const QString& replacement);
  int rowOf(const QString& form) const;  // exact comparison, -1
  std::vector<int> selectedRows() const;
  void changed();
  bool modified_ = false;
};

}  // namespace vx
