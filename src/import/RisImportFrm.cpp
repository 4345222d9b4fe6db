/*
 * Lets the user pick which RIS categories to import and how. Execute scans the file first, lists
 * the categories found as check items that carry their category number, pre-checks those
 * remembered in the settings and runs the dialog modally. OK saves the choice, runs the import and
 * closes the dialog only when the import succeeds. RefreshButtons keeps OK and the two options
 * enabled only when they have something to act on.
 */
#include "import/RisImportFrm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {
// Settings section and key under which the checked categories are remembered in the form
// ";Authors;Title;".
const QString kRisImportSection = QStringLiteral("OPTIONS");
const QString kKey = QStringLiteral("RIS");

// A group box whose double click checks every category.
class CheckAllBox final : public QGroupBox {
 public:
  CheckAllBox(const QString& title, QWidget* parent, std::function<void()> act)
      : QGroupBox(title, parent), act_(std::move(act)) {}

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { act_(); }

 private:
  std::function<void()> act_;
};
}  // namespace

TImportRISDlg::TImportRISDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportRISDlg");
  setWindowTitle(tr("Import RIS Data File"));
  auto* fields = new CheckAllBox(tr("Select variables to import:"), this, [this] { checkAll(); });
  fields->setObjectName("GroupBox2");
  FieldsAvailable = new QListWidget(fields);
  FieldsAvailable->setObjectName("FieldsAvailable");
  (new QVBoxLayout(fields))->addWidget(FieldsAvailable);
  auto* options = new QGroupBox(tr("Importation options"), this);
  IsPubyearDate = new QCheckBox(tr("Transform publication year into a date"), options);
  IsPubyearDate->setObjectName("IsPubyearDate");
  IsPages = new QCheckBox(tr("Merge start and end pages"), options);
  IsPages->setObjectName("IsPages");
  auto* optionLayout = new QVBoxLayout(options);
  optionLayout->addWidget(IsPubyearDate);
  optionLayout->addWidget(IsPages);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fields, 1);
  layout->addWidget(options);
  layout->addLayout(buttons);
  connect(FieldsAvailable, &QListWidget::itemChanged, this, [this] { RefreshButtons(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Finds the item whose user-role data is the category number; a category the file did not contain
// counts as unchecked.
bool TImportRISDlg::checked(int category) const {
  for (int i = 0; i < FieldsAvailable->count(); ++i) {
    const QListWidgetItem* item = FieldsAvailable->item(i);
    if (item->data(Qt::UserRole).toInt() == category) return item->checkState() == Qt::Checked;
  }
  return false;
}

void TImportRISDlg::RefreshButtons() {
  bool any = false;
  for (int i = 0; i < FieldsAvailable->count(); ++i)
    any = any || FieldsAvailable->item(i)->checkState() == Qt::Checked;
  OkBtn->setEnabled(any);
  // The date option needs the year (8) checked, and the merge option needs both the start (6) and
  // end (7) pages.
  IsPubyearDate->setEnabled(checked(8));
  IsPages->setEnabled(checked(6) && checked(7));
}

void TImportRISDlg::checkAll() {
  for (int i = 0; i < FieldsAvailable->count(); ++i)
    FieldsAvailable->item(i)->setCheckState(Qt::Checked);
  RefreshButtons();
}

bool TImportRISDlg::Execute(const QString& fileName, const QString& dataFileBase) {
  // File and base are kept for OkBtnClick, which runs the import with them.
  file_ = fileName;
  base_ = dataFileBase;
  try {
    interaction().setBusyCursor(true);
    // When the scan fails, the cursor is restored, the error is shown and false is returned
    // without the dialog ever appearing.
    scan_ = ScanRisFile(fileName);
    interaction().setBusyCursor(false);
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  const QString remembered = ReadIniString(kRisImportSection, kKey, QString());
  {
    // Signals are blocked while items are added and checked, so itemChanged does not refresh the
    // buttons for each one; RefreshButtons runs once afterwards.
    const QSignalBlocker block(FieldsAvailable);
    FieldsAvailable->clear();
    for (int n : scan_.found) {
      const RisCategory* c = RisCategoryByNumber(n);
      auto* item = new QListWidgetItem(c->text(), FieldsAvailable);
      item->setData(Qt::UserRole, n);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Matching with ";" on both sides keeps one category text from matching inside another:
      // ";Authors;Title;" checks only Authors and Title.
      item->setCheckState(remembered.contains(u';' + c->text() + u';') ? Qt::Checked
                                                                       : Qt::Unchecked);
    }
  }
  RefreshButtons();
  return exec() == QDialog::Accepted;
}

void TImportRISDlg::OkBtnClick() {
  RisOptions options;
  // Built in the same ";text;" form that Execute matches, in list order.
  QString remembered = QStringLiteral(";");
  for (int i = 0; i < FieldsAvailable->count(); ++i) {
    const QListWidgetItem* item = FieldsAvailable->item(i);
    if (item->checkState() != Qt::Checked) continue;
    options.selected.push_back(item->data(Qt::UserRole).toInt());
    remembered += item->text() + u';';
  }
  // A disabled option counts as off even when its box is still checked.
  options.pubyearDate = IsPubyearDate->isEnabled() && IsPubyearDate->isChecked();
  options.mergePages = IsPages->isEnabled() && IsPages->isChecked();
  try {
    // A failure to save the choice is ignored, so the import still runs.
    WriteIniString(kRisImportSection, kKey, remembered);
  } catch (...) {
  }
  interaction().setBusyCursor(true);
  try {
    ImportRisFile(file_, scan_, options, base_);
  } catch (const std::exception&) {
    interaction().setBusyCursor(false);
    // The dialog stays: a failed table is no success.
    ShowMessageText(QStringLiteral("Not successful"));
    return;
  }
  interaction().setBusyCursor(false);
  accept();
}

}  // namespace vx
