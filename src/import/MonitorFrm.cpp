/*
 * Edits the project's monitoring settings. Four exclusive radio buttons choose no monitoring, a
 * watched folder, a data file or an online source. RefreshButtons shows the folder panel, the
 * storage row and Check Now to match, and enables Ok only when the chosen kind is complete.
 * LoadMonitoringInfo fills the combos and hidden lists from the project before the saved values;
 * without it the document combo stays empty and folder monitoring cannot be confirmed. Ok saves
 * through SaveMonitoringInfo before closing; Check Now closes without saving and runs a check.
 */
#include "import/MonitorFrm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "import/Monitoring.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

namespace {

// A stretching line edit plus a "..." button in a row without margins; the new widgets come back
// through the reference parameters.
QWidget* folderRow(QWidget* parent, QLineEdit*& edit, QPushButton*& button, const char* editName,
                   const char* buttonName) {
  auto* panel = new QWidget(parent);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  edit = new QLineEdit(panel);
  edit->setObjectName(editName);
  button = new QPushButton(QStringLiteral("..."), panel);
  button->setObjectName(buttonName);
  row->addWidget(edit, 1);
  row->addWidget(button);
  return panel;
}

// Texts of the checked items in list order.
QStringList listText(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
  return out;
}

// `checked` holds TAB-separated names, empty parts skipped; an item starts checked only when its
// text matches one exactly. Saved names missing from `items` get no item, so the next save drops
// them.
void fillList(QListWidget* list, const QStringList& items, const QString& checked) {
  list->clear();
  const QStringList on = checked.split(u'\t', Qt::SkipEmptyParts);
  for (const QString& i : items) {
    auto* item = new QListWidgetItem(i, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(on.contains(i) ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace

TMonitorDlg::TMonitorDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MonitorDlg"));
  setWindowTitle(tr("Monitoring Settings"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  // The group, not the layout, makes the four radios exclusive.
  auto* group = new QButtonGroup(this);
  const auto radio = [&](const char* name, const QString& caption) {
    auto* r = new QRadioButton(caption, this);
    r->setObjectName(name);
    group->addButton(r);
    return r;
  };
  rbNoMonitoring = radio("rbNoMonitoring", tr("No Monitoring"));
  rbMonitorFolder =
      radio("rbMonitorFolder", tr("Monitor new documents or images stored in designated folder"));
  rbMonitorFile = radio("rbMonitorFile", tr("Monitor data files for changes:"));
  rbOnline = radio("rbOnline", tr("Monitor from original online source:"));
  FileLabel = new QLabel(this);
  OnlineLabel = new QLabel(this);
  layout->addWidget(rbNoMonitoring);
  layout->addWidget(rbMonitorFolder);

  FolderPanel = new QWidget(this);
  auto* form = new QFormLayout(FolderPanel);
  form->addRow(tr("Folder to monitor:"),
               folderRow(FolderPanel, FolderEdit, FolderBtn, "FolderEdit", "FolderBtn"));
  DocumentVariableCombo = new QComboBox(FolderPanel);
  DocumentVariableCombo->setObjectName("DocumentVariableCombo");
  form->addRow(tr("Store in variable:"), DocumentVariableCombo);
  FileVariableCombo = new QComboBox(FolderPanel);
  FileVariableCombo->setObjectName("FileVariableCombo");
  form->addRow(tr("Store file name:"), FileVariableCombo);
  ActionCombo = new QComboBox(FolderPanel);
  ActionCombo->setObjectName("ActionCombo");
  ActionCombo->addItems(
      {tr("Delete files"), tr("Move files to a folder"), tr("Leave files in place")});
  form->addRow(tr("After importation:"), ActionCombo);
  // The storage row is hidden unless the action is moving files.
  StoragePanel = folderRow(FolderPanel, StorageEdit, StorageBtn, "StorageEdit", "StorageBtn");
  form->addRow(QString(), StoragePanel);
  layout->addWidget(FolderPanel);

  for (auto [button, label] :
       {std::pair{rbMonitorFile, FileLabel}, std::pair{rbOnline, OnlineLabel}}) {
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addWidget(label, 1);
    layout->addLayout(row);
  }

  // Kept with the settings (names separated by TABs: one line of the options file); no run
  // reads them.
  EverySpin = new QSpinBox(this);
  // Defaults of four of the unit at index 2 ("Weeks") stand until LoadMonitoringInfo sets saved
  // values.
  EverySpin->setRange(1, 99);
  EverySpin->setValue(4);
  EverySpin->hide();
  UnitCombo = new QComboBox(this);
  UnitCombo->addItems({tr("Runs"), tr("Days"), tr("Weeks"), tr("Months")});
  UnitCombo->setCurrentIndex(2);
  UnitCombo->hide();
  RequiredList = new QListWidget(this);
  RequiredList->hide();
  OptionalList = new QListWidget(this);
  OptionalList->hide();

  auto* buttons = new QHBoxLayout;
  CheckNowBtn = new QPushButton(tr("Check Now"), this);
  CheckNowBtn->setObjectName("CheckNowBtn");
  OkBtn = new QPushButton(tr("Ok"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(CheckNowBtn);
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  // Replaceable; the chooser starts at the edit's current text, and a cancelled choice returns
  // empty and leaves the edit unchanged.
  chooseFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, tr("Document storage folder"), start);
  };
  // Every input that affects which panels show or whether Ok is allowed reruns RefreshButtons.
  for (QRadioButton* r : {rbNoMonitoring, rbMonitorFolder, rbMonitorFile, rbOnline})
    connect(r, &QRadioButton::toggled, this, [this] { RefreshButtons(); });
  for (QComboBox* c : {DocumentVariableCombo, FileVariableCombo, ActionCombo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { RefreshButtons(); });
  for (QLineEdit* e : {FolderEdit, StorageEdit})
    connect(e, &QLineEdit::textChanged, this, [this] { RefreshButtons(); });
  for (auto [button, edit] :
       {std::pair{FolderBtn, FolderEdit}, std::pair{StorageBtn, StorageEdit}}) {
    connect(button, &QPushButton::clicked, this, [this, edit = edit] {
      const QString chosen = chooseFolder ? chooseFolder(edit->text()) : QString();
      if (!chosen.isEmpty()) edit->setText(chosen);
      RefreshButtons();
    });
  }
  // Settings are written before the dialog closes, so the caller sees them saved on acceptance.
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    SaveMonitoringInfo();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The kind is read before reject, which closes without saving; any state other than the data
  // file means an online check, though the button only shows for those two kinds.
  connect(CheckNowBtn, &QPushButton::clicked, this, [this] {
    const int type = rbMonitorFile->isChecked() ? mtDataFile : mtOnline;
    reject();
    try {
      CheckNow(type);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
  rbNoMonitoring->setChecked(true);
  RefreshButtons();
}

// Combos and lists are filled before the saved values are applied, so findText can match saved
// names.
void TMonitorDlg::LoadMonitoringInfo() {
  const MonitorSettings s = ReadMonitorSettings();
  DocumentVariableCombo->clear();
  DocumentVariableCombo->addItems(MonitorDocumentVariables());
  FileVariableCombo->clear();
  FileVariableCombo->addItems(MonitorFileVariables());
  const QStringList others = MonitorOtherVariables();
  fillList(RequiredList, others, s.RequiredVariables);
  fillList(OptionalList, others, s.OptionalVariables);

  switch (s.Type) {
    case mtFolder:
      rbMonitorFolder->setChecked(true);
      break;
    case mtDataFile:
      rbMonitorFile->setChecked(true);
      break;
    case mtOnline:
      rbOnline->setChecked(true);
      break;
    default:
      rbNoMonitoring->setChecked(true);
  }
  FolderEdit->setText(s.Folder);
  StorageEdit->setText(s.StorageFolder);
  // A saved name not in the list gives -1, which leaves no entry selected.
  DocumentVariableCombo->setCurrentIndex(DocumentVariableCombo->findText(s.DocumentVariable));
  // A missing file variable falls back to the second entry when there are at least two, else the
  // first: a three-entry combo without the saved name selects index 1.
  const int fileIndex = FileVariableCombo->findText(s.FileVariable);
  FileVariableCombo->setCurrentIndex(fileIndex >= 0 ? fileIndex
                                                    : (FileVariableCombo->count() > 1 ? 1 : 0));
  // Out-of-range saved values fall back to the first action and to unit index 2.
  ActionCombo->setCurrentIndex(s.Action >= 0 && s.Action <= 2 ? s.Action : 0);
  EverySpin->setValue(s.Frequency);
  UnitCombo->setCurrentIndex(s.Unit >= 0 && s.Unit <= 3 ? s.Unit : 2);

  // The data-file radio is enabled only when the project names a monitored file; the online radio
  // depends on the MONITOR "Connect" project string, not on the description shown beside it.
  const QString file = MonitoredDataFile();
  rbMonitorFile->setEnabled(!file.isEmpty());
  FileLabel->setText(file);
  FileLabel->setVisible(!file.isEmpty());
  const QString online = OnlineSourceDescription();
  rbOnline->setEnabled(
      !ReadProjectString(QStringLiteral("MONITOR"), QStringLiteral("Connect")).isEmpty());
  OnlineLabel->setText(online);
  OnlineLabel->setVisible(!online.isEmpty());
  RefreshButtons();
}

// The kind comes from the radios in the order folder, data file, online, else none; lists are
// joined with TABs to match fillList's split.
void TMonitorDlg::SaveMonitoringInfo() {
  MonitorSettings s;
  s.Type = rbMonitorFolder->isChecked() ? mtFolder
           : rbMonitorFile->isChecked() ? mtDataFile
           : rbOnline->isChecked()      ? mtOnline
                                        : mtNone;
  s.Folder = FolderEdit->text();
  s.StorageFolder = StorageEdit->text();
  s.DocumentVariable = DocumentVariableCombo->currentText();
  s.FileVariable = FileVariableCombo->currentText();
  s.RequiredVariables = listText(RequiredList).join(u'\t');
  s.OptionalVariables = listText(OptionalList).join(u'\t');
  s.Action = ActionCombo->currentIndex();
  s.Frequency = EverySpin->value();
  s.Unit = UnitCombo->currentIndex();
  WriteMonitorSettings(s);
}

// Ok rules: none is always allowed; folder needs a document variable, an existing folder and, when
// moving, an existing storage folder; data file needs the label's file name; online needs the
// radio enabled.
void TMonitorDlg::RefreshButtons() {
  const bool folder = rbMonitorFolder->isChecked();
  const bool move = ActionCombo->currentIndex() == maMove;
  FolderPanel->setVisible(folder);
  StoragePanel->setVisible(folder && move);
  CheckNowBtn->setVisible(rbMonitorFile->isChecked() || rbOnline->isChecked());
  bool ok = rbNoMonitoring->isChecked();
  if (folder)
    ok = !DocumentVariableCombo->currentText().isEmpty() && QFileInfo(FolderEdit->text()).isDir() &&
         (!move || QFileInfo(StorageEdit->text()).isDir());
  else if (rbMonitorFile->isChecked())
    ok = !FileLabel->text().isEmpty();
  else if (rbOnline->isChecked())
    ok = rbOnline->isEnabled();
  OkBtn->setEnabled(ok);
}

}  // namespace vx
