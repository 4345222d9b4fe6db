/*
 * Builds four category dialogs and the shared helpers that fill, search and filter their tree
 * widgets from a CategoryPicker. Each tree item stores its node's index in the picker under
 * Qt::UserRole. FillPickerTree, PickerIndexOf, PickerItemAt, ApplyPickerFilter and the dialogs'
 * handlers all use that number to map between widget items and picker nodes. The single-selection
 * and subcategory dialogs refill their trees in FormActivate, which their exec overrides call
 * before showing. The import dialog is filled by LoadCategories or LoadLines. The OK paths check
 * or read the current picker node and leave results in public fields that callers read after exec
 * returns.
 */
#include "dictionaries/CategoryPickersFrm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ModelFiles.h"
#include "services/ListFiles.h"
#include "services/Messages.h"

namespace vx {

// The runner is returned by reference so a caller can replace it for every later use. The
// function-local static is built on the first call, and its default runs the dialog modally and
// returns the exec result code.
std::function<int(QDialog&)>& pickerDialogRunner() {
  static std::function<int(QDialog&)> runner = [](QDialog& d) { return d.exec(); };
  return runner;
}

void StylePickerTree(QTreeWidget* tree) {
  QPalette p = tree->palette();
  p.setColor(QPalette::Active, QPalette::Highlight, QColor(0x72, 0x97, 0xD6));
  tree->setPalette(p);
  tree->setHeaderHidden(true);
}

// Adds, in this order, the caption label, a box starting at "1", then an up and a down arrow
// button to row, all parented to owner.
QLineEdit* AddWeightBox(QWidget* owner, QHBoxLayout* row, const QString& caption,
                        const std::function<double(const QString&)>& valueOf) {
  row->addWidget(new QLabel(caption, owner));
  auto* box = new QLineEdit(QStringLiteral("1"), owner);
  box->setObjectName("ToWeight");
  box->setMaximumWidth(60);
  row->addWidget(box);
  // spin parses the box with valueOf, adds the step, clamps at 0 and writes the result back in the
  // current locale. For example, if valueOf reads 0.5, the down arrow gives -0.5, which is written
  // as 0.
  const auto spin = [box, valueOf](int step) {
    const double v = valueOf(box->text()) + step;
    box->setText(QLocale().toString(v < 0 ? 0 : v));
  };
  for (const auto arrow : {Qt::UpArrow, Qt::DownArrow}) {
    auto* b = new QToolButton(owner);
    b->setArrowType(arrow);
    row->addWidget(b);
    QObject::connect(b, &QToolButton::clicked, owner,
                     [spin, arrow] { spin(arrow == Qt::UpArrow ? 1 : -1); });
  }
  return box;
}

// The blocker silences the tree's signals for this scope, so clearing and adding checkable items
// does not reach itemChanged handlers such as TSelectCatDlg::itemChanged.
void FillPickerTree(QTreeWidget* tree, const CategoryPicker& picker, bool checkBoxes) {
  const QSignalBlocker block(tree);
  tree->clear();
  std::vector<QTreeWidgetItem*> made;
  for (int i = 0; i < picker.size(); ++i) {
    const PickerNode& n = picker.nodes[i];
    const int parent = picker.parentOf(i);
    // made[parent] only holds items for earlier indices, so this relies on each node's parent
    // coming before it in picker.nodes.
    auto* item = parent >= 0 ? new QTreeWidgetItem(made[parent]) : new QTreeWidgetItem(tree);
    item->setText(0, n.text);
    // The node index is kept on the item; the lookup helpers below read it back.
    item->setData(0, Qt::UserRole, i);
    if (checkBoxes) item->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
    if (!n.enabled) {
      item->setDisabled(true);
      item->setForeground(0, QColor(0xC0, 0xC0, 0xC0));
    }
    made.push_back(item);
  }
  tree->expandAll();
}

// A null item gives -1, so callers can reject it with a single i < 0 test.
int PickerIndexOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Scans in tree order and returns the first item carrying the index, or nullptr when none does.
QTreeWidgetItem* PickerItemAt(QTreeWidget* tree, int index) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (PickerIndexOf(*it) == index) return *it;
  return nullptr;
}

void ApplyPickerFilter(QTreeWidget* tree, const std::vector<bool>& visible) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const int i = PickerIndexOf(*it);
    (*it)->setHidden(i < 0 || i >= static_cast<int>(visible.size()) || !visible[i]);
  }
  tree->expandAll();
}

namespace {

// Refuses the characters a category name cannot hold; letters are typed in
// upper case unless the dictionaries are case sensitive.
class NameFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key press, so the line edit never sees it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QString t = static_cast<QKeyEvent*>(event)->text();
      if (t == u"(" || t == u")" || t == u"=") return true;
      auto* edit = qobject_cast<QLineEdit*>(watched);
      // A single lower-case letter is swallowed and its upper-case form inserted instead, unless
      // the current model's settings are case sensitive; typing "a" inserts "A".
      if (edit && t.size() == 1 && t[0].isLetter() && t != t.toUpper() &&
          !currentModel().settings().CaseSensitive) {
        edit->insert(t.toUpper());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// Only expand and collapse are wired here. The check actions are created and named only, and
// TSelectCatDlg connects them by object name.
QMenu* treeMenu(QTreeWidget* tree, bool checks) {
  auto* menu = new QMenu(tree);
  menu->setObjectName("TreePopup");
  QObject::connect(menu->addAction(QObject::tr("Expand all")), &QAction::triggered, tree,
                   &QTreeWidget::expandAll);
  QObject::connect(menu->addAction(QObject::tr("Collapse All")), &QAction::triggered, tree,
                   &QTreeWidget::collapseAll);
  if (checks) {
    menu->addAction(QObject::tr("Check all"))->setObjectName("CheckAll");
    menu->addAction(QObject::tr("Uncheck all"))->setObjectName("UncheckAll");
  }
  // Without the custom policy, customContextMenuRequested is not emitted. The click point arrives
  // in viewport coordinates and is mapped to global coordinates for popup.
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(
      tree, &QWidget::customContextMenuRequested, menu,
      [tree, menu](const QPoint& at) { menu->popup(tree->viewport()->mapToGlobal(at)); });
  return menu;
}

}  // namespace

// --- Edit Category ---------------------------------------------------------------------------

TEditCatDlg::TEditCatDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("EditCatDlg");
  setWindowTitle(tr("Edit Category"));
  auto* form = new QFormLayout(this);
  CatName = new QLineEdit(this);
  CatName->setObjectName("CatName");
  // The filter is parented to CatName, so it is deleted along with the edit.
  CatName->installEventFilter(new NameFilter(CatName));
  // Pasted text loses the refused characters too.
  connect(CatName, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited is emitted only for user edits and not for setText, so the setText below does not
    // re-enter this handler.
    const QString clean = FilterCategoryName(text);
    if (clean != text) CatName->setText(clean);
  });
  CatDesc = new QPlainTextEdit(this);
  CatDesc->setObjectName("CatDesc");
  isLocked = new QCheckBox(tr("Unbreakable"), this);
  isLocked->setObjectName("isLocked");
  isHidden = new QCheckBox(tr("Conceal results"), this);
  isHidden->setObjectName("isHidden");
  form->addRow(tr("Category Name:"), CatName);
  form->addRow(tr("Description:"), CatDesc);
  form->addRow(isLocked);
  form->addRow(isHidden);
  auto* row = new QHBoxLayout;
  BitBtn1 = button(this, "BitBtn1", tr("OK"));
  BitBtn2 = button(this, "BitBtn2", tr("Cancel"));
  BitBtn1->setDefault(true);
  row->addStretch();
  row->addWidget(BitBtn1);
  row->addWidget(BitBtn2);
  form->addRow(row);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditCatDlg::accept() {
  // The name is filtered again here because text set through setText bypasses both the key filter
  // and the textEdited handler.
  const QString name = FilterCategoryName(CatName->text());
  // An empty name or a section-like one would not survive the model file.
  if (const QString refusal = CategoryNameRefusal(name); !refusal.isEmpty()) {
    // On refusal the dialog stays open with focus back on the name, and Result keeps its previous
    // value.
    ShowMessageText(refusal);
    CatName->setFocus();
    return;
  }
  Result = name;
  QDialog::accept();
}

// --- Select category -------------------------------------------------------------------------

TSelectCategoryDlg::TSelectCategoryDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SelectCategoryDlg");
  setWindowTitle(tr("Select category"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("Move words to the following category:"), this), 1);
  AddCat = new QToolButton(this);
  AddCat->setObjectName("AddCat");
  AddCat->setText(QStringLiteral("+"));
  AddCat->setToolTip(tr("Add word or category"));
  top->addWidget(AddCat);
  layout->addLayout(top);
  ToStr = new QTreeWidget(this);
  ToStr->setObjectName("ToStr");
  StylePickerTree(ToStr);
  layout->addWidget(ToStr, 1);
  Popup = treeMenu(ToStr, false);
  auto* row = new QHBoxLayout;
  OkBtn = button(this, "OkBtn", tr("Ok"));
  CancelBtn = button(this, "CancelBtn", tr("Cancel"));
  row->addStretch();
  row->addWidget(OkBtn);
  row->addWidget(CancelBtn);
  row->addStretch();
  layout->addLayout(row);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // OK is usable only while the tree has a current item.
  connect(ToStr, &QTreeWidget::itemSelectionChanged, this,
          [this] { OkBtn->setEnabled(ToStr->currentItem() != nullptr); });
  // After the add command runs, the tree is rebuilt and reselected at once through FormActivate
  // while the dialog stays open.
  connect(AddCat, &QToolButton::clicked, this, [this] {
    if (addCategory) addCategory();
    ReloadTree = true;
    FormActivate();
  });
}

void TSelectCategoryDlg::rebuild() {
  picker = CategoryPicker::fromTree(currentModel().tree);
  FillPickerTree(ToStr, picker, false);
  ReloadTree = false;
}

void TSelectCategoryDlg::FormActivate() {
  // Rebuilds when this dialog asked for it or the shared model-file state flagged it; the shared
  // flag is cleared before the rebuild.
  if (ReloadTree || modelFileState().ReloadCategoryChoice) {
    modelFileState().ReloadCategoryChoice = false;
    rebuild();
  }
  // Defaults to node 0, and the last node whose path matches lastChosen_ wins. If nothing matches,
  // node 0 is selected; if the picker is empty, nothing is.
  int chosen = 0;
  for (int i = 0; i < picker.size(); ++i)
    if (picker.fullPath(i) == lastChosen_) chosen = i;
  if (QTreeWidgetItem* item = PickerItemAt(ToStr, chosen)) {
    ToStr->setCurrentItem(item);
    ToStr->scrollToItem(item);
  }
  OkBtn->setEnabled(ToStr->currentItem() != nullptr);
}

int TSelectCategoryDlg::exec() {
  // The tree is refreshed and the last choice reselected before the modal loop starts.
  FormActivate();
  return QDialog::exec();
}

void TSelectCategoryDlg::accept() {
  const int i = PickerIndexOf(ToStr->currentItem());
  // With no current item, OK does nothing and the dialog stays open.
  if (i < 0) return;
  // Forces the next FormActivate to rebuild the picker from the model tree.
  ReloadTree = true;
  lastChosen_ = SelectedCategoryPath = picker.fullPath(i);
  // modelItem may give nullptr, and then the index stays -1 instead of being looked up.
  SelectedCategory = picker.modelItem(currentModel().tree, i);
  SelectedCategoryIndex =
      SelectedCategory ? currentModel().tree.absoluteIndex(SelectedCategory) : -1;
  QDialog::accept();
}

// --- Select categories -----------------------------------------------------------------------

TSelectCatDlg::TSelectCatDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SelectCatDlg");
  setWindowTitle(tr("Select categories"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Put a check mark beside the categories to import:"), this));
  ToStr = new QTreeWidget(this);
  ToStr->setObjectName("ToStr");
  StylePickerTree(ToStr);
  layout->addWidget(ToStr, 1);
  Popup = treeMenu(ToStr, true);
  // The check actions are found by the object names treeMenu gave them.
  for (QAction* a : Popup->actions()) {
    if (a->objectName() == u"CheckAll")
      connect(a, &QAction::triggered, this, [this] { setAllChecked(true); });
    if (a->objectName() == u"UncheckAll")
      connect(a, &QAction::triggered, this, [this] { setAllChecked(false); });
  }
  auto* row = new QHBoxLayout;
  OkBtn = button(this, "OkBtn", tr("Ok"));
  CancelBtn = button(this, "CancelBtn", tr("Cancel"));
  row->addStretch();
  row->addWidget(OkBtn);
  row->addWidget(CancelBtn);
  row->addStretch();
  layout->addLayout(row);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ToStr, &QTreeWidget::itemChanged, this, &TSelectCatDlg::itemChanged);
}

bool TSelectCatDlg::LoadCategories(const QString& fileName) {
  QStringList lines;
  try {
    // A failure that throws a std::exception makes this return false and leaves the picker and
    // tree as they were.
    LoadStringListUTF8(lines, fileName);
  } catch (const std::exception&) {
    return false;
  }
  LoadLines(lines);
  return true;
}

void TSelectCatDlg::LoadLines(const QStringList& lines) {
  picker = CategoryPicker::fromTabLines(lines);
  FillPickerTree(ToStr, picker, true);
}

void TSelectCatDlg::itemChanged(QTreeWidgetItem* item) {
  // setCheckState below emits itemChanged again; updating_ stops that from recursing into this
  // handler.
  if (updating_) return;
  const int i = PickerIndexOf(item);
  if (i < 0 || i >= picker.size()) return;
  // After the picker records the change, every item's check is copied back from it, so any other
  // nodes that setChecked altered are shown too.
  picker.setChecked(i, item->checkState(0) == Qt::Checked);
  updating_ = true;
  for (QTreeWidgetItemIterator it(ToStr); *it; ++it) {
    const int j = PickerIndexOf(*it);
    (*it)->setCheckState(0, picker.nodes[j].checked ? Qt::Checked : Qt::Unchecked);
  }
  updating_ = false;
}

void TSelectCatDlg::setAllChecked(bool on) {
  // The picker is updated first, then the widgets under the same guard, so itemChanged does not
  // run once per item.
  for (PickerNode& n : picker.nodes) n.checked = on;
  updating_ = true;
  for (QTreeWidgetItemIterator it(ToStr); *it; ++it)
    (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  updating_ = false;
}

QStringList TSelectCatDlg::checkedPaths() const {
  QStringList paths;
  // Paths come out in picker node order.
  for (int i = 0; i < picker.size(); ++i)
    if (picker.nodes[i].checked) paths << picker.fullPath(i);
  return paths;
}

// --- Create Subcategory ----------------------------------------------------------------------

TSubCatDlg::TSubCatDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SubCatDlg");
  setWindowTitle(tr("Create Subcategory"));
  auto* layout = new QVBoxLayout(this);
  CatList = new QTreeWidget(this);
  CatList->setObjectName("CatList");
  StylePickerTree(CatList);
  layout->addWidget(CatList, 1);
  // A click chooses and closes the dialog at once; there is no OK button.
  connect(CatList, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { choose(PickerIndexOf(item)); });
}

void TSubCatDlg::FormActivate() {
  // Without a codeTree callback, the picker is built from an empty code tree.
  picker = SubCategoryPicker(codeTree ? codeTree() : std::vector<CodeTreeItem>{});
  FillPickerTree(CatList, picker, false);
}

int TSubCatDlg::exec() {
  FormActivate();
  return QDialog::exec();
}

void TSubCatDlg::choose(int index) {
  // An out-of-range or disabled node is ignored and the dialog stays open.
  if (index < 0 || index >= picker.size() || !picker.nodes[index].enabled) return;
  Result = SubCategoryPath(picker, index);
  accept();
}

}  // namespace vx
