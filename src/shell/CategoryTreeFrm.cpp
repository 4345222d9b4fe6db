/*
 * Builds the Categorization tab's category tree: a QTreeView over a CategoryTreeModel of the
 * current categorization model, with its context menu, internal drag-and-drop and the Add/Remove
 * button row. Edits go through treeEditor(). After each edit, reload() rebuilds the view from
 * currentModel() and restores expansion and selection from the items' own state. afterEdit() also
 * marks the drop panel for reloading and calls the RefreshButtons hook. InstallCategoryTree
 * installs that hook. The hook gathers the page state into PageInputs, asks RefreshButtons for
 * each button's enabled state and applies it by object name.
 */
#include "shell/CategoryTreeFrm.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

#include "data/ProjectPackage.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/TreeEdits.h"
#include "services/Progress.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/PageStateWiring.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// The eight pictures of the tree: closed and open category, entry, locked
// category, rule, (unused), closed and open concealed category.
QIcon treeImage(int index) {
  // Built once, on the first call, and shared by every view. Picture 2 is a circle, 4 a diamond
  // and the rest rectangles. 1 and 7 are shorter rectangles, and 3 also gets a horizontal bar.
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> out;
    const QColor colours[8] = {QColor(0xE0, 0xB0, 0x40), QColor(0xF0, 0xC8, 0x60),
                               QColor(0x40, 0x80, 0xD0), QColor(0xC0, 0x50, 0x40),
                               QColor(0x80, 0x50, 0xB0), QColor(0x90, 0x90, 0x90),
                               QColor(0x70, 0x70, 0x70), QColor(0xA0, 0xA0, 0xA0)};
    for (int i = 0; i < 8; ++i) {
      QPixmap p(16, 16);
      p.fill(Qt::transparent);
      QPainter g(&p);
      g.setRenderHint(QPainter::Antialiasing);
      g.setBrush(colours[i]);
      g.setPen(colours[i].darker(150));
      if (i == 2)
        g.drawEllipse(4, 4, 8, 8);
      else if (i == 4)
        g.drawPolygon(QPolygon({{8, 2}, {14, 8}, {8, 14}, {2, 8}}));
      else
        g.drawRect(2, (i == 1 || i == 7) ? 5 : 3, 12, (i == 1 || i == 7) ? 8 : 10);
      if (i == 3) g.drawLine(5, 8, 11, 8);
      out.emplace_back(p);
    }
    return out;
  }();
  // Out-of-range indexes are clamped, so -1 shows picture 0 and 9 shows picture 7.
  return icons[static_cast<size_t>(std::clamp(index, 0, 7))];
}

class TreeImageDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The picture comes from the model's ItemImageRole number, not from any decoration role.
    // HasDecoration is forced on so the icon is drawn for every item.
    option->icon = treeImage(index.data(CategoryTreeModel::ItemImageRole).toInt());
    option->features |= QStyleOptionViewItem::HasDecoration;
  }
};

// Creates a tool button parented to the tab and appends it to the layout. Its object name is how
// setEnabled and the RefreshButtons hook find it later.
QToolButton* toolButton(QWidget* parent, QBoxLayout* layout, const char* name,
                        const QString& caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  layout->addWidget(b);
  return b;
}

// Rights of the logged-on user (all granted without a user list).
PageRights pageRights() {
  // The five results fill PageRights in member order, so these calls must stay in the order of
  // that struct's fields.
  return {UserHasRight(18), UserHasRight(24), UserHasRight(17), UserHasRight(3), UserHasRight(22)};
}

void setEnabled(TForm1* main, const char* name, bool on) {
  // Looks the widget up by object name anywhere under the main window. A name that matches no
  // widget is ignored.
  if (auto* w = main->findChild<QWidget*>(name)) w->setEnabled(on);
}

}  // namespace

TCategoryTreeView::TCategoryTreeView(QWidget* parent) : QTreeView(parent) {
  setObjectName("ListBox");
  model_ = new CategoryTreeModel(currentModel(), treeEditor(), this);
  setModel(model_);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setItemDelegate(new TreeImageDelegate(this));
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  // Dragging starts off. startDragAt switches it on or off at each mouse press.
  setDragEnabled(false);
  setAcceptDrops(true);
  // Copies the expansion into the item's own flag, which reload() uses to restore the tree after a
  // reset. When AsShown is 1, expanding or collapsing also counts as a dictionary change.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) {
    if (CategoryItem* item = model_->item(i)) item->expanded = true;
    if (textSettings().AsShown == 1) currentModel().NotifyDictionaryChanged();
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
    if (CategoryItem* item = model_->item(i)) item->expanded = false;
    if (textSettings().AsShown == 1) currentModel().NotifyDictionaryChanged();
  });
  buildPopup();
}

void TCategoryTreeView::buildPopup() {
  ExpandPopup = new QMenu(this);
  ExpandPopup->setObjectName("ExpandPopup");
  QAction* expandEverything = ExpandPopup->addAction(tr("&Expand all"));
  expandEverything->setObjectName("Expandall1");
  connect(expandEverything, &QAction::triggered, this, [this] {
    // The flags are set first so that a later reload() keeps every category open.
    currentModel().tree.forEach([](CategoryItem& i) { i.expanded = true; });
    expandAll();
  });
  QAction* collapseEverything = ExpandPopup->addAction(tr("&Collapse all"));
  collapseEverything->setObjectName("Collapseall1");
  connect(collapseEverything, &QAction::triggered, this, [this] {
    currentModel().tree.forEach([](CategoryItem& i) { i.expanded = false; });
    QTreeView::collapseAll();
  });
  ExpandPopup->addSeparator();
  Remove1 = ExpandPopup->addAction(tr("Remove"));
  Remove1->setObjectName("Remove1");
  connect(Remove1, &QAction::triggered, this, &TCategoryTreeView::RemoveBtnClick);
  QMenu* lock = ExpandPopup->addMenu(tr("Unbreakable"));
  lock->menuAction()->setObjectName("Unbreakable1");
  LockOn = lock->addAction(tr("Yes"));
  LockOn->setObjectName("LockOn");
  LockOff = lock->addAction(tr("No"));
  LockOff->setObjectName("LockOff");
  QMenu* hide = ExpandPopup->addMenu(tr("Conceal results"));
  hide->menuAction()->setObjectName("Conceal1");
  HideOn = hide->addAction(tr("Yes"));
  HideOn->setObjectName("HideOn");
  HideOff = hide->addAction(tr("No"));
  HideOff->setObjectName("HideOff");
  // The Yes/No check marks are loaded from the model each time the menu opens, in
  // ExpandPopupPopup. The triggers only write the choice.
  for (QAction* a : {LockOn, LockOff, HideOn, HideOff}) a->setCheckable(true);
  connect(LockOn, &QAction::triggered, this, [this] { LockOnClick(true); });
  connect(LockOff, &QAction::triggered, this, [this] { LockOnClick(false); });
  connect(HideOn, &QAction::triggered, this, [this] { HideOnClick(true); });
  connect(HideOff, &QAction::triggered, this, [this] { HideOnClick(false); });
  ExpandPopup->addSeparator();
  CheckAll = ExpandPopup->addAction(tr("&Select all"));
  CheckAll->setObjectName("CheckAll");
  UncheckAll = ExpandPopup->addAction(tr("&Unselect all"));
  UncheckAll->setObjectName("UncheckAll");
  connect(CheckAll, &QAction::triggered, this, [this] {
    // Marks every item checked, then notifies and reloads so the check boxes are redrawn.
    currentModel().tree.forEach([](CategoryItem& i) { i.checked = true; });
    currentModel().NotifyDictionaryChanged();
    reload();
  });
  connect(UncheckAll, &QAction::triggered, this, [this] {
    currentModel().tree.forEach([](CategoryItem& i) { i.checked = false; });
    currentModel().NotifyDictionaryChanged();
    reload();
  });
  QMenu* font = ExpandPopup->addMenu(tr("Font"));
  auto* sizes = new QActionGroup(this);
  const char* names[] = {"Smaller", "Small", "Normal", "Large", "Larger"};
  // Tags 1 to 5 go to AdjustFont. Tag 3 ("Normal") starts checked, and the action group keeps
  // exactly one size checked.
  for (int tag = 1; tag <= 5; ++tag) {
    QAction* a = font->addAction(tr(names[tag - 1]));
    a->setObjectName(QStringLiteral("Font%1").arg(tag));
    a->setCheckable(true);
    a->setChecked(tag == 3);
    sizes->addAction(a);
    connect(a, &QAction::triggered, this, [this, tag] { AdjustFont(tag); });
  }
}

void TCategoryTreeView::reload() {
  // Check boxes show only when CanSelect is on. The reset drops the view's expansion state, so the
  // walk below reopens each item whose flag is set. Children of collapsed items are still visited,
  // so their own flags are applied too.
  model_->showCheckBoxes = textSettings().CanSelect;
  model_->reset();
  std::function<void(const QModelIndex&)> expand = [&](const QModelIndex& parent) {
    for (int r = 0; r < model_->rowCount(parent); ++r) {
      const QModelIndex i = model_->index(r, 0, parent);
      if (model_->item(i)->expanded) setExpanded(i, true);
      expand(i);
    }
  };
  {
    // Blocks the view's signals while expanding, so the expanded handler does not fire for every
    // restored item and send a dictionary-changed notice each time.
    const QSignalBlocker block(this);
    expand({});
  }
  // The tree's own selected item becomes the current index again after the reset.
  if (CategoryItem* selected = currentModel().tree.selected())
    setCurrentIndex(model_->indexOf(selected));
}

std::vector<CategoryItem*> TCategoryTreeView::selectedItems() const {
  std::vector<CategoryItem*> out;
  // Indexes that map to no item are skipped. The view is one column, so each selected row gives
  // one item.
  for (const QModelIndex& i : selectionModel()->selectedIndexes())
    if (CategoryItem* item = model_->item(i)) out.push_back(item);
  return out;
}

void TCategoryTreeView::afterEdit() {
  reload();
  // The drop panel is marked for reloading because it is built from the same categories. The
  // buttons are then refreshed for the new tree.
  modelFileState().DropPanelLoaded = false;
  CallHook(mainWindowHooks().RefreshButtons);
}

void TCategoryTreeView::RemoveBtnClick() {
  treeEditor().Remove(selectedItems());
  afterEdit();
}

void TCategoryTreeView::LockOnClick(bool on) {
  // Locking acts on the current item only, not the whole selection. The state is stored under the
  // item's full path name, and the model is marked changed. The viewport is redrawn even when
  // there is no item.
  const QModelIndex i = currentIndex();
  if (CategoryItem* item = model_->item(i)) {
    currentModel().info.SetCategoryLocked(item->fullName(), on);
    currentModel().NotifyDictionaryChanged();
    SetModelChanged(true);
  }
  viewport()->update();
}

void TCategoryTreeView::HideOnClick(bool on) {
  const QModelIndex i = currentIndex();
  if (CategoryItem* item = model_->item(i)) {
    currentModel().info.SetCategoryHidden(item->fullName(), on);
    currentModel().NotifyDictionaryChanged();
    SetModelChanged(true);
  }
  viewport()->update();
}

void TCategoryTreeView::AdjustFont(int tag) {
  static const int sizes[] = {7, 8, 9, 10, 12};
  QFont f = font();
  // Tags are clamped to 1..5. Tag 3 gives 9 pt and tag 7 gives 12 pt. The size is also applied to
  // the main window's EListBox when the view sits in a TForm1.
  f.setPointSize(sizes[std::clamp(tag, 1, 5) - 1]);
  setFont(f);
  if (auto* main = qobject_cast<TForm1*>(window()))
    if (main->EListBox) main->EListBox->setFont(f);
}

void TCategoryTreeView::ExpandPopupPopup() {
  CategoryItem* item = model_->item(currentIndex());
  const CategoryTree& tree = currentModel().tree;
  // No item, or an item at absolute index 0, counts as no selection. An item whose text contains
  // '(' counts as a word entry: the Unbreakable submenu is hidden for it and its check marks are
  // not loaded.
  const bool sel = item && tree.absoluteIndex(item) > 0;
  const bool word = sel && item->text.contains(u'(');
  auto* main = qobject_cast<TForm1*>(window());
  auto enabledOf = [main](const char* name) {
    auto* w = main ? main->findChild<QWidget*>(name) : nullptr;
    return w && w->isEnabled();
  };
  // Remove also follows the tab's RemoveBtn, so the menu never allows a removal that the button
  // does not.
  Remove1->setEnabled(sel && enabledOf("RemoveBtn"));
  LockOn->setEnabled(sel);
  LockOff->setEnabled(sel);
  // The submenu's own action is found by object name among the menu's top-level actions.
  for (QAction* a : ExpandPopup->actions()) {
    if (a->objectName() == u"Unbreakable1") {
      a->setVisible(!word);
      a->setEnabled(sel);
    }
  }
  if (sel && !word) {
    const QString path = item->fullName();
    LockOn->setChecked(currentModel().info.IsCategoryLocked(path));
    LockOff->setChecked(!LockOn->isChecked());
    HideOn->setChecked(currentModel().info.IsCategoryHidden(path));
    HideOff->setChecked(!HideOn->isChecked());
  }
  // Select all and Unselect all show only when check boxes are shown, the same CanSelect setting
  // that reload() uses.
  CheckAll->setVisible(textSettings().CanSelect);
  UncheckAll->setVisible(textSettings().CanSelect);
}

void TCategoryTreeView::contextMenuEvent(QContextMenuEvent* event) {
  ExpandPopupPopup();
  ExpandPopup->popup(event->globalPos());
}

void TCategoryTreeView::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  // The base handler runs first so the current index is updated. Right presses then leave the
  // earlier drag state as it was.
  if (event->button() != Qt::RightButton) startDragAt(event->pos(), event->modifiers());
}

void TCategoryTreeView::startDragAt(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
  // A drag needs UserHasRight(18) plus either the DragDrop setting or Alt held. dragSource_ stores
  // the pressed item's absolute index, or -1 when no drag may start.
  const bool dragging =
      UserHasRight(18) && (textSettings().DragDrop || (modifiers & Qt::AltModifier));
  setDragEnabled(dragging);
  dragSource_ = dragging ? currentModel().tree.absoluteIndex(model_->item(indexAt(pos))) : -1;
}

void TCategoryTreeView::dragMoveEvent(QDragMoveEvent* event) {
  // Only drags from this view are taken. Holding the pointer on the top pixel row scrolls up one
  // step, but only while the scroll value is above 1.
  if (event->source() != this) {
    event->ignore();
    return;
  }
  if (event->position().y() < 1 && verticalScrollBar()->value() > 1)
    verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
  if (indexAt(event->position().toPoint()).isValid())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TCategoryTreeView::dropEvent(QDropEvent* event) {
  // With the action set to IgnoreAction, the view does not remove the dragged rows itself. The
  // move is made only through treeEditor().Drop in dropAt.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  dropAt(event->position().toPoint(), event->modifiers());
}

void TCategoryTreeView::dropAt(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
  const int target = currentModel().tree.absoluteIndex(model_->item(indexAt(pos)));
  const int source = dragSource_;
  // dragSource_ is cleared before the check, so a source never carries over to a later drop. Both
  // ends must map to items (index 0 or more). The Alt key is passed on to Drop.
  dragSource_ = -1;
  if (source < 0 || target < 0) return;
  treeEditor().Drop(source, target, modifiers & Qt::AltModifier);
  clearSelection();
  afterEdit();
}

TCategoryTreeView* InstallCategoryTree(TForm1* main, QWidget* categorizationTab,
                                       QBoxLayout* treeSide) {
  auto* view = new TCategoryTreeView(categorizationTab);
  auto* buttons = new QHBoxLayout;
  QToolButton* add = toolButton(categorizationTab, buttons, "AddBtn", QObject::tr("Add"));
  auto* addMenu = new QMenu(add);
  addMenu->setObjectName("AddItemsMenu");
  // The dialogs these open are connected by the windows that own them.
  const std::pair<const char*, const char*> items[] = {{"Words1", "Words / Phrases..."},
                                                       {"Categories1", "Categories..."},
                                                       {"RuleEdBtn", "Proximity Rule..."},
                                                       {"RegularExpression1", "RegEx..."}};
  // The Add menu's items start disabled.
  for (const auto& [name, caption] : items) {
    QAction* a = addMenu->addAction(QObject::tr(caption));
    a->setObjectName(name);
    a->setEnabled(false);
  }
  add->setMenu(addMenu);
  add->setPopupMode(QToolButton::InstantPopup);
  QToolButton* remove = toolButton(categorizationTab, buttons, "RemoveBtn", QObject::tr("Remove"));
  // Edit, Comment and Undo are created hidden but named, so the refresh hook can still set their
  // enabled state.
  toolButton(categorizationTab, buttons, "EditButton", QObject::tr("Edit"))->setVisible(false);
  toolButton(categorizationTab, buttons, "CommentBtn", QObject::tr("Comment"))->setVisible(false);
  toolButton(categorizationTab, buttons, "UndoCategorizationBtn", QObject::tr("Undo"))
      ->setVisible(false);
  buttons->addStretch();
  treeSide->addLayout(buttons);
  treeSide->addWidget(view);
  QObject::connect(remove, &QToolButton::clicked, view, &TCategoryTreeView::RemoveBtnClick);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                   [] { CallHook(mainWindowHooks().RefreshButtons); });

  // treeEditor's changed callback holds a single function. Installing another view replaces this
  // one, and then only that view reloads on tree edits.
  treeEditor().changed = [view] { view->reload(); };
  QObject::connect(main->DictNotebook, &QTabWidget::currentChanged, view,
                   [] { CallHook(mainWindowHooks().RefreshButtons); });

  // Runs on selection changes, notebook tab changes and after each edit. When RefreshButtons
  // returns nothing, every button keeps its current state.
  mainWindowHooks().RefreshButtons = [main, view] {
    const ProgramState& ps = programState();
    const std::vector<CategoryItem*> selection = view->selectedItems();
    PageInputs in;
    in.startingUp = ps.StartingUp;
    in.modelChosen = main->CategorizationList && main->CategorizationList->currentIndex() >= 0;
    in.treeCount = currentModel().tree.count();
    in.treeSelection = !selection.empty();
    in.canEditSelection = CanEditSelection(selection);
    in.rights = pageRights();
    const std::optional<PageButtons> b = RefreshButtons(in);
    if (!b) return;
    setEnabled(main, "AddBtn", b->AddBtn);
    setEnabled(main, "RemoveBtn", b->RemoveBtn);
    // Rules and patterns are edited one at a time.
    const bool editors = (selection.size() == 1 && (IsAtBracketItem(selection.front()->text) ||
                                                    selection.front()->text.startsWith(u'~'))) ||
                         std::none_of(selection.begin(), selection.end(), [](CategoryItem* i) {
                           return i->text.startsWith(u'~') || IsAtBracketItem(i->text);
                         });
    setEnabled(main, "EditButton", b->EditButton && editors);
    setEnabled(main, "SuggestBtn", b->SuggestBtn);
    setEnabled(main, "CommentBtn", b->CommentBtn && b->editingButtons);
    setEnabled(main, "SortBtn", b->SortBtn && b->editingButtons);
    setEnabled(main, "MergeBtn", b->MergeBtn && b->editingButtons);
    setEnabled(main, "ImportCatBtn", b->editingButtons);
    setEnabled(main, "ExportCatBtn", in.treeCount > 0);
    setEnabled(main, "PrintDictBtn", b->PrintDictBtn);
    setEnabled(main, "CategorizationList", b->CategorizationList);
    setEnabled(main, "OpenCategorizationBtn", b->OpenCategorizationBtn);
    setEnabled(main, "NewCategorizationBtn", b->NewCategorizationBtn);
    setEnabled(main, "SaveCategorizationDlg", b->SaveCategorizationDlg);
    setEnabled(main, "SaveCategorizationAsBtn", b->SaveCategorizationAsBtn);
    setEnabled(main, "PublishBtn", b->PublishBtn);
    setEnabled(main, "DescribeBtn", b->DescribeBtn);
    setEnabled(main, "DeleteCategorizationDlg", b->DeleteCategorizationDlg);
    setEnabled(main, "DragDrop", b->editingButtons);
    // Here the IsAddToSubstitution control is disabled and the setting itself is turned off.
    if (b->forceKeepAutospell) {
      setEnabled(main, "IsAddToSubstitution", false);
      textSettings().IsAddToSubstitution = false;
    }
    ApplyModelLocks(main);
    // On the dictionaries page, the progress text shows the count for the notebook's current tab.
    if (main->activePage() == PageDictionaries)
      SetProgressText(DictionaryCountText(main->DictNotebook->currentIndex(), currentModel()));
  };
  return view;
}

}  // namespace vx
