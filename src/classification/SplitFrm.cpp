/*
 * Lets the user pick the separate test database for "External data" validation. The "..." button
 * calls ChooseFile for a path, and LoadFile prepares a table from it in the temporary work folder.
 * LoadFile then fills the text and class lists with that table's fields and preselects DefaultText
 * and DefaultClass when they are listed. CheckButtons enables OK only when a table is loaded and
 * both lists have a selection. data() returns the table path and the two chosen field names.
 */
#include "classification/SplitFrm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

TSplitDlg::TSplitDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SplitDlg"));
  setWindowTitle(tr("Test database"));
  setSizeGripEnabled(true);
  auto* form = new QFormLayout(this);
  auto* fileRow = new QHBoxLayout;
  Filename = new QLabel(this);
  Filename->setObjectName(QStringLiteral("Filename"));
  OpenInclusionL = new QPushButton(QStringLiteral("..."), this);
  OpenInclusionL->setObjectName(QStringLiteral("OpenInclusionL"));
  fileRow->addWidget(Filename, 1);
  fileRow->addWidget(OpenInclusionL);
  form->addRow(tr("Date file:"), fileRow);
  TextList = new QComboBox(this);
  TextList->setObjectName(QStringLiteral("TextList"));
  ClassList = new QComboBox(this);
  ClassList->setObjectName(QStringLiteral("ClassList"));
  form->addRow(tr("Text:"), TextList);
  form->addRow(tr("Class:"), ClassList);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  auto* cancel = new QPushButton(tr("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(cancel);
  form->addRow(buttons);
  // ChooseFile can be replaced; the default opens a file dialog starting in ProjectFolder.
  ChooseFile = [this] {
    return interaction().chooseOpenFile(
        tr("Test database"), ProjectFolder,
        QStringLiteral("Haldemir or Kolpand data file (*.tpj *.tprj);;Kolpand 1.0 to 2.5 file "
                       "(*.dbf)"));
  };
  connect(OpenInclusionL, &QPushButton::clicked, this, [this] { OpenInclusionLClick(); });
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(TextList, &QComboBox::currentIndexChanged, this, [this] { CheckButtons(); });
  connect(ClassList, &QComboBox::currentIndexChanged, this, [this] { CheckButtons(); });
  CheckButtons();
}

bool TSplitDlg::OpenInclusionLClick() {
  // An unset ChooseFile or a cancelled dialog gives an empty path, which returns false and changes
  // nothing.
  const QString chosen = ChooseFile ? ChooseFile() : QString();
  if (chosen.isEmpty()) return false;
  return LoadFile(chosen);
}

bool TSplitDlg::LoadFile(const QString& chosen) {
  try {
    // Both calls finish before any member or widget changes, so a file that throws leaves the
    // previous table and lists as they were.
    const QString table = PrepareTestDatabase(chosen, programFolders().WorkHLDTempFolder);
    const TestTableFields fields = ListTestTableFields(table);
    TablePath = table;
    Filename->setText(chosen);
    TextList->clear();
    TextList->addItems(fields.Text);
    ClassList->clear();
    ClassList->addItems(fields.Class);
    // A default is chosen only when it is listed; otherwise filling an empty combo box leaves its
    // first item current.
    if (fields.Text.contains(DefaultText)) TextList->setCurrentText(DefaultText);
    if (fields.Class.contains(DefaultClass)) ClassList->setCurrentText(DefaultClass);
  } catch (const std::exception& e) {
    // The error is shown to the user and false is returned; the button state is rechecked because
    // the lists may be unchanged or empty.
    ShowErrorMessage(QString::fromUtf8(e.what()));
    CheckButtons();
    return false;
  }
  CheckButtons();
  return true;
}

void TSplitDlg::CheckButtons() {
  // currentIndex is -1 while a list is empty, which keeps OK disabled.
  OkBtn->setEnabled(!TablePath.isEmpty() && TextList->currentIndex() >= 0 &&
                    ClassList->currentIndex() >= 0);
}

ExternalTestData TSplitDlg::data() const {
  return {TablePath, TextList->currentText(), ClassList->currentText()};
}

}  // namespace vx
