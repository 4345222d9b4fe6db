#pragma once
// "Select elements to import": the concepts and labels of a SKOS taxonomy as
// a tree with check boxes; OK writes the checked part as "temp.cat" in the
// work folder for the model bar's import to merge.
#include <QDialog>
#include <functional>
#include <vector>

#include "dictionaries/SkosUnit.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// Runs the import's modal dialogs (tests answer them instead).
std::function<int(QDialog&)>& skosDialogRunner();

class TSKOSTreeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSKOSTreeDlg(QWidget* parent = nullptr);

  void Fill(const std::vector<SkosTreeLine>& lines);
  int Execute(TSkos* skos);
  void ShowDescription();
  void FilterLanguageClick();
  void OKBtnClick();
  void setAllChecked(bool checked);
  // The exchange file OK writes.
  static QString ExchangeFile();

  QTreeWidget* ATree;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QLabel* Label1;
  QToolButton* MenuBtn;
  QMenu* PopupMenu1;
  QAction* Filterlanguage1;
  QAction* Selectall1;
  QAction* Deselectall1;
  QAction* Fullexpand1;
  QAction* Fullcollapse1;

 private:
  std::vector<SkosRow> rows(std::vector<QTreeWidgetItem*>* items = nullptr) const;
  void ATreeItemChecked(QTreeWidgetItem* item);
  void ATreeItemPicDraw(QTreeWidgetItem* item);
  TSkos* skos_ = nullptr;
  bool propagating_ = false;
};

// Reads the file, shows the concept tree and runs it; true when OK wrote the
// exchange file. Read errors propagate before the dialog is shown.
bool ImportTaxonomy(const QString& fileName, QWidget* parent);

// Connects the model bar's import of ".rdf" and ".ttl" files.
void WireSkosImport();

}  // namespace vx
