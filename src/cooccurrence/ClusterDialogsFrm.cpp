/*
 * Holds three small dialogs. The cluster export dialog shows how many clusters have at least a
 * chosen number of items. The case cluster dialog asks for a variable name. The item selection
 * dialog keeps its count and its per-target or across-targets choice in the settings.
 */
#include "cooccurrence/ClusterDialogsFrm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cooccurrence/DendrogramWindow.h"
#include "data/DataModule.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

// itemCluster_ and clusterCount_ are fixed for the dialog's lifetime. MinItemsChange recounts
// against them each time the spin box changes.
TSaveClusterDlg::TSaveClusterDlg(std::vector<int> itemCluster, int clusterCount, QWidget* parent)
    : QDialog(parent), itemCluster_(std::move(itemCluster)), clusterCount_(clusterCount) {
  setObjectName(QStringLiteral("SaveClusterDlg"));
  setWindowTitle(tr("Export Clusters to Dictionaries"));
  Label1 = new QLabel(tr("Clusters containing at least:"), this);
  MinItems = new QSpinBox(this);
  MinItems->setObjectName(QStringLiteral("MinItems"));
  MinItems->setRange(1, 9999);
  MinItems->setValue(2);
  Label2 = new QLabel(tr("items"), this);
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = new QPushButton(tr(" Cancel "), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(MinItems, 0, 1);
  grid->addWidget(Label2, 0, 2);
  grid->addWidget(Panel1, 1, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 2, 0, 1, 3);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(MinItems, &QSpinBox::valueChanged, this, [this] { MinItemsChange(); });
  // Running FormActivate once fills the panel and sets the OK button before the user changes
  // anything.
  FormActivate();
}

void TSaveClusterDlg::FormActivate() { MinItemsChange(); }

void TSaveClusterDlg::MinItemsChange() {
  // The count comes from ClustersWithAtLeast, and the panel reads, for example, "3 clusters out of
  // 10".
  const int count = ClustersWithAtLeast(itemCluster_, clusterCount_, MinItems->value());
  Panel1->setText(QString::number(count) + tr(" clusters out of ") +
                  QString::number(clusterCount_));
  // OK is disabled when no cluster reaches the minimum, so the dialog cannot be accepted with
  // nothing to export.
  OkBtn->setEnabled(count > 0);
}

TSaveCaseClusterDlg::TSaveCaseClusterDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SaveCaseClusterDlg"));
  setWindowTitle(tr("Save Clusters"));
  Label1 = new QLabel(tr("Name of variable:"), this);
  VarName = new QLineEdit(QStringLiteral("CLUSTER"), this);
  VarName->setObjectName(QStringLiteral("VarName"));
  // Only letters, digits and "_" can be typed.
  VarName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), VarName));
  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(tr("Cancel"), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(VarName, 0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  grid->addLayout(buttons, 1, 0, 1, 2);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TSaveCaseClusterDlg::BitBtn1Click() {
  QString name = VarName->text();
  // NormalizeFieldName can rewrite the name. On failure a message is shown and the dialog stays
  // open.
  if (!NormalizeFieldName(name)) {
    ShowMessageText(tr("Invalid var name"));
    return;
  }
  // The normalized name is written back into VarName, so the caller reads the final name from the
  // field after accept.
  VarName->setText(name);
  accept();
}

TSelectCloseDlg::TSelectCloseDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectCloseDlg"));
  setWindowTitle(tr("Item Selection"));
  AutoSelect = new QRadioButton(tr("Automatically select the"), this);
  ManualSelect = new QRadioButton(tr("Manually select items"), this);
  NbItems = new QSpinBox(this);
  NbItems->setRange(1, 9999);
  Label2 = new QLabel(tr("highest items"), this);
  auto* panel = new QGroupBox(this);
  isForEach = new QRadioButton(tr("for each target"), panel);
  isAcrossAll = new QRadioButton(tr("across all targets"), panel);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->addWidget(isForEach);
  panelLayout->addWidget(isAcrossAll);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(AutoSelect, 0, 0);
  grid->addWidget(NbItems, 0, 1);
  grid->addWidget(Label2, 0, 2);
  grid->addWidget(panel, 1, 0, 1, 3);
  grid->addWidget(ManualSelect, 2, 0, 1, 3);
  grid->addWidget(buttons, 3, 0, 1, 3);
  // Automatic selection is the default choice. Nothing in this dialog stores that choice.
  AutoSelect->setChecked(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  ReadSettings();
}

void TSelectCloseDlg::ReadSettings() {
  // The defaults are 30 items and across all targets when the settings hold no values.
  NbItems->setValue(ReadIniInteger(QStringLiteral("Verbolex"), QStringLiteral("Nb Prox"), 30));
  const bool across = ReadIniBool(QStringLiteral("Verbolex"), QStringLiteral("Prox Type"), true);
  isAcrossAll->setChecked(across);
  // Both radio buttons are set explicitly because they sit in a group box, where only one can stay
  // checked.
  isForEach->setChecked(!across);
}

void TSelectCloseDlg::WriteSettings() const {
  WriteIniInteger(QStringLiteral("Verbolex"), QStringLiteral("Nb Prox"), NbItems->value());
  // Writes the same two keys that ReadSettings reads, so the next dialog starts with these values.
  WriteIniBool(QStringLiteral("Verbolex"), QStringLiteral("Prox Type"), isAcrossAll->isChecked());
}

void TSelectCloseDlg::keyPressEvent(QKeyEvent* event) {
  // Pressing Alt repaints the dialog. The key then goes to QDialog, so Escape and Enter still
  // work.
  if (event->key() == Qt::Key_Alt) update();
  QDialog::keyPressEvent(event);
}

}  // namespace vx
