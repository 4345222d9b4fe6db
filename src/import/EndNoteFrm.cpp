/*
 * Builds and runs the dialog where the user picks which groups and which fields of an EndNote
 * library to import, plus the document options, and then hands that choice to the library's
 * import. ImportEndNoteX opens the library into library_ and fills both check lists with signals
 * blocked. It restores the saved choices through LoadOptions and runs the dialog modally. OK stays
 * enabled only while at least one field and one group are checked. btnOKClick collects the checked
 * rows' stored indexes into an EndNoteChoice and calls library_.Import with the folder remembered
 * by ImportEndNoteX, so ImportEndNoteX must run first; every close of the dialog saves the
 * options.
 */
#include "import/EndNoteFrm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "import/DocumentLoader.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Settings section under which every option of this dialog is read and written.
const QString kSection = QStringLiteral("ENDNOTE");

// Adds an unchecked, user-checkable row whose Qt::UserRole data holds the index the import uses: a
// group or field index, or -1 for the all-references row.
QListWidgetItem* addCheck(QListWidget* list, const QString& text, int data) {
  auto* item = new QListWidgetItem(text, list);
  item->setData(Qt::UserRole, data);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  return item;
}

// True when at least one row is checked; an empty list gives false.
bool anyChecked(const QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) return true;
  return false;
}

}  // namespace

TEndNoteX8Dlg::TEndNoteX8Dlg(QWidget* parent) : QDialog(parent) {
  setObjectName("EndNoteX8Dlg");
  setWindowTitle(tr("Select the variables"));
  auto* groups = new QGroupBox(tr("Groups"), this);
  tvGroups = new QListWidget(groups);
  tvGroups->setObjectName("tvGroups");
  (new QVBoxLayout(groups))->addWidget(tvGroups);
  auto* fields = new QGroupBox(tr("Select variables to import:"), this);
  chkListField = new QListWidget(fields);
  chkListField->setObjectName("chkListField");
  (new QVBoxLayout(fields))->addWidget(chkListField);
  auto* options = new QGroupBox(tr("Importation options"), this);
  const auto box = [options](const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, options);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  chkPDF = box("chkPDF", tr("Import Documents"));
  chkRemoveImage = box("chkRemoveImage", tr("Remove Images"));
  chkOnDisk = box("chkOnDisk", tr("On disk only"));
  FastPDF = box("FastPDF", tr("Fast PDF importation (text only)"));
  // On disk only starts checked, but LoadOptions may replace this with the stored value.
  chkOnDisk->setChecked(true);
  auto* optionLayout = new QVBoxLayout(options);
  for (QCheckBox* b : {chkPDF, chkRemoveImage, chkOnDisk, FastPDF}) optionLayout->addWidget(b);
  btnOK = new QPushButton(tr("OK"), this);
  btnOK->setObjectName("btnOK");
  btnCancel = new QPushButton(tr(" Cancel"), this);
  btnCancel->setObjectName("btnCancel");
  auto* lists = new QHBoxLayout;
  lists->addWidget(groups);
  lists->addWidget(fields);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(options, 1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);
  // Gives a list a right-click menu with check-all and uncheck-all actions; the menu is parented
  // to the dialog, so it lives as long as the dialog does.
  const auto menu = [this](QListWidget* list, const QString& on, const QString& off) {
    auto* m = new QMenu(this);
    connect(m->addAction(on), &QAction::triggered, this, [this, list] { checkAll(list, true); });
    connect(m->addAction(off), &QAction::triggered, this, [this, list] { checkAll(list, false); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, m,
            [m, list](const QPoint& at) { m->popup(list->mapToGlobal(at)); });
  };
  menu(chkListField, tr("Check All"), tr("Uncheck All"));
  menu(tvGroups, tr("Check all groups"), tr("Uncheck all groups"));
  // Any check change re-evaluates OK, so the button turns on once both lists have a checked row.
  connect(tvGroups, &QListWidget::itemChanged, this, [this] { RefreshButtons(); });
  connect(chkListField, &QListWidget::itemChanged, this, [this] { RefreshButtons(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Options are saved on every finish, Cancel included, so the next library opens with the last
  // choices.
  connect(this, &QDialog::finished, this, [this] { SaveOptions(); });
}

// Sets every row to the same state, then refreshes OK once more so the button matches even when no
// row changed.
void TEndNoteX8Dlg::checkAll(QListWidget* list, bool on) {
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  RefreshButtons();
}

void TEndNoteX8Dlg::RefreshButtons() {
  btnOK->setEnabled(anyChecked(chkListField) && anyChecked(tvGroups));
}

// Saved fields are matched by label, with both the stored list and each label wrapped in ';':
// ';Custom 1;' is not found inside ';Custom 10;'. A saved list only checks rows and never unchecks
// them; each check box keeps its current state when no value is stored.
void TEndNoteX8Dlg::LoadOptions() {
  const QString saved =
      u';' + ReadIniString(kSection, QStringLiteral("SavedFields"), QString()) + u';';
  for (int i = 0; i < chkListField->count(); ++i) {
    QListWidgetItem* item = chkListField->item(i);
    if (saved.contains(u';' + item->text() + u';')) item->setCheckState(Qt::Checked);
  }
  chkPDF->setChecked(ReadIniBool(kSection, QStringLiteral("Import doc"), chkPDF->isChecked()));
  chkRemoveImage->setChecked(
      ReadIniBool(kSection, QStringLiteral("Remove Image"), chkRemoveImage->isChecked()));
  FastPDF->setChecked(ReadIniBool(kSection, QStringLiteral("Fast PDF"), FastPDF->isChecked()));
  chkOnDisk->setChecked(ReadIniBool(kSection, QStringLiteral("On Disk"), chkOnDisk->isChecked()));
}

// Stores the checked labels joined by ';' (for example 'Author;Title') together with the four
// check boxes; any error while writing is swallowed, so closing the dialog cannot fail here.
void TEndNoteX8Dlg::SaveOptions() {
  QStringList labels;
  for (int i = 0; i < chkListField->count(); ++i)
    if (chkListField->item(i)->checkState() == Qt::Checked) labels << chkListField->item(i)->text();
  try {
    WriteIniString(kSection, QStringLiteral("SavedFields"), labels.join(u';'));
    WriteIniBool(kSection, QStringLiteral("Import doc"), chkPDF->isChecked());
    WriteIniBool(kSection, QStringLiteral("On Disk"), chkOnDisk->isChecked());
    WriteIniBool(kSection, QStringLiteral("Remove Image"), chkRemoveImage->isChecked());
    WriteIniBool(kSection, QStringLiteral("Fast PDF"), FastPDF->isChecked());
  } catch (...) {
  }
}

// A library that cannot be opened shows its message and ends the call before the dialog appears.
bool TEndNoteX8Dlg::ImportEndNoteX(const QString& file, const QString& targetFolder) {
  target_ = targetFolder;
  try {
    library_.Open(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  {
    // Signals stay blocked while the lists are rebuilt and restored, so RefreshButtons runs once
    // afterwards instead of once per row.
    const QSignalBlocker a(tvGroups), b(chkListField);
    tvGroups->clear();
    chkListField->clear();
    // Row 0 is the all-references row with data -1. Group rows follow in library order and carry
    // their index. Only usable fields get a row, each keeping its index in library_.fields.
    addCheck(tvGroups, QStringLiteral("All references (%1)").arg(library_.references.size()), -1);
    for (size_t g = 0; g < library_.groups.size(); ++g)
      addCheck(tvGroups, library_.groups[g].text(), int(g));
    for (size_t k = 0; k < library_.fields.size(); ++k)
      if (library_.fields[k].usable) addCheck(chkListField, library_.fields[k].label, int(k));
    LoadOptions();
  }
  RefreshButtons();
  return exec() == QDialog::Accepted;
}

void TEndNoteX8Dlg::btnOKClick() {
  // The fast PDF option goes into the shared document loader options before importing, and stays
  // set even if the import then fails.
  documentImportOptions().FastPdfOption = FastPDF->isChecked();
  EndNoteChoice choice;
  for (int i = 0; i < chkListField->count(); ++i)
    if (chkListField->item(i)->checkState() == Qt::Checked)
      choice.fields.push_back(chkListField->item(i)->data(Qt::UserRole).toInt());
  // Row 0 stands for all references, and the loop from row 1 collects the checked groups' indexes;
  // both can be set at the same time.
  choice.allReferences = tvGroups->count() > 0 && tvGroups->item(0)->checkState() == Qt::Checked;
  for (int i = 1; i < tvGroups->count(); ++i)
    if (tvGroups->item(i)->checkState() == Qt::Checked)
      choice.groups.push_back(tvGroups->item(i)->data(Qt::UserRole).toInt());
  choice.importDocuments = chkPDF->isChecked();
  choice.removeImages = chkRemoveImage->isChecked();
  choice.onDiskOnly = chkOnDisk->isChecked();
  // The busy cursor is reset on both paths. A failed import shows its message and leaves the
  // dialog open, so the user can change the choice and press OK again.
  interaction().setBusyCursor(true);
  try {
    library_.Import(choice, target_);
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  interaction().setBusyCursor(false);
  accept();
}

}  // namespace vx
