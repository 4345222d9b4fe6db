/*
 * Two dialogs drive the mail importers. TfrmMbox lets the user tick mbox fields and hands their
 * positions to TMbox. TFrmImportPST opens a storage file through the replaceable sourceOpener,
 * shows its stores and folders as a checkable tree, and hands the ticked nodes and fields to
 * TPstImport. In both dialogs, CheckButtons runs after every check change and enables Import only
 * while a field (and, in the Outlook dialog, a tree node) is checked. The opened source lives in
 * source_ only while the modal loop inside OpenPSTFile runs; a failed import shows its message and
 * leaves the dialog open.
 */
#include "import/MailImportFrm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Every label becomes a user-checkable item that starts checked, so a fresh dialog imports all
// fields unless some are unticked.
void fillChecks(QListWidget* list, const QStringList& labels) {
  list->clear();
  for (const QString& label : labels) {
    auto* item = new QListWidgetItem(label, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

// Stops at the first checked item; an empty list gives false, which keeps Import disabled.
bool mailImportAnyChecked(const QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) return true;
  return false;
}

// Builds a two-entry context menu owned by `owner`; the entries call `act` with true and false.
// The menu pops up at the right-click point mapped to screen coordinates, and because the menu is
// the connection's context object, the popup connection ends with the menu.
QMenu* checkMenu(QWidget* owner, QWidget* target, const QString& on, const QString& off,
                 std::function<void(bool)> act) {
  auto* menu = new QMenu(owner);
  QObject::connect(menu->addAction(on), &QAction::triggered, owner, [act] { act(true); });
  QObject::connect(menu->addAction(off), &QAction::triggered, owner, [act] { act(false); });
  target->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(target, &QWidget::customContextMenuRequested, menu,
                   [menu, target](const QPoint& at) { menu->popup(target->mapToGlobal(at)); });
  return menu;
}

// Shows the busy cursor for the life of the object, so the cursor is reset on every way out of the
// handler's scope, including after a caught exception.
class BusyCursor {
 public:
  BusyCursor() { interaction().setBusyCursor(true); }
  ~BusyCursor() { interaction().setBusyCursor(false); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TfrmMbox::TfrmMbox(QWidget* parent) : QDialog(parent) {
  setObjectName("frmMbox");
  setWindowTitle(tr("Import Mbox"));
  setSizeGripEnabled(true);
  auto* group = new QGroupBox(tr("Select Fields"), this);
  chkVarList = new QListWidget(group);
  chkVarList->setObjectName("chkVarList");
  chkUnread = new QCheckBox(tr("Unread Only"), group);
  chkUnread->setObjectName("chkUnread");
  // Reading the status of a message is not part of the import: the box is shown, not used.
  chkUnread->setEnabled(false);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(chkVarList);
  inner->addWidget(chkUnread);
  btnImport = new QPushButton(tr("Import"), this);
  btnImport->setObjectName("btnImport");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(btnImport, 0, Qt::AlignRight);
  // The list keeps label order, so item i stands for label i; btnImportClick passes these
  // positions as the field indexes.
  fillChecks(chkVarList, TMbox::FieldLabels());
  menuFieldsRight = checkMenu(this, chkVarList, tr("Check All"), tr("Uncheck All"),
                              [this](bool on) { checkAll(on); });
  menuFieldsRight->setObjectName("menuFieldsRight");
  connect(chkVarList, &QListWidget::itemChanged, this, [this] { CheckButtons(); });
  connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
}

void TfrmMbox::checkAll(bool on) {
  for (int i = 0; i < chkVarList->count(); ++i)
    chkVarList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  CheckButtons();
}

void TfrmMbox::CheckButtons() { btnImport->setEnabled(mailImportAnyChecked(chkVarList)); }

// An empty path falls back to the program's work folder. CheckButtons runs before exec so the
// button matches the current check states when the dialog appears.
bool TfrmMbox::ImportMbox(const QString& mboxFileName, const QString& path) {
  targetFolder = path.isEmpty() ? programFolders().WorkFolder : path;
  sFileName = mboxFileName;
  CheckButtons();
  return exec() == QDialog::Accepted;
}

// Clear resets the importer before each attempt, so a second click after a failure starts fresh.
// Ticked positions go as decimal strings: fields 0, 2 and 5 ticked give "0", "2", "5". The dialog
// closes only when MboxToHLD reports the table made; a false return leaves it open with no message
// from here.
void TfrmMbox::btnImportClick() {
  BusyCursor busy;
  zMbox.Clear();
  QStringList indexes;
  for (int i = 0; i < chkVarList->count(); ++i)
    if (chkVarList->item(i)->checkState() == Qt::Checked) indexes << QString::number(i);
  try {
    if (zMbox.MboxToHLD(sFileName, indexes, targetFolder)) accept();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------------------------------------

std::function<std::unique_ptr<MailStoreSource>(const QString&)>& TFrmImportPST::sourceOpener() {
  // A single function object for the process, returned by reference so it can be replaced; by
  // default it calls OpenPstFile. OpenPSTFile uses whatever is stored at the moment it opens a
  // file.
  static std::function<std::unique_ptr<MailStoreSource>(const QString&)> opener =
      [](const QString& file) { return OpenPstFile(file); };
  return opener;
}

TFrmImportPST::TFrmImportPST(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmImportPST");
  setWindowTitle(tr("Import from Outlook"));
  gbFolders = new QGroupBox(tr("Folders:"), this);
  gbFolders->setObjectName("gbFolders");
  tvMailBox = new QTreeWidget(gbFolders);
  tvMailBox->setObjectName("tvMailBox");
  tvMailBox->setHeaderHidden(true);
  (new QVBoxLayout(gbFolders))->addWidget(tvMailBox);
  gbVariables = new QGroupBox(tr("Variables"), this);
  gbVariables->setObjectName("gbVariables");
  chklFields = new QListWidget(gbVariables);
  chklFields->setObjectName("chklFields");
  (new QVBoxLayout(gbVariables))->addWidget(chklFields);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnCancel->setObjectName("btnCancel");
  btnImport = new QPushButton(tr("Import"), this);
  btnImport->setObjectName("btnImport");
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(gbFolders, 1);
  boxes->addWidget(gbVariables, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnImport);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addLayout(buttons);
  fillChecks(chklFields, TPstImport::FieldLabels());
  menuDirectoriesRight =
      checkMenu(this, tvMailBox, tr("Check Subfolders"), tr("Uncheck Subfolders"),
                [this](bool on) { checkSubfolders(on); });
  menuDirectoriesRight->setObjectName("menuDirectoriesRight");
  menuFieldsRight = checkMenu(this, chklFields, tr("Check All"), tr("Uncheck All"),
                              [this](bool on) { checkAllFields(on); });
  menuFieldsRight->setObjectName("menuFieldsRight");
  connect(chklFields, &QListWidget::itemChanged, this, [this] { CheckButtons(); });
  // A check change makes the changed item current, so the subfolder menu acts on the item last
  // touched.
  connect(tvMailBox, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    tvMailBox->setCurrentItem(item);
    CheckButtons();
  });
  // Expanding or collapsing a node also makes it current, for the same reason.
  const auto select = [this](QTreeWidgetItem* item) { tvMailBox->setCurrentItem(item); };
  connect(tvMailBox, &QTreeWidget::itemExpanded, this, select);
  connect(tvMailBox, &QTreeWidget::itemCollapsed, this, select);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
  CheckButtons();
}

// Walks the tree in pre-order and stops at the first checked node, store or folder; Import needs
// such a node and a checked field.
void TFrmImportPST::CheckButtons() {
  bool node = false;
  for (QTreeWidgetItemIterator it(tvMailBox); *it && !node; ++it)
    node = (*it)->checkState(0) == Qt::Checked;
  btnImport->setEnabled(node && mailImportAnyChecked(chklFields));
}

// Sets the state on the current item and all of its descendants; nothing happens without a current
// item. Each setCheckState emits itemChanged, whose handler moves the current item, so `top` is
// made current again afterwards to keep the menu's target.
void TFrmImportPST::checkSubfolders(bool on) {
  QTreeWidgetItem* top = tvMailBox->currentItem();
  if (!top) return;
  const std::function<void(QTreeWidgetItem*)> set = [&](QTreeWidgetItem* item) {
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < item->childCount(); ++i) set(item->child(i));
  };
  set(top);
  tvMailBox->setCurrentItem(top);
  CheckButtons();
}

void TFrmImportPST::checkAllFields(bool on) {
  for (int i = 0; i < chklFields->count(); ++i)
    chklFields->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  CheckButtons();
}

// Items are created in pre-order, and each stores nodes_.size() just before its node is pushed, so
// the stored index is that node's position in nodes_. The copies kept there lose their children. A
// store shows its name only; a folder adds its count, e.g. "Inbox (12)".
void TFrmImportPST::fillTree(const MailFolderTree& tree) {
  tvMailBox->clear();
  nodes_.clear();
  const std::function<void(const MailFolderNode&, QTreeWidgetItem*)> add =
      [&](const MailFolderNode& node, QTreeWidgetItem* parent) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvMailBox);
        item->setText(0, node.isStore ? node.head.DisplayName
                                      : node.head.DisplayName + QStringLiteral(" (") +
                                            QString::number(node.head.MsgCount) + u')');
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, Qt::UserRole, int(nodes_.size()));
        MailFolderNode flat = node;
        flat.children.clear();
        nodes_.push_back(flat);
        for (const MailFolderNode& child : node.children) add(child, item);
      };
  // Blocks signals until the function returns, so checking each new item does not run the
  // itemChanged handler, and expandAll and setCurrentItem stay quiet too.
  const QSignalBlocker block(tvMailBox);
  for (const MailFolderNode& store : tree.stores) add(store, nullptr);
  tvMailBox->expandAll();
  if (tvMailBox->topLevelItemCount() > 0) tvMailBox->setCurrentItem(tvMailBox->topLevelItem(0));
}

// Order matters: the record file is reset first, then the file is accepted only when it exists and
// its suffix is "pst" in any case, then the source, stores and folder tree are read. A tree error
// is shown, but the stores read before it still fill the tree. The dialog runs only when the tree
// has a top-level item. Messages are shown once, only on failure, and source_ is released on every
// outcome.
bool TFrmImportPST::OpenPSTFile(const QString& fileName) {
  QString message;
  bool result = false;
  try {
    if (!import_.ResetImport()) throw MailStoreError("The work file cannot be created.");
    if (!QFileInfo::exists(fileName) ||
        QFileInfo(fileName).suffix().toUpper() != QLatin1String("PST")) {
      message = QStringLiteral("Invalid File.");
    } else {
      interaction().showProgress(QStringLiteral("Opening PST"), false, 1);
      source_ = sourceOpener()(fileName);
      if (source_->stores().isEmpty()) {
        message = QStringLiteral("Unable to get stores.");
      } else {
        interaction().showProgress(QStringLiteral("Getting Folders"), false, 1);
        const MailFolderTree tree = FillFolderTree(*source_);
        interaction().showProgress(QString(), false, 0);
        if (!tree.error.isEmpty()) ShowErrorMessage(tree.error);
        fillTree(tree);
        if (tvMailBox->topLevelItemCount() > 0) {
          // Every field is checked again each time a file is opened, which also reruns
          // CheckButtons.
          checkAllFields(true);
          result = exec() == QDialog::Accepted;
        }
      }
    }
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  }
  // Hidden again here because an exception can skip the earlier hide.
  interaction().showProgress(QString(), false, 0);
  if (!result && !message.isEmpty()) ShowErrorMessage(message);
  source_.reset();
  return result;
}

// `selected` holds one flag per list item in label order. `checked` follows the tree in pre-order,
// mapping each checked item through its stored index back to its flattened node, so store nodes
// are included and no node carries children. An empty message closes the dialog.
void TFrmImportPST::btnImportClick() {
  BusyCursor busy;
  std::vector<bool> selected;
  for (int i = 0; i < chklFields->count(); ++i)
    selected.push_back(chklFields->item(i)->checkState() == Qt::Checked);
  QList<MailFolderNode> checked;
  for (QTreeWidgetItemIterator it(tvMailBox); *it; ++it)
    if ((*it)->checkState(0) == Qt::Checked)
      checked << nodes_.at(size_t((*it)->data(0, Qt::UserRole).toInt()));
  QString message;
  try {
    message = source_ ? import_.Import(*source_, selected, checked, targetFolder)
                      : QStringLiteral("Unable to retrieve emails.");
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  }
  if (message.isEmpty()) {
    accept();
  } else {
    ShowErrorMessage(message);
  }
}

}  // namespace vx
