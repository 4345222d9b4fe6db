/*
 * Asks for the name of the variable that is to hold extracted documents. The name is cleaned as it
 * is typed; on OK it is normalised and checked against the existing fields. An existing blob field
 * may be overwritten after a yes/no question, and any other existing field is refused. Only on
 * acceptance is the name stored for variableName().
 */
#include "data/NewDocVarFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "platform/Dbf.h"
#include "services/Messages.h"

namespace vx {

TNewDocVarDlg::TNewDocVarDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NewDocVarDlg"));
  setWindowTitle(tr("Extract Document"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Document variable:"), this));
  NewVarName = new QLineEdit(this);
  NewVarName->setObjectName(QStringLiteral("NewVarName"));
  // Field names here are at most ten characters.
  NewVarName->setMaxLength(10);
  // Only letters, digits and "_" can be typed.
  NewVarName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), NewVarName));
  layout->addWidget(NewVarName);
  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setEnabled(false);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  row->addStretch(1);
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  layout->addLayout(row);
  connect(NewVarName, &QLineEdit::textChanged, this, &TNewDocVarDlg::NewVarNameChange);
  connect(OKBtn, &QPushButton::clicked, this, &TNewDocVarDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewDocVarDlg::NewVarNameChange() {
  // The cleaned text is written back with the line edit's signals blocked, so setText does not
  // re-enter this slot; OK is enabled only while the cleaned name is non-empty.
  const QString cleaned = CleanDocumentVariableName(NewVarName->text());
  if (cleaned != NewVarName->text()) {
    const QSignalBlocker block(NewVarName);
    NewVarName->setText(cleaned);
  }
  OKBtn->setEnabled(!cleaned.isEmpty());
}

void TNewDocVarDlg::OKBtnClick() {
  QString name = NewVarName->text();
  // The name is used as it was checked.
  if (!NormalizeFieldName(name)) {
    ShowMessageText(QStringLiteral("Invalid variable name"));
    NewVarName->setFocus();
    return;
  }
  TDM& dm = DM();
  // Three outcomes: a new name is accepted, an existing blob field needs confirmation, and an
  // existing field of any other type is refused.
  if (dm.FieldExists(name)) {
    if (dm.GetFieldType(name) == ftBlob) {
      if (!AskYesNo(QStringLiteral("Do you want to overwrite ") + name)) {
        NewVarName->setFocus();
        return;
      }
    } else {
      ShowMessageText(QStringLiteral("Cannot store documents in variable %1").arg(name));
      NewVarName->setFocus();
      return;
    }
  }
  // name_ is set only on the path that accepts the dialog.
  name_ = name;
  accept();
}

}  // namespace vx
