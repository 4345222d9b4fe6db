/*
 * TDropDlg is the widget around the DropPanel logic. It has a search box, Undo and close buttons,
 * TOPCAT listing the targets, AllCat showing the category picker, and WordLIst listing the
 * selection's words. Attach docks it into a host panel, whose direct children take its place while
 * the host is no wider than kCollapsedWidth. Drops reach it through an event filter on both tree
 * viewports and go through dropWords to MoveToDict. A panel undo line is added only when the
 * change journal grew. After each change, the DropPanelLoaded flags of the model file state and
 * tree editor decide whether the trees are rebuilt, and every path ends with ShowWordList and
 * CheckIfCanUndo; dialogs are left to the host callbacks.
 */
#include "dictionaries/DropPanelFrm.h"

#include <QBoxLayout>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

#include "data/ProjectPackage.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/Undo.h"
#include "services/Messages.h"

namespace vx {
namespace {

// At or below this width the host counts as closed; closing the panel shrinks the host to it.
constexpr int kCollapsedWidth = 25;
// The MIME format in which a host names the origin of its drop.
const QString kOriginFormat = QStringLiteral("application/x-verbolex-drop-origin");

// A QPointer, so DropDlg() returns null once the widget is destroyed.
QPointer<TDropDlg>& dropPanelInstance() {
  static QPointer<TDropDlg> panel;
  return panel;
}

bool editingRight() { return UserHasRight(18); }

QToolButton* tool(QWidget* parent, QBoxLayout* row, const char* name, const QString& caption,
                  const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  row->addWidget(b);
  return b;
}

QString notFound() { return QObject::tr("Not found"); }

}  // namespace

TDropDlg* DropDlg() { return dropPanelInstance(); }
void SetDropDlg(TDropDlg* panel) { dropPanelInstance() = panel; }

TDropDlg::TDropDlg(QWidget* parent) : QWidget(parent) {
  setObjectName("DropDlg");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  TopPanel = new QWidget(this);
  TopPanel->setObjectName("TopPanel");
  TopPanel->setAutoFillBackground(true);
  auto* top = new QHBoxLayout(TopPanel);
  top->setContentsMargins(1, 1, 1, 1);
  SearchBtn = tool(TopPanel, top, "SearchBtn", QStringLiteral("?"),
                   tr("Type in edit box to filter tree items"));
  SearchCode = new QLineEdit(TopPanel);
  SearchCode->setObjectName("SearchCode");
  top->addWidget(SearchCode, 1);
  UndoBtn = tool(TopPanel, top, "UndoBtn", tr("Undo"), tr("Undo change"));
  SpeedButton2 = tool(TopPanel, top, "SpeedButton2", QStringLiteral("«"), QString());
  layout->addWidget(TopPanel);

  TOPCAT = new QTreeWidget(this);
  TOPCAT->setObjectName("TOPCAT");
  StylePickerTree(TOPCAT);
  TOPCAT->setRootIsDecorated(false);
  TOPCAT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(TOPCAT);

  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName("Splitter1");
  AllCat = new QTreeWidget(Splitter1);
  AllCat->setObjectName("AllCat");
  StylePickerTree(AllCat);
  Panel1 = new QWidget(Splitter1);
  Panel1->setObjectName("Panel1");
  auto* words = new QVBoxLayout(Panel1);
  words->setContentsMargins(0, 0, 0, 0);
  WordLIst = new QListWidget(Panel1);
  WordLIst->setObjectName("WordLIst");
  words->addWidget(WordLIst);
  Splitter1->setSizes({300, 200});
  layout->addWidget(Splitter1, 1);

  CategoryPopup = new QMenu(AllCat);
  CategoryPopup->setObjectName("CategoryPopup");
  EditCategory = CategoryPopup->addAction(tr("Edit..."));
  RemoveCategory = CategoryPopup->addAction(tr("Remove..."));
  CategoryPopup->addSeparator();
  QAction* expand = CategoryPopup->addAction(tr("Expand all"));
  QAction* collapse = CategoryPopup->addAction(tr("Collapse all"));
  WordPopup = new QMenu(WordLIst);
  WordPopup->setObjectName("WordPopup");
  EditWord = WordPopup->addAction(tr("Edit"));
  RemoveWord = WordPopup->addAction(tr("Remove"));
  MoveWord = WordPopup->addAction(tr("Move to..."));
  AllCat->setContextMenuPolicy(Qt::CustomContextMenu);
  WordLIst->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(AllCat, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    CategoryPopupPopup();
    CategoryPopup->popup(AllCat->viewport()->mapToGlobal(at));
  });
  connect(WordLIst, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    WordPopupPopup();
    WordPopup->popup(WordLIst->viewport()->mapToGlobal(at));
  });
  connect(EditCategory, &QAction::triggered, this, &TDropDlg::EditCategoryClick);
  connect(RemoveCategory, &QAction::triggered, this, &TDropDlg::RemoveCategoryClick);
  connect(expand, &QAction::triggered, AllCat, &QTreeWidget::expandAll);
  connect(collapse, &QAction::triggered, AllCat, &QTreeWidget::collapseAll);
  connect(EditWord, &QAction::triggered, this, &TDropDlg::EditWordClick);
  connect(RemoveWord, &QAction::triggered, this, &TDropDlg::RemoveWordClick);
  connect(MoveWord, &QAction::triggered, this, &TDropDlg::MoveWordClick);
  connect(UndoBtn, &QToolButton::clicked, this, &TDropDlg::UndoBtnClick);
  // Closing shows the host's own controls again and gives all but kCollapsedWidth of the host's
  // width to its next splitter neighbour, or to the previous one when the host is last. Example:
  // [200, 600] becomes [25, 775].
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    QWidget* hostPanel = hostPanel_.data();
    hide();
    if (!hostPanel) return;
    for (QWidget* w : hostPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != this) w->show();
    if (auto* splitter = qobject_cast<QSplitter*>(hostPanel->parentWidget())) {
      QList<int> sizes = splitter->sizes();
      const int at = splitter->indexOf(hostPanel);
      const int next = at + 1 < sizes.size() ? at + 1 : at - 1;
      if (at >= 0 && next >= 0) {
        sizes[next] += sizes[at] - kCollapsedWidth;
        sizes[at] = kCollapsedWidth;
        splitter->setSizes(sizes);
      }
    }
  });
  // The filter text turns red when it is not blank and matches nothing.
  connect(SearchCode, &QLineEdit::textChanged, this, [this](const QString& text) {
    bool found = false;
    ApplyPickerFilter(AllCat, picker.filter(text, &found));
    QPalette p = SearchCode->palette();
    p.setColor(QPalette::Text, found || text.trimmed().isEmpty() ? Qt::black : Qt::red);
    SearchCode->setPalette(p);
  });
  // A target and a category are never selected together.
  connect(TOPCAT, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!TOPCAT->selectedItems().isEmpty()) {
      const QSignalBlocker block(AllCat);
      AllCat->clearSelection();
      AllCat->setCurrentItem(nullptr);
    }
    ShowWordList();
  });
  connect(AllCat, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!AllCat->selectedItems().isEmpty()) {
      const QSignalBlocker block(TOPCAT);
      TOPCAT->clearSelection();
      TOPCAT->setCurrentItem(nullptr);
    }
    ShowWordList();
  });
  // Keeps the word list one pixel tall instead of zero: [500, 0] becomes [499, 1], so the handle
  // can still be dragged back.
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
    QList<int> sizes = Splitter1->sizes();
    if (sizes.size() == 2 && sizes[1] == 0) {
      sizes[0] -= 1;
      sizes[1] = 1;
      Splitter1->setSizes(sizes);
    }
  });
  // Drag and drop events reach the viewport, not the tree itself, so the filter sits there.
  for (QTreeWidget* tree : {TOPCAT, AllCat}) {
    tree->viewport()->setAcceptDrops(true);
    tree->viewport()->installEventFilter(this);
  }
}

void TDropDlg::Attach(QWidget* hostPanel) {
  if (!hostPanel) return;
  // Attaching to the same host again skips reparenting and only refreshes colour, visibility and
  // contents.
  if (hostPanel_ != hostPanel) {
    // The host left behind shows its own controls again.
    if (QWidget* previous = hostPanel_.data()) {
      previous->removeEventFilter(this);
      for (QWidget* w : previous->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != this) w->show();
    }
    hostPanel_ = hostPanel;
    setParent(hostPanel, Qt::Widget);
    if (hostPanel->layout()) hostPanel->layout()->addWidget(this);
    hostPanel->installEventFilter(this);
  }
  QPalette p = TopPanel->palette();
  p.setColor(QPalette::Window, hostPanel->palette().color(QPalette::Button));
  TopPanel->setPalette(p);
  followHostWidth();
  loadIfStale();
  // Undo state is checked only once the category tree has items.
  if (AllCat->topLevelItemCount() > 0) CheckIfCanUndo();
}

void TDropDlg::followHostWidth() {
  QWidget* hostPanel = hostPanel_.data();
  if (!hostPanel) return;
  const bool open = hostPanel->width() > kCollapsedWidth;
  // The host's own controls stand for the panel while it is closed.
  for (QWidget* w : hostPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != this && w->isHidden() != open) w->setVisible(!open);
  // Visibility is changed only when it differs from the wanted state.
  if (isHidden() == open) setVisible(open);
}

void TDropDlg::loadIfStale() {
  // Either editor clears its flag when the model changes, and that triggers a rebuild.
  if (!modelFileState().DropPanelLoaded || !treeEditor().DropPanelLoaded) LoadDropDict();
}

void TDropDlg::LoadDropDict() {
  const TCategorizationModel& model = currentModel();
  {
    const QSignalBlocker block(TOPCAT);
    TOPCAT->clear();
    for (const QString& target : DropTargets(model.info))
      new QTreeWidgetItem(TOPCAT, QStringList{target});
    // The target list is sized to fit all rows exactly: rows × the larger of row height and font
    // height, plus frames and 1. Its scrollbar is off.
    const int line = TOPCAT->topLevelItemCount() > 0
                         ? TOPCAT->visualItemRect(TOPCAT->topLevelItem(0)).height()
                         : 0;
    TOPCAT->setFixedHeight(TOPCAT->topLevelItemCount() * std::max(line, fontMetrics().height()) +
                           2 * TOPCAT->frameWidth() + 1);
  }
  // While mappingRunning is set, the category tree and search text are left alone; only the
  // targets and words are refreshed.
  if (!mappingRunning) {
    // Under the inclusion lock the picker is empty, so no categories are shown.
    if (model.info.lock(ModelLock::Inclusion))
      picker = CategoryPicker();
    else
      picker = CategoryPicker::fromTree(model.tree, false);
    FillPickerTree(AllCat, picker, false);
    SearchCode->clear();
  }
  WordLIst->clear();
  modelFileState().DropPanelLoaded = true;
  treeEditor().DropPanelLoaded = true;
  ShowWordList();
}

DropSelection TDropDlg::selection() const {
  DropSelection s;
  // A selected target wins. Otherwise the current category is resolved through the picker to its
  // model id and text, and an unresolved one gives an empty selection.
  if (QTreeWidgetItem* target = TOPCAT->currentItem(); target && target->isSelected()) {
    s.target = target->text(0);
    return s;
  }
  if (QTreeWidgetItem* category = AllCat->currentItem(); category && category->isSelected()) {
    const int i = PickerIndexOf(category);
    if (i >= 0 && i < picker.size()) {
      s.categoryId = picker.nodes[i].modelId;
      s.categoryText = picker.nodes[i].text;
    }
  }
  return s;
}

void TDropDlg::ShowWordList() {
  WordLIst->clear();
  const DropSelection s = selection();
  if (s.isEmpty()) return;
  // A failure while listing words leaves the list empty rather than reaching the caller.
  try {
    WordLIst->addItems(DropWordList(currentModel(), s));
  } catch (const std::exception&) {
  }
}

void TDropDlg::CheckIfCanUndo() {
  const ChangeJournal& journal = changeJournal();
  const bool right = editingRight();
  const bool enabled = CanUndoDrop(dropUndoList(), journal, right);
  UndoBtn->setEnabled(enabled);
  const QString file = UndoService::JournalFileName(undoService().modelFile());
  // The main undo buttons also come on when the journal is empty but the model has a journal file
  // on disk.
  const bool mainUndo = right && (!journal.isEmpty() ||
                                  (!undoService().modelFile().isEmpty() && QFile::exists(file)));
  if (host.setMainUndoButtons) host.setMainUndoButtons(mainUndo);
  // The hint describes the newest journal entry, which need not be the panel's own last line.
  UndoBtn->setToolTip(enabled ? DropUndoHint(journal.entries().back()) : tr("Undo change"));
  UndoBtn->update();
}

bool TDropDlg::AddUndoDropList(const QString& origin) {
  const bool added = dropUndoList().AddUndoDropList(changeJournal(), origin);
  CheckIfCanUndo();
  return added;
}

bool TDropDlg::MouseOverDropPanel(int x, int y) const {
  return isVisible() && vx::MouseOverDropPanel(width(), height(), x, y);
}

bool TDropDlg::SelectItemUnderAbsY(int screenY) {
  if (!isVisible()) return false;
  const int categoryY = AllCat->viewport()->mapFromGlobal(QPoint(0, screenY)).y();
  if (categoryY >= 0) {
    QTreeWidgetItem* item = AllCat->itemAt(4, categoryY);
    if (!item) return false;
    AllCat->setCurrentItem(item);
    item->setSelected(true);
    return true;
  }
  const int targetY = TOPCAT->viewport()->mapFromGlobal(QPoint(0, screenY)).y();
  if (targetY < 0) return false;
  QTreeWidgetItem* item = TOPCAT->itemAt(4, targetY);
  if (!item) return false;
  TOPCAT->setCurrentItem(item);
  item->setSelected(true);
  return true;
}

bool TDropDlg::dropWords(const QString& words, const QString& origin) {
  if (!editingRight()) return false;
  TCategorizationModel& model = currentModel();
  // The journal size before the move, compared afterwards to see whether a change was written.
  const int before = changeJournal().size();
  MoveToDictActions actions;
  actions.askSubstitution = [this](const QString& word) {
    // Substitutions start with an empty replacement.
    return host.askSubstitution && host.askSubstitution(word, QString());
  };
  actions.addToNewCategory = host.addToNewCategory;
  const bool moved =
      MoveToDict(words, selection(), model, treeEditor(), exclusionEditor(), actions);
  // Only a drop that wrote a change can be taken back.
  if (moved && changeJournal().size() > before)
    AddUndoDropList(origin.isEmpty() ? PanelOrigin(changeJournal()) : origin);
  if (moved && host.dictionariesChanged) host.dictionariesChanged();
  // After a rebuild, the category selected before is found again by model id.
  if (!modelFileState().DropPanelLoaded || !treeEditor().DropPanelLoaded) {
    const DropSelection s = selection();
    LoadDropDict();
    if (const int i = picker.indexOfModelId(s.categoryId); i >= 0)
      AllCat->setCurrentItem(PickerItemAt(AllCat, i));
  }
  ShowWordList();
  CheckIfCanUndo();
  return moved;
}

void TDropDlg::UndoBtnClick() {
  // Takes back the panel's newest line by its journal id.
  if (!dropUndoList().isEmpty()) undoService().PerformUndoFromId(dropUndoList().lastUndoId(), true);
  if (!modelFileState().DropPanelLoaded || !treeEditor().DropPanelLoaded) LoadDropDict();
  if (host.dictionariesChanged) host.dictionariesChanged();
  ShowWordList();
  CheckIfCanUndo();
}

CategoryItem* TDropDlg::selectedCategoryItem() const {
  const DropSelection s = selection();
  return s.isCategory() ? currentModel().tree.findById(s.categoryId) : nullptr;
}

CategoryItem* TDropDlg::selectedWordItem() const {
  CategoryItem* category = selectedCategoryItem();
  QListWidgetItem* line = WordLIst->currentItem();
  if (!category || !line) return nullptr;
  // Only a child whose text starts with the word and " (" matches, i.e. a weighted entry; the
  // first match wins.
  const QString prefix = line->text().trimmed() + QStringLiteral(" (");
  for (const auto& child : category->children())
    if (child->text.startsWith(prefix)) return child.get();
  return nullptr;
}

void TDropDlg::afterPanelAction(bool changed) {
  // Unlike dropWords, this adds an undo line whenever `changed` is true, without checking the
  // journal size.
  if (changed) AddUndoDropList(PanelOrigin(changeJournal()));
  if (!modelFileState().DropPanelLoaded || !treeEditor().DropPanelLoaded) {
    const DropSelection s = selection();
    LoadDropDict();
    if (const int i = picker.indexOfModelId(s.categoryId); i >= 0)
      AllCat->setCurrentItem(PickerItemAt(AllCat, i));
  }
  if (host.dictionariesChanged) host.dictionariesChanged();
  ShowWordList();
  CheckIfCanUndo();
}

void TDropDlg::EditWordClick() {
  QListWidgetItem* line = WordLIst->currentItem();
  if (!line || !editingRight()) return;
  const DropSelection s = selection();
  const QString word = line->text();
  if (s.target == kSubstitutionTarget) {
    // A substitution line is split at " = " into the word and its replacement for the edit dialog.
    const int at = word.indexOf(QStringLiteral(" = "));
    if (host.askSubstitution)
      host.askSubstitution(at < 0 ? word : word.left(at), at < 0 ? QString() : word.mid(at + 3));
  } else if (s.target == kExclusionTarget) {
    if (host.editExclusion) host.editExclusion(word);
  } else if (s.isCategory()) {
    CategoryItem* item = selectedWordItem();
    if (!item) {
      ShowMessageText(notFound());
      return;
    }
    if (host.editTreeItem) host.editTreeItem(item);
  } else {
    return;
  }
  afterPanelAction(true);
}

void TDropDlg::RemoveWordClick() {
  QListWidgetItem* line = WordLIst->currentItem();
  if (!line || !editingRight()) return;
  const DropSelection s = selection();
  const QString word = line->text();
  if (s.target == kSubstitutionTarget) {
    // The substitution itself goes (with its "DS" entry), not a lexicon line.
    const int at = word.indexOf(QStringLiteral(" = "));
    // The substitution row is found by its word, the text before " = ".
    const int row = substitutionEditor().SubGridIndexof(at < 0 ? word : word.left(at));
    if (row < 0) {
      ShowMessageText(notFound());
      return;
    }
    substitutionEditor().RemoveRows({row});
    currentModel().NotifyDictionaryChanged();
  } else if (s.target == kExclusionTarget) {
    exclusionEditor().Remove({word});
    currentModel().NotifyDictionaryChanged();
  } else if (s.isCategory()) {
    CategoryItem* item = selectedWordItem();
    if (!item) {
      ShowMessageText(notFound());
      return;
    }
    if (host.removeTreeItem) host.removeTreeItem(item);
  } else {
    return;
  }
  afterPanelAction(true);
}

void TDropDlg::MoveWordClick() {
  if (!editingRight()) return;
  CategoryItem* item = selectedWordItem();
  if (!item) {
    if (WordLIst->currentItem() && selection().isCategory()) ShowMessageText(notFound());
    return;
  }
  if (host.moveTreeItem && host.moveTreeItem(item)) afterPanelAction(true);
}

void TDropDlg::EditCategoryClick() {
  CategoryItem* item = selectedCategoryItem();
  if (!item) {
    ShowMessageText(notFound());
    return;
  }
  if (host.editTreeItem) host.editTreeItem(item);
  // The item keeps its id; its new name is shown.
  const int i = picker.indexOfModelId(item->id());
  // The edit may have removed the item, so the tree is checked before its new text is shown.
  if (i >= 0 && currentModel().tree.contains(item)) {
    picker.nodes[i].text = item->text;
    if (QTreeWidgetItem* shown = PickerItemAt(AllCat, i)) shown->setText(0, item->text);
  }
  afterPanelAction(false);
}

void TDropDlg::RemoveCategoryClick() {
  CategoryItem* item = selectedCategoryItem();
  if (!item) {
    ShowMessageText(notFound());
    return;
  }
  if (host.removeTreeItem && host.removeTreeItem(item)) {
    // Marks the model state stale so afterPanelAction rebuilds the category tree without the
    // removed item.
    modelFileState().DropPanelLoaded = false;
    afterPanelAction(false);
  }
}

void TDropDlg::CategoryPopupPopup() {
  const DropSelection s = selection();
  // Only real categories get Edit and Remove; a category whose name equals a target name does not.
  const bool on =
      s.isCategory() && editingRight() &&
      !QStringList{kExclusionTarget, kSubstitutionTarget, kNewCategoryTarget, kRootTarget}.contains(
          s.categoryText);
  EditCategory->setVisible(on);
  RemoveCategory->setVisible(on);
  // Action 2 is the separator after Edit and Remove.
  CategoryPopup->actions().at(2)->setVisible(on);
}

void TDropDlg::WordPopupPopup() {
  const bool word = WordLIst->currentItem() != nullptr && editingRight();
  EditWord->setEnabled(word);
  RemoveWord->setEnabled(word);
  MoveWord->setEnabled(word && selection().isCategory());
  CheckIfCanUndo();
}

bool TDropDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hostPanel_ && event->type() == QEvent::Resize) {
    const int w = hostPanel_->width();
    // Host widths of 150 or more are remembered.
    if (w >= 150) rememberedWidth = w;
    followHostWidth();
    // Returns false so the host still handles its own resize.
    return false;
  }
  const bool over = watched == TOPCAT->viewport() || watched == AllCat->viewport();
  if (!over) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    auto* view = watched == TOPCAT->viewport() ? TOPCAT : AllCat;
    QTreeWidgetItem* item = view->itemAt(drag->position().toPoint());
    // A drag is accepted only over an item, with text data and the editing right. Hovering selects
    // that item, so selection() reports the drop target.
    if (drag->mimeData()->hasText() && item && editingRight()) {
      view->setCurrentItem(item);
      item->setSelected(true);
      drag->acceptProposedAction();
    } else {
      drag->ignore();
    }
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    auto* view = watched == TOPCAT->viewport() ? TOPCAT : AllCat;
    QTreeWidgetItem* item = view->itemAt(drop->position().toPoint());
    // A drop off any item, or without text, is swallowed with nothing done.
    if (!item || !drop->mimeData()->hasText()) return true;
    view->setCurrentItem(item);
    item->setSelected(true);
    // The origin is optional; when it is empty, dropWords writes the panel's own origin.
    const QString origin = QString::fromUtf8(drop->mimeData()->data(kOriginFormat));
    // A refused drop leaves the dragged rows in their grid.
    if (dropWords(drop->mimeData()->text(), origin))
      drop->acceptProposedAction();
    else
      drop->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vx
