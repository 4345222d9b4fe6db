/*
 * Builds and runs the "Variable Selection" dialog, whose three combo boxes choose where a file
 * name, a file location and a document are stored. Execute fills the lists, shows the dialog
 * modally and, on OK, copies the chosen names into the DocumentTargets it is given. The file name
 * and location lists share one list of names, and choosing the same name in both is refused as the
 * user picks it.
 */
#include "import/SelectVarFrm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "import/DocumentProjects.h"
#include "services/Messages.h"

namespace vx {

// The location row starts disabled, and Execute enables it before showing the dialog.
TSelectVarDlg::TSelectVarDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SelectVarDlg");
  setWindowTitle(tr("Variable Selection"));
  VarList1 = new QComboBox(this);
  VarList1->setObjectName("VarList1");
  VarList4 = new QComboBox(this);
  VarList4->setObjectName("VarList4");
  VarList2 = new QComboBox(this);
  VarList2->setObjectName("VarList2");
  LocationLabel = new QLabel(tr("Store file location in:"), this);
  auto* form = new QFormLayout;
  form->addRow(tr("Store file name in:"), VarList1);
  form->addRow(LocationLabel, VarList4);
  form->addRow(tr("Store document in:"), VarList2);
  LocationLabel->setEnabled(false);
  VarList4->setEnabled(false);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Both name lists report to the same check, passing the box that changed, so a clash is caught
  // whichever side is picked last; activated fires only on the user's choice, so the preselection
  // in FillVarLists raises no message.
  connect(VarList1, &QComboBox::activated, this, [this] { VarList4Change(VarList1); });
  connect(VarList4, &QComboBox::activated, this, [this] { VarList4Change(VarList4); });
}

void TSelectVarDlg::FillVarLists() {
  const QStringList names = FileNameVariableChoices();
  for (QComboBox* list : {VarList1, VarList4}) {
    list->clear();
    list->addItem(tr("<none>"));
    list->addItems(names);
  }
  // Selects the first wanted name found, compared without case (MatchFixedString), or else the
  // fallback; -1 leaves the box with no selection.
  const auto pick = [](QComboBox* list, std::initializer_list<const char*> wanted, int fallback) {
    for (const char* w : wanted) {
      const int i = list->findText(QLatin1String(w), Qt::MatchFixedString);
      if (i >= 0) return list->setCurrentIndex(i);
    }
    list->setCurrentIndex(fallback);
  };
  pick(VarList1, {"FILE", "FILENO"}, 0);
  // With FOLDER absent and LOCATION present, LOCATION is selected; with neither, nothing is.
  pick(VarList4, {"FOLDER", "LOCATION"}, -1);
  VarList2->clear();
  VarList2->addItems(DocumentVariableChoices());
  // With no document variable the list stays empty and disabled, and Execute then stores an empty
  // document variable name.
  VarList2->setEnabled(VarList2->count() > 0);
  if (VarList2->count() > 0) VarList2->setCurrentIndex(0);
}

void TSelectVarDlg::VarList4Change(QComboBox* changed) {
  QComboBox* other = changed == VarList1 ? VarList4 : VarList1;
  if (changed->currentIndex() > 0 && changed->currentText() == other->currentText()) {
    ShowMessageText(tr("Locations and file names cannot be stored in the same variable!"));
    // The location box is reset whichever box changed, so the file name choice is kept.
    VarList4->setCurrentIndex(0);
  }
}

bool TSelectVarDlg::Execute(DocumentTargets& targets) {
  FillVarLists();
  LocationLabel->setEnabled(true);
  VarList4->setEnabled(true);
  if (exec() != QDialog::Accepted) return false;
  // Index 0 and -1 both yield an empty name.
  targets.fileNameVariable = VarList1->currentIndex() > 0 ? VarList1->currentText() : QString();
  targets.locationVariable = VarList4->currentIndex() > 0 ? VarList4->currentText() : QString();
  targets.documentVariable = VarList2->currentText();
  return true;
}

}  // namespace vx
