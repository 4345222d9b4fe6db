#pragma once
// "Import Dictionary": the columns of a table that hold the category levels, the entries and
// their weights; OK writes "Temp.cat" in the work folder for the main window's merge. The same
// unit writes the category tree out as ".cat", CSV, TAB or XML.
#include <QDialog>
#include <functional>

#include "dictionaries/DictTables.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vx {

class CategoryTree;

class TImportDictDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TImportDictDlg(QWidget* parent = nullptr);

  QComboBox* CatList = nullptr;
  QComboBox* SubCatList = nullptr;
  QComboBox* Sub3CatList = nullptr;
  QComboBox* Sub4CatList = nullptr;
  QComboBox* ItemList = nullptr;
  QComboBox* WeightList = nullptr;
  QCheckBox* isSparse = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Reads the table and lets the user choose its columns. Returns the dictionary file written
  // in `workFolder`, or empty when nothing was written (cancelled or failed; message shown).
  QString ImportFromFile(const QString& fileName, const QString& workFolder);
  // The list of a role (ImportRole).
  QComboBox* list(int role) const { return lists_[role]; }
  void SelectionChange(QComboBox* changed);
  void RefreshButtons();
  void OkBtnClick();

 private:
  QComboBox* lists_[RoleCount] = {};
  QLabel* labels_[RoleCount] = {};
  TableRows grid_;
  QString workFolder_;
  QString written_;
  bool suspended_ = false;
};

// The file types offered by the export; XLSX only once a spreadsheet writer is given.
struct DictExportHooks {
  std::function<void(const TableRows& rows, const QString& fileName)> writeSpreadsheet;
  std::function<void(const QString& fileName)> openFile;  // the system's program for the file
};
DictExportHooks& dictExportHooks();
QString DictExportFilter();
// Asks for a file and writes the tree; false when cancelled or failed (message shown).
bool ExportDict(const CategoryTree& tree, const QString& startFolder);

}  // namespace vx
