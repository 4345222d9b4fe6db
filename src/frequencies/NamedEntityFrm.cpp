/*
 * Builds the named-entity window: a button bar, the entity grid, the dictionaries drop panel and
 * the related-items tree, all inside one splitter. Every outside service comes through the shared
 * NamedEntityWindowHost. An empty host member disables its command in RefreshMenus and makes the
 * matching click do nothing. The grid mirrors namedEntities().Rows row for row, and removeRows
 * erases from both together. A mouse selection in the grid fills the related-items tree once the
 * button is released. Commands that move items into a dictionary or exclusion list then remove the
 * matching grid rows and notify the current model.
 */
#include "frequencies/NamedEntityFrm.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ExclusionEdits.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/NamedEntities.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

const QString kTableTitle = QStringLiteral("Extracted Named Entities");

// The parent widget must already have a layout, because the button is added to it directly.
QPushButton* barButton(QWidget* bar, const char* name, const QString& text, const QString& hint) {
  auto* b = new QPushButton(text, bar);
  b->setObjectName(name);
  b->setToolTip(hint);
  bar->layout()->addWidget(b);
  return b;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

// With no mayModifyModel check installed, changes are allowed.
bool mayModify() {
  const NamedEntityWindowHost& host = namedEntityWindowHost();
  return !host.mayModifyModel || host.mayModifyModel();
}

// The related item's text before " (".
QString relatedText(const QString& text) {
  // For example, "Paris (12)" gives "Paris", which undoes the " (total)" suffix that
  // showRelatedItems appends. Text without " (" is returned whole.
  const qsizetype p = text.indexOf(QStringLiteral(" ("));
  return p < 0 ? text : text.left(p);
}

// The grid hands its drags to the window, which knows what they carry.
class EntityGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  std::function<void()> dragStarted;

 protected:
  // Replaces QTableWidget's own drag, so only the window's dragStarted builds what a drag carries.
  void startDrag(Qt::DropActions) override {
    if (dragStarted) dragStarted();
  }
};

}  // namespace

NamedEntityWindowHost& namedEntityWindowHost() {
  // A function-local static, so every caller in the program sees and fills the same host.
  static NamedEntityWindowHost host;
  return host;
}

TNamedEntityDlg::TNamedEntityDlg(QWidget* parent) : QWidget(parent) {
  setObjectName("NamedEntityDlg");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  PhraseBar = new QWidget(this);
  PhraseBar->setObjectName("PhraseBar");
  auto* bar = new QHBoxLayout(PhraseBar);
  bar->setContentsMargins(4, 2, 4, 2);
  MenuBtn = barButton(PhraseBar, "MenuBtn", tr("Lists"), tr("Add to / remove from a list"));
  FindNRBtn = barButton(PhraseBar, "FindNRBtn", tr("Search"), tr("Search"));
  PGrid = barButton(PhraseBar, "PGrid", tr("Guidelines"), tr("Guidelines"));
  PGrid->setCheckable(true);
  SettingsBtn = barButton(PhraseBar, "SettingsBtn", tr(" Settings"), tr("Settings"));
  AIBtn = barButton(PhraseBar, "AIBtn", tr("AI"), tr("AI"));
  bar->addStretch(1);
  Panel14 = new QWidget(PhraseBar);
  Panel14->setObjectName("Panel14");
  auto* outputs = new QHBoxLayout(Panel14);
  outputs->setContentsMargins(0, 0, 0, 0);
  SavePhrasesBtn = barButton(Panel14, "SavePhrasesBtn", tr("Save"), tr("Save phrases"));
  PrintPhrasesBtn = barButton(Panel14, "PrintPhrasesBtn", tr("Print"), tr("Print phrases"));
  Keep3 = barButton(Panel14, "Keep3", tr("Report"),
                    tr("Append table to report\r\nPress SHIFT key to edit/enter description"));
  bar->addWidget(Panel14);
  layout->addWidget(PhraseBar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("NESplitter");
  DropPanel5 = new QWidget(splitter);
  DropPanel5->setObjectName("DropPanel5");
  auto* drop = new QVBoxLayout(DropPanel5);
  drop->setContentsMargins(0, 0, 0, 0);
  // SpeedButton2 and the splitter's first pane get no behaviour here; the width of 25 matches the
  // first splitter size set below.
  SpeedButton2 = new QPushButton(QStringLiteral("\u00bb"), DropPanel5);
  SpeedButton2->setObjectName("SpeedButton2");
  drop->addWidget(SpeedButton2);
  auto* dictionaries = new QLabel(tr("Dictionaries"), DropPanel5);
  dictionaries->setObjectName("DictionariesLabel");
  // The label takes the height so that a docked panel gets it when the label hides.
  drop->addWidget(dictionaries, 1, Qt::AlignTop);
  DropPanel5->setMinimumWidth(25);

  auto* grid = new EntityGrid(0, 3, splitter);
  NEGrid = grid;
  NEGrid->setDragEnabled(true);
  NEGrid->setDragDropMode(QAbstractItemView::DragOnly);
  // EntityDragData returns null when changes are not allowed or nothing is selected. In that case
  // no drag starts.
  grid->dragStarted = [this] {
    QMimeData* data = EntityDragData();
    if (!data) return;
    // The items are read before exec, because the QDrag takes ownership of `data`.
    const QStringList items = data->text().split(u'\n');
    auto* drag = new QDrag(NEGrid);
    drag->setMimeData(data);
    // The drop panel takes the items with a move; then they leave the grid.
    if (drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction) == Qt::MoveAction) {
      RemoveMovedRows(items);
      currentModel().NotifyDictionaryChanged();
    }
  };
  NEGrid->setObjectName("NEGrid");
  // The three columns ENTITY, TOTAL and UNIQUE match what ShowRows fills. ShowCategories may add a
  // fourth.
  NEGrid->setHorizontalHeaderLabels({"ENTITY", "TOTAL", "UNIQUE"});
  QFont bold = NEGrid->horizontalHeader()->font();
  bold.setBold(true);
  NEGrid->horizontalHeader()->setFont(bold);
  NEGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  NEGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  NEGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  NEGrid->setSortingEnabled(false);
  NEGrid->setColumnWidth(0, 200);
  NEGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter on the viewport tracks mouse presses. This tells a mouse selection apart from a
  // keyboard selection (see eventFilter).
  NEGrid->viewport()->installEventFilter(this);

  RightPanel = new QWidget(splitter);
  RightPanel->setObjectName("RightPanel");
  auto* right = new QVBoxLayout(RightPanel);
  right->setContentsMargins(0, 0, 0, 0);
  auto* panel1 = new QWidget(RightPanel);
  panel1->setObjectName("Panel1");
  panel1->setLayout(new QHBoxLayout);
  panel1->layout()->setContentsMargins(0, 0, 0, 0);
  SuggestMenuBtn =
      barButton(panel1, "SuggestMenuBtn", tr("Lists"), tr("Add to / remove from a list"));
  right->addWidget(panel1);
  RelatedItems = new QTreeWidget(RightPanel);
  RelatedItems->setObjectName("RelatedItems");
  RelatedItems->setHeaderHidden(true);
  RelatedItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  RelatedItems->setContextMenuPolicy(Qt::CustomContextMenu);
  right->addWidget(RelatedItems, 1);
  // Only the grid grows when the window is resized. The drop panel and the related-items panel
  // keep their widths.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 0);
  splitter->setSizes({25, 400, RightPanel->sizeHint().width()});
  layout->addWidget(splitter, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  connect(menuItem(PopupMenu1, "Remove1", tr("Remove")), &QAction::triggered, this,
          [this] { RemoveClick(); });
  connect(menuItem(PopupMenu1, "Find1", tr("Find...")), &QAction::triggered, this, [] {
    if (namedEntityWindowHost().showFind) namedEntityWindowHost().showFind();
  });
  QMenu* copy = PopupMenu1->addMenu(tr("Copy"));
  copy->setObjectName("Copy1");
  const char* copyNames[] = {"Tableastext1", "TableasHTML1", "Tableasbitmap1"};
  const QString copyCaptions[] = {tr("Table as text"), tr("Table as HTML"), tr("Table as bitmap")};
  // The kind values 0, 1 and 2 follow copyNames, and they are passed to copyGrid as text, HTML and
  // bitmap.
  for (int kind = 0; kind < 3; ++kind)
    connect(menuItem(copy, copyNames[kind], copyCaptions[kind]), &QAction::triggered, this,
            [this, kind] {
              if (namedEntityWindowHost().copyGrid) namedEntityWindowHost().copyGrid(NEGrid, kind);
            });
  PopupMenu1->addSeparator();
  connect(menuItem(PopupMenu1, "Addtocategorization1", tr("Add to Categorization...")),
          &QAction::triggered, this, [this] { Addtocategorization1Click(); });
  connect(menuItem(PopupMenu1, "AddtoexclusionList1", tr("Add to Exclusion List...")),
          &QAction::triggered, this, [this] { AddtoexclusionList1Click(); });
  PopupMenu1->addSeparator();
  connect(menuItem(PopupMenu1, "KeywordinContext1", tr("Keyword-in-Context...")),
          &QAction::triggered, this, [this] { KeywordInContextClick(); });

  SuggestPopup = new QMenu(this);
  SuggestPopup->setObjectName("SuggestPopup");
  connect(menuItem(SuggestPopup, "Toexclusionlist1", tr("To exclusion list")), &QAction::triggered,
          this, [this] { Toexclusionlist1Click(); });
  connect(menuItem(SuggestPopup, "Tocategorization1", tr("To categorization")), &QAction::triggered,
          this, [this] { Tocategorization1Click(); });
  connect(menuItem(SuggestPopup, "Keywordincontext2", tr("Keyword-in-context")),
          &QAction::triggered, this, [this] { SuggestKwicClick(); });
  SuggestPopup->addSeparator();
  connect(menuItem(SuggestPopup, "CheckSelected1", tr("Check selected item(s)")),
          &QAction::triggered, this, [this] { CheckSelected(true); });
  connect(menuItem(SuggestPopup, "UncheckSelected1", tr("Uncheck selected item(s)")),
          &QAction::triggered, this, [this] { CheckSelected(false); });

  // Menu states are refreshed right before each popup, so they match the current selection and
  // host.
  connect(MenuBtn, &QPushButton::clicked, this, [this] {
    RefreshMenus();
    PopupMenu1->popup(MenuBtn->mapToGlobal(QPoint(0, MenuBtn->height())));
  });
  connect(NEGrid, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    RefreshMenus();
    PopupMenu1->popup(NEGrid->viewport()->mapToGlobal(at));
  });
  connect(SuggestMenuBtn, &QPushButton::clicked, this, [this] {
    RefreshMenus();
    SuggestPopup->popup(SuggestMenuBtn->mapToGlobal(QPoint(0, SuggestMenuBtn->height())));
  });
  connect(RelatedItems, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    RefreshMenus();
    SuggestPopup->popup(RelatedItems->viewport()->mapToGlobal(at));
  });
  connect(RelatedItems, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshMenus(); });
  connect(RelatedItems, &QTreeWidget::itemChanged, this, [this] { RefreshMenus(); });
  connect(FindNRBtn, &QPushButton::clicked, this, [this] { FindNRBtnClick(); });
  connect(SettingsBtn, &QPushButton::clicked, this,
          [] { ShowExtractionSettings(PageNamedEntity); });
  connect(PGrid, &QPushButton::toggled, NEGrid, &QTableWidget::setAlternatingRowColors);
  connect(AIBtn, &QPushButton::clicked, this, [this] {
    if (namedEntityWindowHost().showAIMenu) namedEntityWindowHost().showAIMenu(AIBtn);
  });
  connect(SavePhrasesBtn, &QPushButton::clicked, this, [this] {
    if (namedEntityWindowHost().saveGrid) namedEntityWindowHost().saveGrid(NEGrid, kTableTitle);
  });
  connect(PrintPhrasesBtn, &QPushButton::clicked, this, [this] {
    if (namedEntityWindowHost().printGrid) namedEntityWindowHost().printGrid(NEGrid, kTableTitle);
  });
  connect(Keep3, &QPushButton::clicked, this, [this] {
    if (namedEntityWindowHost().appendToReport)
      namedEntityWindowHost().appendToReport(NEGrid, kTableTitle);
  });
  connect(NEGrid, &QTableWidget::itemSelectionChanged, this, [this] {
    QStringList texts;
    for (const QModelIndex& i : NEGrid->selectionModel()->selectedRows(0))
      texts << i.data().toString();
    selectionText_ = texts.join(u'\n');
    // Marks the change as mouse-driven only while a button is held. The release in eventFilter
    // then loads the related items.
    mouseSelection_ = mousePressed_;
    RefreshMenus();
  });
  // ShowRows runs each time the extraction fills its rows. The destructor clears this callback.
  namedEntities().gridFilled = [this] { ShowRows(); };
  ShowRows();
}

// Without this, the extraction would call into a window that no longer exists.
TNamedEntityDlg::~TNamedEntityDlg() { namedEntities().gridFilled = nullptr; }

void TNamedEntityDlg::ATtach() {
  QWidget* page = namedEntityWindowHost().dockPage ? namedEntityWindowHost().dockPage() : nullptr;
  if (!page) return;
  // Created as the page's child, the window still needs its place in the page's layout.
  if (parentWidget() != page || !page->layout() || page->layout()->indexOf(this) < 0) {
    if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
    setParent(page, Qt::Widget);
    if (!page->layout()) {
      auto* l = new QVBoxLayout(page);
      l->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(this);
  }
  show();
  RefreshMenus();
}

void TNamedEntityDlg::FindNRBtnClick() {
  try {
    namedEntities().FindNRBtnClick();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // The wider first column is set even when the search threw an error.
  NEGrid->setColumnWidth(0, 300);
}

void TNamedEntityDlg::ClearGrid() {
  NEGrid->clearContents();
  NEGrid->setRowCount(0);
  RelatedItems->clear();
  RefreshMenus();
}

// Rebuilds the grid from namedEntities().Rows, so grid row r always shows Rows[r].
void TNamedEntityDlg::ShowRows() {
  const std::vector<NamedEntityRow>& rows = namedEntities().Rows;
  // Updates stay off while items are created, so the grid repaints once at the end.
  NEGrid->setUpdatesEnabled(false);
  NEGrid->clearContents();
  NEGrid->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    NEGrid->setItem(r, 0, new QTableWidgetItem(rows[r].shown));
    for (int c = 1; c <= 2; ++c) {
      auto* item = new QTableWidgetItem(QString::number(c == 1 ? rows[r].total : rows[r].unique));
      item->setTextAlignment(Qt::AlignCenter);
      NEGrid->setItem(r, c, item);
    }
  }
  // Drops any CATEGORY column from an earlier AI run, because the new rows no longer match those
  // answers.
  if (NEGrid->columnCount() > 3) NEGrid->setColumnCount(3);
  NEGrid->resizeColumnToContents(0);
  // The width fits the contents plus 4 pixels, capped at 300. Contents of 180 give 184; contents
  // of 350 give 300.
  NEGrid->setColumnWidth(0, std::min(300, NEGrid->columnWidth(0) + 4));
  NEGrid->setUpdatesEnabled(true);
  NEGrid->clearSelection();
  RefreshMenus();
}

QStringList TNamedEntityDlg::SelectedItems() const {
  QList<int> rows;
  for (const QModelIndex& i : NEGrid->selectionModel()->selectedRows(0)) rows << i.row();
  // The rows are sorted from last to first, which gives the "last row first" order of the result.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  QStringList items;
  for (int r : rows)
    if (const QTableWidgetItem* item = NEGrid->item(r, 0)) items << MakeVariableName(item->text());
  // Only checked children are counted here, not merely selected ones. The loop condition also
  // covers a tree with no root.
  for (int i = 0;
       RelatedItems->topLevelItemCount() && i < RelatedItems->topLevelItem(0)->childCount(); ++i) {
    const QTreeWidgetItem* child = RelatedItems->topLevelItem(0)->child(i);
    if (child->checkState(0) == Qt::Checked) items << MakeVariableName(relatedText(child->text(0)));
  }
  return items;
}

void TNamedEntityDlg::removeRows(QList<int> rows) {
  // Rows are removed from the highest index down, so each removal leaves the lower indices still
  // valid. unique needs the list sorted first. For example, {2, 5, 2} becomes {5, 2}.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<NamedEntityRow>& model = namedEntities().Rows;
  for (int r : rows) {
    NEGrid->removeRow(r);
    // The bounds check keeps a grid that has more rows than the model from erasing out of range.
    if (r < int(model.size())) model.erase(model.begin() + r);
  }
  RefreshMenus();
}

void TNamedEntityDlg::RemoveClick() {
  QList<int> rows;
  for (const QModelIndex& i : NEGrid->selectionModel()->selectedRows(0)) rows << i.row();
  removeRows(rows);
}

void TNamedEntityDlg::RemoveMovedRows(const QStringList& items) {
  // The item is matched by its dictionary name (MakeVariableName), the same form SelectedItems
  // produces.
  const std::set<QString> moved(items.begin(), items.end());
  QList<int> rows;
  for (const QModelIndex& i : NEGrid->selectionModel()->selectedRows(0)) rows << i.row();
  // The selected rows are removed as well, even if their names were not among the items.
  // removeRows drops any duplicate indices.
  for (int r = 0; r < NEGrid->rowCount(); ++r)
    if (const QTableWidgetItem* item = NEGrid->item(r, 0);
        item && moved.count(MakeVariableName(item->text())))
      rows << r;
  removeRows(rows);
}

void TNamedEntityDlg::Addtocategorization1Click() {
  const QStringList items = SelectedItems();
  if (items.isEmpty() || !addWordsHooks().showAddWords || !mayModify()) return;
  AddWordsRequest request;
  request.items = items;
  // The rows stay in the grid when the add-words dialog reports that nothing was added.
  if (!addWordsHooks().showAddWords(request)) return;
  RemoveMovedRows(items);
  currentModel().NotifyDictionaryChanged();
}

void TNamedEntityDlg::AddtoexclusionList1Click() {
  const QStringList items = SelectedItems();
  if (items.isEmpty() || !mayModify()) return;
  exclusionEditor().AddWordsToExclusionList(items);
  currentModel().NotifyDictionaryChanged();
  RemoveMovedRows(items);
}

void TNamedEntityDlg::KeywordInContextClick() {
  const QStringList items = SelectedItems();
  // The items are joined with ";", the form showInContext expects.
  if (!items.isEmpty() && namedEntityWindowHost().showInContext)
    namedEntityWindowHost().showInContext(items.join(u';'));
}

namespace {

// Selected grid rows, then related items that are checked or selected.
QStringList relatedActionItems(const TNamedEntityDlg& dlg) {
  // Unlike SelectedItems, this lists rows in ascending order and takes a related child if it is
  // either checked or selected.
  QStringList items;
  QList<int> rows;
  for (const QModelIndex& i : dlg.NEGrid->selectionModel()->selectedRows(0)) rows << i.row();
  std::sort(rows.begin(), rows.end());
  for (int r : rows)
    if (const QTableWidgetItem* item = dlg.NEGrid->item(r, 0))
      items << MakeVariableName(item->text());
  if (dlg.RelatedItems->topLevelItemCount() == 0) return items;
  const QTreeWidgetItem* root = dlg.RelatedItems->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    const QTreeWidgetItem* child = root->child(i);
    if (child->checkState(0) == Qt::Checked || child->isSelected())
      items << MakeVariableName(relatedText(child->text(0)));
  }
  return items;
}

}  // namespace

void TNamedEntityDlg::Tocategorization1Click() {
  const QStringList items = relatedActionItems(*this);
  if (items.isEmpty() || !addWordsHooks().showAddWords || !mayModify()) return;
  AddWordsRequest request;
  request.items = items;
  // The busy cursor stays on while the add-words dialog runs and goes off before the result is
  // checked.
  interaction().setBusyCursor(true);
  const bool added = addWordsHooks().showAddWords(request);
  interaction().setBusyCursor(false);
  if (!added) return;
  // The items are recorded as moved only after the dialog reports success.
  programState().MovedToDictionaryWords << items;
  currentModel().NotifyDictionaryChanged();
  RemoveMovedRows(items);
}

void TNamedEntityDlg::Toexclusionlist1Click() {
  const QStringList items = relatedActionItems(*this);
  if (items.isEmpty() || !mayModify()) return;
  // The items go to the exclusion list as a single space-joined text, not as a list.
  exclusionEditor().AddTextToExclusionList(items.join(u' '));
  programState().MovedToDictionaryWords << items;
  currentModel().NotifyDictionaryChanged();
  RemoveMovedRows(items);
}

void TNamedEntityDlg::SuggestKwicClick() {
  QStringList names;
  for (const QTreeWidgetItem* item : RelatedItems->selectedItems())
    if (item->parent()) names << relatedText(item->text(0));
  if (!names.isEmpty() && namedEntityWindowHost().showInContext)
    namedEntityWindowHost().showInContext(names.join(u';'));
}

void TNamedEntityDlg::CheckSelected(bool check) {
  for (QTreeWidgetItem* item : RelatedItems->selectedItems())
    if (item->parent()) item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
  if (!check && RelatedItems->selectedItems().isEmpty() && RelatedItems->topLevelItemCount()) {
    // Nothing selected: the command clears every check mark.
    QTreeWidgetItem* root = RelatedItems->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) root->child(i)->setCheckState(0, Qt::Unchecked);
  }
  RefreshMenus();
}

void TNamedEntityDlg::RefreshMenus() {
  const bool rows = NEGrid->selectionModel()->hasSelection();
  const bool modify = mayModify();
  const NamedEntityWindowHost& host = namedEntityWindowHost();
  // findChild searches recursively, so the copy actions inside the "Copy" submenu are found
  // through PopupMenu1. Each name must match one given in menuItem, or the call goes through a
  // null pointer.
  const auto action = [this](QMenu* menu, const char* name) {
    return menu->findChild<QAction*>(name);
  };
  const bool addWords = bool(addWordsHooks().showAddWords);
  action(PopupMenu1, "Remove1")->setEnabled(rows && modify);
  action(PopupMenu1, "Find1")->setEnabled(bool(host.showFind) && NEGrid->rowCount() > 0);
  for (const char* name : {"Tableastext1", "TableasHTML1", "Tableasbitmap1"})
    action(PopupMenu1, name)->setEnabled(bool(host.copyGrid) && NEGrid->rowCount() > 0);
  action(PopupMenu1, "Addtocategorization1")->setEnabled(rows && modify && addWords);
  action(PopupMenu1, "AddtoexclusionList1")->setEnabled(rows && modify);
  action(PopupMenu1, "KeywordinContext1")->setEnabled(rows && bool(host.showInContext));

  int checked = 0;
  int selected = 0;
  if (RelatedItems->topLevelItemCount()) {
    const QTreeWidgetItem* root = RelatedItems->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
      if (root->child(i)->checkState(0) == Qt::Checked) ++checked;
      if (root->child(i)->isSelected()) ++selected;
    }
  }
  const bool some = selected > 0 || checked > 0;
  action(SuggestPopup, "Toexclusionlist1")->setEnabled(some && modify);
  action(SuggestPopup, "Tocategorization1")->setEnabled(some && modify && addWords);
  action(SuggestPopup, "Keywordincontext2")->setEnabled(selected > 0 && bool(host.showInContext));
  QAction* check = action(SuggestPopup, "CheckSelected1");
  QAction* uncheck = action(SuggestPopup, "UncheckSelected1");
  // The two commands share one slot. "Uncheck" appears only when nothing is selected but something
  // is checked, and then it clears every check. Otherwise "Check" shows, enabled only when
  // something is selected.
  const bool showUncheck = selected == 0 && checked > 0;
  check->setVisible(!showUncheck);
  check->setEnabled(selected > 0);
  uncheck->setVisible(showUncheck);

  const bool any = NEGrid->rowCount() > 0;
  SavePhrasesBtn->setEnabled(any && bool(host.saveGrid));
  PrintPhrasesBtn->setEnabled(any && bool(host.printGrid));
  Keep3->setEnabled(any && bool(host.appendToReport));
  AIBtn->setEnabled(any && bool(host.showAIMenu));
}

bool TNamedEntityDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == NEGrid->viewport()) {
    // A press clears the mouse-selection flag, so only a selection made during this press counts.
    if (event->type() == QEvent::MouseButtonPress) {
      mousePressed_ = true;
      mouseSelection_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      mousePressed_ = false;
      if (mouseSelection_) {
        mouseSelection_ = false;
        // The related items are loaded once per release, not on every selection change while
        // dragging across rows.
        showRelatedItems(selectionText_);
      }
    }
  }
  // The base filter lets the events through, so the grid still handles them itself.
  return QWidget::eventFilter(watched, event);
}

void TNamedEntityDlg::showRelatedItems(const QString& text) {
  const NamedEntityWindowHost& host = namedEntityWindowHost();
  if (!host.similarEntities) return;
  QString cleaned = text;
  // Characters other than letters, digits and newlines become spaces. For example, "St.-Louis"
  // becomes "St  Louis", and each selected entity keeps its own line.
  for (QChar& c : cleaned)
    if (!c.isLetterOrNumber() && c != u'\n') c = u' ';
  QStringList entities;
  for (int r = 0; r < NEGrid->rowCount(); ++r)
    entities << (NEGrid->item(r, 0) ? NEGrid->item(r, 0)->text().toUpper() : QString());
  if (host.vectorsToLoad && host.vectorsToLoad()) {
    // Loading the vectors takes a while: the tree says so meanwhile.
    RelatedItems->clear();
    new QTreeWidgetItem(RelatedItems, {QStringLiteral("  *** WAIT ***")});
    // Processes pending events so the WAIT line is drawn before the vector load blocks.
    QCoreApplication::processEvents();
  }
  const QStringList similar = host.similarEntities(cleaned.toUpper(), entities);
  QStringList chosen;
  for (const QModelIndex& i : NEGrid->selectionModel()->selectedRows(0))
    chosen << i.data().toString().toUpper();
  RelatedItems->clear();
  auto* root = new QTreeWidgetItem(RelatedItems, {tr("RELATED ITEMS")});
  QFont f = root->font(0);
  f.setBold(true);
  root->setFont(0, f);
  for (const QString& entity : similar) {
    // Entities that are already selected in the grid are left out of their own related list.
    if (chosen.contains(entity)) continue;
    const int row = int(entities.indexOf(entity));
    const QString total =
        row >= 0 && NEGrid->item(row, 1) ? NEGrid->item(row, 1)->text() : QString();
    auto* child = new QTreeWidgetItem(
        root, {row >= 0 ? NEGrid->item(row, 0)->text() + " (" + total + ")" : entity});
    child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
    child->setCheckState(0, Qt::Unchecked);
  }
  RelatedItems->expandAll();
  RefreshMenus();
}

void TNamedEntityDlg::RelatedItemsChanged() { RefreshMenus(); }

QMimeData* TNamedEntityDlg::EntityDragData() const {
  // Returns null when changes are not allowed or nothing is selected. Otherwise the caller owns
  // the returned object.
  if (!mayModify() || !NEGrid->selectionModel()->hasSelection()) return nullptr;
  const QStringList items = SelectedItems();
  if (items.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setText(items.join(u'\n'));
  return data;
}

QStringList TNamedEntityDlg::EntityTexts() const {
  QStringList texts;
  for (int r = 0; r < NEGrid->rowCount(); ++r)
    texts << (NEGrid->item(r, 0) ? NEGrid->item(r, 0)->text() : QString());
  return texts;
}

void TNamedEntityDlg::ShowCategories(const QMap<int, QString>& categories) {
  // The CATEGORY column is added only once, and ShowRows removes it again.
  if (NEGrid->columnCount() < 4) {
    NEGrid->setColumnCount(4);
    NEGrid->setHorizontalHeaderItem(3, new QTableWidgetItem(QStringLiteral("CATEGORY")));
  }
  // Categories are keyed from 1, so grid row r takes key r + 1. Rows with no answer keep their
  // cell unchanged.
  for (int r = 0; r < NEGrid->rowCount(); ++r)
    if (const auto it = categories.constFind(r + 1); it != categories.cend())
      NEGrid->setItem(r, 3, new QTableWidgetItem(*it));
  NEGrid->resizeColumnToContents(3);
}

}  // namespace vx
