/*
 * Runs the column-choice dialog of a dictionary import, and writes the category tree out for
 * export. ImportFromFile reads a table into grid_, fills every role list with the column choices
 * of the first row, and runs the dialog. OkBtnClick turns the chosen columns into category lines,
 * saves them as "Temp.cat" in the work folder and stores that name in written_, which
 * ImportFromFile returns. SelectionChange and RefreshButtons let each real column serve one role
 * at most and enable the deeper levels in a chain. ExportDict maps the chosen filter entry back
 * through offeredKinds and writes the tree in that format.
 */
#include "dictionaries/ImportDictFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/TextLines.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

// Each row of the table below gives a role its combo box and its label. lists_ and labels_ are
// indexed by role, and the named members only alias these entries. The final RefreshButtons runs
// on empty lists, so OK and the lower levels start disabled.
TImportDictDlg::TImportDictDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportDictDlg");
  setWindowTitle(tr("Import Dictionary"));
  auto* grid = new QGridLayout;
  // The "&&" of a caption is shown as a single "&", because a single "&" marks the shortcut letter
  // of a label.
  const struct {
    int role;
    const char* name;
    QString caption;
  } rows[] = {
      {RoleCategory, "CatList", tr("Main Categories")},
      {RoleSub2, "SubCatList", tr("Subcategories Level 2 (optional)")},
      {RoleSub3, "Sub3CatList", tr("Subcategories Level 3 (optional)")},
      {RoleSub4, "Sub4CatList", tr("Subcategories Level 4 (optional)")},
      {RoleItem, "ItemList", tr("Words && Phrases")},
      {RoleWeight, "WeightList", tr("Weight (optional)")},
  };
  int r = 0;
  for (const auto& row : rows) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(row.name);
    auto* label = new QLabel(row.caption, this);
    label->setBuddy(combo);
    grid->addWidget(label, r, 0);
    grid->addWidget(combo, r, 1);
    lists_[row.role] = combo;
    labels_[row.role] = label;
    // Every index change goes through SelectionChange, whether the user or the code makes it.
    // suspended_ lets ImportFromFile refill the lists without triggering it.
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this, combo] { SelectionChange(combo); });
    ++r;
  }
  CatList = lists_[RoleCategory];
  SubCatList = lists_[RoleSub2];
  Sub3CatList = lists_[RoleSub3];
  Sub4CatList = lists_[RoleSub4];
  ItemList = lists_[RoleItem];
  WeightList = lists_[RoleWeight];
  isSparse = new QCheckBox(tr("Sparse entry of categories"), this);
  isSparse->setObjectName("isSparse");
  auto* box = new QDialogButtonBox(this);
  OkBtn = box->addButton(QDialogButtonBox::Ok);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = box->addButton(QDialogButtonBox::Cancel);
  CancelBtn->setObjectName("CancelBtn");
  connect(OkBtn, &QPushButton::clicked, this, &TImportDictDlg::OkBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(isSparse);
  layout->addWidget(box);
  RefreshButtons();
}

QString TImportDictDlg::ImportFromFile(const QString& fileName, const QString& workFolder) {
  workFolder_ = workFolder;
  written_.clear();
  try {
    // The callback lets the user pick one of the tables the reader offers. A cancelled choice
    // yields an empty name.
    grid_ = ReadDictionaryTable(fileName, [this](const QStringList& tables) {
      QInputDialog choice(this);
      choice.setObjectName("AccessTableDlg");
      choice.setWindowTitle(tr("Import from MS Access"));
      choice.setLabelText(tr("Table name:"));
      choice.setComboBoxItems(tables);
      choice.setComboBoxEditable(false);
      return pickerDialogRunner()(choice) == QDialog::Accepted ? choice.textValue() : QString();
    });
  } catch (const std::exception& e) {
    grid_.clear();
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return {};
  }
  // An empty table has no header row to offer, so the dialog is not shown.
  if (grid_.empty()) return {};
  const QStringList choices = ImportColumnChoices(grid_.front());
  // clear, addItems and setCurrentIndex each emit currentIndexChanged. Without suspended_, the
  // duplicate check would run on lists that are still empty or half filled, and it could reset
  // choices and show messages. The buttons are refreshed once, after all lists are filled.
  suspended_ = true;
  for (int role = 0; role < RoleCount; ++role) {
    lists_[role]->clear();
    lists_[role]->addItems(choices);
    lists_[role]->setCurrentIndex(DefaultImportChoice(choices, ImportRoleName(role)));
  }
  suspended_ = false;
  RefreshButtons();
  // The dialog runs modally. Only a successful OkBtnClick sets written_, so a cancel returns the
  // empty name set at the start.
  pickerDialogRunner()(*this);
  grid_.clear();
  return written_;
}

void TImportDictDlg::SelectionChange(QComboBox* changed) {
  if (suspended_) return;
  // Index 0 is the no-column choice, and any number of roles may share it. A real column that
  // another role already holds is refused, and the list goes back to 0. Setting 0 re-enters
  // SelectionChange, which then only refreshes the buttons.
  if (changed->currentIndex() > 0) {
    for (QComboBox* other : lists_)
      if (other != changed && other->currentIndex() == changed->currentIndex()) {
        ShowMessageText(tr("Column already used!"));
        changed->setCurrentIndex(0);
        break;
      }
  }
  RefreshButtons();
}

void TImportDictDlg::RefreshButtons() {
  // OK needs both the category column and the item column. Level 2 is enabled only with a category
  // column, level 3 only with level 2, and level 4 only with level 3. Disabling a list does not
  // reset its choice.
  auto chosen = [this](int role) { return lists_[role]->currentIndex() > 0; };
  OkBtn->setEnabled(chosen(RoleCategory) && chosen(RoleItem));
  const bool on[] = {chosen(RoleCategory), chosen(RoleSub2), chosen(RoleSub3)};
  const int roles[] = {RoleSub2, RoleSub3, RoleSub4};
  for (int i = 0; i < 3; ++i) {
    lists_[roles[i]]->setEnabled(on[i]);
    labels_[roles[i]]->setEnabled(on[i]);
  }
}

void TImportDictDlg::OkBtnClick() {
  ImportColumns columns;
  for (int role = 0; role < RoleCount; ++role)
    columns.column[role] = lists_[role]->currentIndex() - 1;
  const QString file = QDir(workFolder_).filePath(QStringLiteral("Temp.cat"));
  try {
    const QStringList lines = BuildImportLines(grid_, columns, isSparse->isChecked(),
                                               currentModel().settings().CaseSensitive);
    SaveLinesUtf8(lines, file);
    written_ = file;
  } catch (const std::exception& e) {
    grid_.clear();
    ShowErrorMessage(QString::fromUtf8(e.what()));
    reject();
    return;
  }
  grid_.clear();
  accept();
}

// --- Export ---------------------------------------------------------------------------------

DictExportHooks& dictExportHooks() {
  // writeSpreadsheet starts empty, so XLSX is not offered until a writer is installed. openFile
  // hands the file to the system's program through QDesktopServices.
  static DictExportHooks hooks{
      nullptr, [](const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }};
  return hooks;
}

namespace {

// The filter entries and ExportDict both index this vector, so their order must match. Without a
// spreadsheet writer the entries are Cat 0, Csv 1, Tab 2 and Xml 3; with one, Xlsx is 3 and Xml is
// 4.
std::vector<DictExportKind> offeredKinds() {
  std::vector<DictExportKind> kinds{DictExportKind::Cat, DictExportKind::Csv, DictExportKind::Tab};
  if (dictExportHooks().writeSpreadsheet) kinds.push_back(DictExportKind::Xlsx);
  kinds.push_back(DictExportKind::Xml);
  return kinds;
}

QString filterEntry(DictExportKind kind) {
  switch (kind) {
    case DictExportKind::Cat:
      return QObject::tr("Verbolex .cat file (*.cat)");
    case DictExportKind::Csv:
      return QObject::tr("Comma Separated Value (*.csv)");
    case DictExportKind::Tab:
      return QObject::tr("Tab Separated Value (*.tab)");
    case DictExportKind::Xlsx:
      return QObject::tr("Excel Spreadsheet (*.xlsx)");
    case DictExportKind::Xml:
      return QObject::tr("XML files (*.xml)");
  }
  // Reached only for a value outside the enumerators.
  return {};
}

}  // namespace

QString DictExportFilter() {
  QStringList entries;
  for (DictExportKind k : offeredKinds()) entries << filterEntry(k);
  // ";;" separates the entries of a Qt file-dialog filter.
  return entries.join(QStringLiteral(";;"));
}

bool ExportDict(const CategoryTree& tree, const QString& startFolder) {
  int entry = 0;
  QString typed = interaction().chooseSaveFileEntry(QObject::tr("Save dictionary"), startFolder,
                                                    DictExportFilter(), entry);
  if (typed.isEmpty()) return false;
  const std::vector<DictExportKind> kinds = offeredKinds();
  // The entry is clamped into the offered kinds. For example, entry 7 with four kinds picks index
  // 3, Xml. A negative entry converts to a huge size_t and also ends at the last kind.
  const DictExportKind chosen = kinds[std::clamp<size_t>(entry, 0, kinds.size() - 1)];
  // Only the .cat choice gets a suffix here. The kind that is written is target.kind from
  // ResolveDictExport, not chosen.
  if (chosen == DictExportKind::Cat && QFileInfo(typed).suffix().isEmpty()) typed += ".cat";
  DictExportTarget target = ResolveDictExport(typed, chosen);
  try {
    if (target.kind == DictExportKind::Cat) {
      // UTF-8 rather than a code page, so that no letter of the tree is lost.
      SaveLinesUtf8(TreeToStringList(tree), target.fileName);
      // A .cat export returns here, before any table is built and before the open question.
      return true;
    }
    const TableRows rows = BuildExportTable(tree);
    switch (target.kind) {
      case DictExportKind::Csv:
        WriteDelimitedTable(rows, target.fileName, u',');
        break;
      case DictExportKind::Tab:
        WriteDelimitedTable(rows, target.fileName, u'\t');
        break;
      case DictExportKind::Xml:
        WriteXmlTable(rows, target.fileName);
        break;
      case DictExportKind::Xlsx:
        // XLSX without a writer shows a message, writes nothing and returns false.
        if (!dictExportHooks().writeSpreadsheet) {
          ShowMessageText(
              QObject::tr("Excel files cannot be written yet; choose CSV, TAB or XML."));
          return false;
        }
        dictExportHooks().writeSpreadsheet(rows, target.fileName);
        break;
      case DictExportKind::Cat:
        break;
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  // The open question is asked only for CSV, XML and XLSX, because TAB is excluded and .cat
  // returned earlier. It is asked even when openFile is empty, since that is checked last.
  if (target.kind != DictExportKind::Tab &&
      interaction().showMessageDialog(QObject::tr("Do you want to open the file?"),
                                      QObject::tr("Confirm"), true) == mrYes &&
      dictExportHooks().openFile)
    dictExportHooks().openFile(target.fileName);
  return true;
}

}  // namespace vx
