/*
 * Shows unknown words for review and queues what to do with them. The Categories tab holds a tree
 * of category path, then suggested word, then unknown word with its frequency; the Others tab
 * holds a grid of word, suggestion, frequency and, optionally, an in-phrase column. The buttons
 * move checked tree leaves or selected grid rows into `actions_`, with a matching text row in
 * `Actionlist`. "Perform actions" hands the queue to the host and queues again only what the host
 * returns. Outside work goes through `unknownWindowHost()` callbacks, each tested before use, and
 * `checking_` stops check-state cascades while the code itself sets checks.
 */
#include "dictionaries/UnknownFrm.h"

#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "services/Messages.h"

namespace vx {
namespace {

// Role in column 0 that holds a node's kind (category, word or unknown); `ShowLists` sets it on
// every node it creates.
constexpr int kKindRole = Qt::UserRole + 1;
// Passed through `tr()` at each use, as the title for saving and printing the grid.
const char* const kTitle = "Unknown words";

// A null item, or one without the kind role, gives 0.
int kindOf(const QTreeWidgetItem* item) { return item ? item->data(0, kKindRole).toInt() : 0; }

// The new item is owned by the table once it is passed to `setItem`.
QTableWidgetItem* cell(const QString& text, bool centre) {
  auto* item = new QTableWidgetItem(text);
  if (centre) item->setTextAlignment(Qt::AlignCenter);
  return item;
}

// Views that hand their drags to the window, which knows what they carry.
template <class View>
class DragView : public View {
 public:
  using View::View;
  // If this is unset, a drag gesture starts nothing at all, because the override below replaces
  // the view's own drag.
  std::function<void()> dragStarted;

 protected:
  // The supported actions are ignored; the window builds the payload from its own selection and
  // tab.
  void startDrag(Qt::DropActions) override {
    if (dragStarted) dragStarted();
  }
};

}  // namespace

// A function-local static, so one host, built on first call, is shared by every window. Any member
// left unset turns off the feature that uses it.
UnknownWindowHost& unknownWindowHost() {
  static UnknownWindowHost host;
  return host;
}

// Builds the drop panel, the list tabs and the action column inside one horizontal splitter. It
// wires every button and view signal to its handler, then opens on Categories with the buttons
// refreshed.
TUnknownDlg::TUnknownDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("UnknownDlg"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("AdvSplitter2"));
  outer->addWidget(splitter);

  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  // `autoDefault` is off so Enter in the window does not click the first button.
  const auto button = [this](QLayout* layout, const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
  };
  SuggestBtn = button(bar, tr("Search"), "SuggestBtn");
  SettingsBtn = button(bar, tr("Settings"), "SettingsBtn");
  bar->addStretch();
  SavePhrasesBtn = button(bar, tr("Save"), "SavePhrasesBtn");
  PrintPhrasesBtn = button(bar, tr("Print"), "PrintPhrasesBtn");
  Keep3 = button(bar, tr("Append to report"), "Keep3");
  leftLayout->addLayout(bar);

  UNotebook = new QTabWidget(left);
  UNotebook->setObjectName(QStringLiteral("UNotebook"));
  // Created without a parent; `addTab` reparents it into the notebook.
  auto* tree = new DragView<QTreeWidget>;
  // `UTree` is read when the drag starts, not here, so assigning it on the next line is in time.
  tree->dragStarted = [this] { startDrag(UTree); };
  UTree = tree;
  UTree->setObjectName(QStringLiteral("UTree"));
  UTree->setColumnCount(2);
  UTree->setHeaderLabels({tr("CATEGORIES & WORDS"), tr("FREQ")});
  UTree->setSelectionMode(QAbstractItemView::SingleSelection);
  UTree->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* grid = new DragView<QTableWidget>(0, 3);
  grid->dragStarted = [this] { startDrag(Ogrid); };
  Ogrid = grid;
  // Both views are drag-only; their `startDrag` runs this window's `startDrag` through
  // `dragStarted`.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(UTree), static_cast<QAbstractItemView*>(Ogrid)}) {
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
  }
  Ogrid->setObjectName(QStringLiteral("Ogrid"));
  Ogrid->setHorizontalHeaderLabels({tr("WORD"), tr("SUGGESTION"), tr("FREQ.")});
  Ogrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Ogrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Ogrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Ogrid->setContextMenuPolicy(Qt::CustomContextMenu);
  UNotebook->addTab(UTree, tr("Categories"));
  UNotebook->addTab(Ogrid, tr("Others"));
  leftLayout->addWidget(UNotebook);

  auto* right = new QWidget(splitter);
  right->setObjectName(QStringLiteral("RightPanel"));
  auto* rightLayout = new QVBoxLayout(right);
  ReplaceInTextBtn = button(rightLayout, tr("Replace in text"), "ReplaceInTextBtn");
  ToSubstitutionBtn = button(rightLayout, tr("Add to Substitution"), "ToSubstitutionBtn");
  CategorizeBtn = button(rightLayout, tr("Categorize"), "CategorizeBtn");
  ToSpellBtn = button(rightLayout, tr(" Add to Spell Dictionary"), "ToSpellBtn");
  Keywordincontext2 = button(rightLayout, tr("Keyword-in-Context"), "Keywordincontext2");
  rightLayout->addWidget(new QLabel(tr("Actions to be performed:"), right));
  Actionlist = new QListWidget(right);
  Actionlist->setObjectName(QStringLiteral("Actionlist"));
  Actionlist->setSelectionMode(QAbstractItemView::ExtendedSelection);
  rightLayout->addWidget(Actionlist);
  RemoveActionBtn = button(rightLayout, tr("Remove Action"), "RemoveActionBtn");
  ApplyChangesBtn = button(rightLayout, tr("&Perform actions"), "ApplyChangesBtn");
  // The drop panel opens beside the lists, like in the other result windows.
  DropPanel4 = new QWidget;
  // Inserted at index 0 after the other two panes, so the splitter order is drop panel, lists,
  // actions. The stretch factors and sizes below follow that order: 0/25, 3/600 and 1/200.
  splitter->insertWidget(0, DropPanel4);
  DropPanel4->setObjectName(QStringLiteral("DropPanel4"));
  DropPanel4->setMinimumWidth(25);
  auto* drop = new QVBoxLayout(DropPanel4);
  drop->setContentsMargins(0, 0, 0, 0);
  SpeedButton2 = new QPushButton(QStringLiteral("\u00bb"), DropPanel4);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  drop->addWidget(SpeedButton2, 0, Qt::AlignTop);
  drop->addStretch();
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 3);
  splitter->setStretchFactor(2, 1);
  splitter->setSizes({25, 600, 200});

  ExpandPopup = new QMenu(this);
  ExpandPopup->setObjectName(QStringLiteral("ExpandPopup"));
  // Each action gets an object name, and `popupAboutToShow` finds actions by those names with
  // `findChild`. A renamed action there would give a null pointer.
  const auto item = [this](const QString& text, const char* name, auto slot) {
    QAction* a = ExpandPopup->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  item(tr("Expand all"), "Expandall1", [this] { UTree->expandAll(); });
  item(tr("Collapse all"), "Collapseall1", [this] { UTree->collapseAll(); });
  item(tr("&Select all"), "CheckAll", [this] { SetAllChecked(true); });
  item(tr("&Unselect all"), "UncheckAll", [this] { SetAllChecked(false); });
  item(tr("Remove"), "Remove1", [this] { Remove1Click(); });
  // The host's find dialog gets one of two codes, chosen by the current tab.
  item(tr("Find..."), "Find4", [this] {
    if (unknownWindowHost().showFind)
      unknownWindowHost().showFind(UNotebook->currentIndex() == PageCategories ? 6 : 7);
  });
  item(tr("Keyword-in-context"), "Keywordincontext1", [this] { Keywordincontext2Click(); });
  // Visibility and enabling are recomputed each time just before the popup opens.
  connect(ExpandPopup, &QMenu::aboutToShow, this, &TUnknownDlg::popupAboutToShow);
  // Both views share one popup, placed at the click point mapped to screen coordinates.
  for (QWidget* view : {static_cast<QWidget*>(UTree), static_cast<QWidget*>(Ogrid)})
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { ExpandPopup->popup(view->mapToGlobal(at)); });

  connect(SuggestBtn, &QPushButton::clicked, this, &TUnknownDlg::SuggestBtnClick);
  connect(SettingsBtn, &QPushButton::clicked, this, [] {
    if (unknownWindowHost().showSettings) unknownWindowHost().showSettings();
  });
  connect(ReplaceInTextBtn, &QPushButton::clicked, this, &TUnknownDlg::ReplaceInTextBtnClick);
  connect(ToSubstitutionBtn, &QPushButton::clicked, this, &TUnknownDlg::ToSubstitutionBtnClick);
  connect(CategorizeBtn, &QPushButton::clicked, this, &TUnknownDlg::CategorizeBtnClick);
  connect(ToSpellBtn, &QPushButton::clicked, this, &TUnknownDlg::ToSpellBtnClick);
  connect(Keywordincontext2, &QPushButton::clicked, this, &TUnknownDlg::Keywordincontext2Click);
  connect(RemoveActionBtn, &QPushButton::clicked, this, &TUnknownDlg::RemoveActionBtnClick);
  connect(ApplyChangesBtn, &QPushButton::clicked, this, &TUnknownDlg::ApplyChangesBtnClick);
  connect(SavePhrasesBtn, &QPushButton::clicked, this, &TUnknownDlg::SavePhrasesBtnClick);
  connect(PrintPhrasesBtn, &QPushButton::clicked, this, &TUnknownDlg::PrintPhrasesBtnClick);
  connect(Keep3, &QPushButton::clicked, this, &TUnknownDlg::Keep3Click);
  // Any change of selection, check state or tab re-runs `CheckButtons`, so the buttons follow what
  // is marked.
  connect(Actionlist, &QListWidget::itemSelectionChanged, this, &TUnknownDlg::CheckButtons);
  connect(Ogrid, &QTableWidget::itemSelectionChanged, this, &TUnknownDlg::CheckButtons);
  connect(UTree, &QTreeWidget::itemChanged, this, &TUnknownDlg::treeItemChanged);
  connect(UTree, &QTreeWidget::itemSelectionChanged, this, &TUnknownDlg::CheckButtons);
  connect(UNotebook, &QTabWidget::currentChanged, this, &TUnknownDlg::CheckButtons);
  UNotebook->setCurrentIndex(PageCategories);
  CheckButtons();
}

// Moves the window into `page` and adds a vertical layout if the page has none. It adds itself to
// that layout only when not already there, so repeated calls do not add it twice.
void TUnknownDlg::Attach(QWidget* page) {
  if (!page) return;
  if (parentWidget() != page) setParent(page);
  if (!page->layout()) new QVBoxLayout(page);
  if (page->layout()->indexOf(this) < 0) {
    page->layout()->setContentsMargins(0, 0, 0, 0);
    page->layout()->addWidget(this);
  }
  show();
  CheckButtons();
}

QString TUnknownDlg::caseForm(const QString& word) const {
  // With no host conversion, the word is shown in upper case.
  return unknownWindowHost().caseForm ? unknownWindowHost().caseForm(word) : word.toUpper();
}

void TUnknownDlg::notYet() { ShowMessageText(tr("Not available yet")); }

// --- The two views --------------------------------------------------------------------------

void TUnknownDlg::ShowLists(const ReviewLists& lists, bool inPhraseColumn) {
  // `checking_` is held for the whole tree build, so the check states set on new nodes do not
  // start the cascade in `treeItemChanged`.
  inPhraseColumn_ = inPhraseColumn;
  checking_ = true;
  UTree->clear();
  QTreeWidgetItem* category = nullptr;
  QTreeWidgetItem* word = nullptr;
  QString lastCategory;
  // Starts below any real position; the null `category` forces the first line to resolve its
  // category in any case.
  int lastPosition = -2;
  const auto node = [](QTreeWidgetItem* parent, const QString& text, int kind) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, text);
    item->setData(0, kKindRole, kind);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
  };
  // Lines are grouped by order. A new category node is resolved whenever the category name or
  // position differs from the previous line, and a new word node whenever the suggestion differs.
  // For example (Food,3,apple,aple), (Food,3,apple,appel), (Food,3,pear,paer) give Food > apple >
  // {aple, appel} and Food > pear > paer. A suggestion that comes back after a gap gets a second
  // word node.
  for (const ReviewTreeLine& line : lists.tree) {
    if (!category || line.category.category != lastCategory ||
        line.category.position != lastPosition) {
      QStringList path = line.category.path;
      // An empty path means a single level named after the category.
      if (path.isEmpty()) path << line.category.category;
      QTreeWidgetItem* parent = nullptr;
      for (int level = 0; level < path.size(); ++level) {
        QTreeWidgetItem* found = nullptr;
        const int count = parent ? parent->childCount() : UTree->topLevelItemCount();
        // Existing nodes are searched only for multi-level paths. For a path {A,B} the code reuses
        // a top-level A and its child B. A one-level category always makes a new top-level node,
        // even if one with that name exists.
        for (int i = 0; i < count && path.size() > 1; ++i) {
          QTreeWidgetItem* c = parent ? parent->child(i) : UTree->topLevelItem(i);
          if (kindOf(c) == KindCategory && c->text(0) == path[level]) {
            found = c;
            break;
          }
        }
        if (!found) {
          // A child is created under its parent at once; a top-level node is made parentless and
          // then added to the tree.
          found = parent ? node(parent, path[level], KindCategory) : nullptr;
          if (!found) {
            found = node(nullptr, path[level], KindCategory);
            UTree->addTopLevelItem(found);
          }
        }
        parent = found;
      }
      category = parent;
      lastCategory = line.category.category;
      lastPosition = line.category.position;
      word = nullptr;
    }
    if (!word || word->text(0) != line.suggestion) word = node(category, line.suggestion, KindWord);
    QTreeWidgetItem* unknown = node(word, line.unknown, KindUnknown);
    // Frequencies are rounded to the nearest integer, halves away from zero: 2.5 shows as 3.
    unknown->setText(1, QString::number(std::lround(line.frequency)));
  }
  UTree->expandAll();
  checking_ = false;

  // The grid is rebuilt from scratch, with a fourth column only when the in-phrase column is asked
  // for.
  Ogrid->setRowCount(0);
  Ogrid->setColumnCount(inPhraseColumn ? 4 : 3);
  QStringList headings{tr("WORD"), tr("SUGGESTION"), tr("FREQ.")};
  if (inPhraseColumn) headings << tr("IN PHRASE");
  Ogrid->setHorizontalHeaderLabels(headings);
  for (const ReviewGridRow& row : lists.grid)
    addGridRow(row.word, row.suggestion, row.inPhrase, row.frequency);
  Ogrid->resizeColumnsToContents();
  // Fitted widths are capped at 600 pixels so a long suggestion cannot widen a column past that.
  for (int c = 0; c < Ogrid->columnCount(); ++c)
    Ogrid->setColumnWidth(c, std::min(Ogrid->columnWidth(c), 600));
  // With no categorized words, the Others tab is shown.
  if (UTree->topLevelItemCount() == 0) UNotebook->setCurrentIndex(PageOthers);
  CheckButtons();
}

// Unlike a new search, this also drops every queued action.
void TUnknownDlg::ClearLists() {
  checking_ = true;
  UTree->clear();
  checking_ = false;
  Ogrid->setRowCount(0);
  actions_.clear();
  Actionlist->clear();
  CheckButtons();
}

// Appends a row at the bottom. The in-phrase cell is written only when the grid has that column,
// as "Yes" or empty.
void TUnknownDlg::addGridRow(const QString& word, const QString& suggestion, bool inPhrase,
                             int frequency) {
  const int r = Ogrid->rowCount();
  Ogrid->insertRow(r);
  Ogrid->setItem(r, 0, cell(word, false));
  Ogrid->setItem(r, 1, cell(suggestion, false));
  Ogrid->setItem(r, 2, cell(QString::number(frequency), true));
  if (Ogrid->columnCount() > 3) Ogrid->setItem(r, 3, cell(inPhrase ? tr("Yes") : QString(), true));
}

// Only the check box column counts. A new check state is copied to every descendant, never upward:
// checking a word checks all its unknowns, and its category stays as it was.
void TUnknownDlg::treeItemChanged(QTreeWidgetItem* item, int column) {
  if (checking_ || column != 0) return;
  // Setting children's states emits `itemChanged` again; the flag makes those nested calls return
  // at once.
  checking_ = true;
  const Qt::CheckState state = item->checkState(0);
  std::function<void(QTreeWidgetItem*)> below = [&](QTreeWidgetItem* parent) {
    for (int i = 0; i < parent->childCount(); ++i) {
      parent->child(i)->setCheckState(0, state);
      below(parent->child(i));
    }
  };
  below(item);
  checking_ = false;
  CheckButtons();
}

// On the Others tab, "select all" means selecting or clearing grid rows. On Categories, each
// top-level change runs `treeItemChanged`, which spreads it to the whole subtree.
void TUnknownDlg::SetAllChecked(bool checked) {
  if (UNotebook->currentIndex() != PageCategories) {
    if (checked)
      Ogrid->selectAll();
    else
      Ogrid->clearSelection();
    return;
  }
  for (int i = 0; i < UTree->topLevelItemCount(); ++i)
    UTree->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Walks the whole tree in pre-order and keeps only checked unknown leaves; checked category and
// word nodes are not returned.
std::vector<QTreeWidgetItem*> TUnknownDlg::checkedUnknownNodes() const {
  std::vector<QTreeWidgetItem*> nodes;
  for (QTreeWidgetItemIterator it(UTree); *it; ++it)
    if (kindOf(*it) == KindUnknown && (*it)->checkState(0) == Qt::Checked) nodes.push_back(*it);
  return nodes;
}

// Rows whose word cell is empty or missing are skipped. With no selection, the current row is used
// instead. Rows come back in ascending order.
std::vector<int> TUnknownDlg::selectedGridRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : Ogrid->selectionModel()->selectedRows())
    if (!gridWord(index.row()).isEmpty()) rows.push_back(index.row());
  if (rows.empty() && Ogrid->currentRow() >= 0 && !gridWord(Ogrid->currentRow()).isEmpty())
    rows.push_back(Ogrid->currentRow());
  std::sort(rows.begin(), rows.end());
  return rows;
}

QString TUnknownDlg::gridWord(int row) const {
  const QTableWidgetItem* item = Ogrid->item(row, 0);
  return item ? item->text() : QString();
}

// Deletes the node and then climbs: each parent left with no children is deleted too. Removing the
// last unknown under "apple" deletes the word node, and if that was its category's last word, the
// category as well. Stops at the first ancestor that still has children.
void TUnknownDlg::removeNode(QTreeWidgetItem* node) {
  while (node) {
    QTreeWidgetItem* parent = node->parent();
    delete node;
    if (parent && parent->childCount() > 0) break;
    node = parent;
  }
}

// Rows are removed from the highest index down, so the indices still to remove stay valid.
void TUnknownDlg::removeGridRows(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) Ogrid->removeRow(*it);
}

// Joins the names from the top level down to `category` with backslashes and a leading one: Fruit
// under Food gives "\Food\Fruit".
QString TUnknownDlg::categoryPath(const QTreeWidgetItem* category) const {
  QStringList names;
  for (const QTreeWidgetItem* c = category; c; c = c->parent()) names.prepend(c->text(0));
  return u'\\' + names.join(u'\\');
}

// --- Drags onto the drop panel -------------------------------------------------------------

QStringList TUnknownDlg::DragWords() const {
  QStringList words;
  if (UNotebook->currentIndex() == PageCategories) {
    QTreeWidgetItem* selected = UTree->currentItem();
    if (!selected) return words;
    if (kindOf(selected) == KindUnknown) return {selected->text(0)};
    std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* parent) {
      for (int i = 0; i < parent->childCount(); ++i) {
        if (kindOf(parent->child(i)) == KindUnknown) words << parent->child(i)->text(0);
        collect(parent->child(i));
      }
    };
    collect(selected);
  } else {
    for (int row : selectedGridRows()) words << gridWord(row);
  }
  words.removeDuplicates();
  return words;
}

// Works on the current tab only. In the tree, matching is by text, so every unknown node with a
// dragged word goes, under whatever suggestion.
void TUnknownDlg::RemoveDraggedWords(const QStringList& words) {
  if (UNotebook->currentIndex() == PageCategories) {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(UTree); *it; ++it)
      if (kindOf(*it) == KindUnknown && words.contains((*it)->text(0))) nodes.push_back(*it);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) removeNode(*it);
  } else {
    std::vector<int> rows;
    for (int r = 0; r < Ogrid->rowCount(); ++r)
      if (words.contains(gridWord(r))) rows.push_back(r);
    removeGridRows(rows);
  }
  CheckButtons();
}

// Nothing starts when the host forbids model changes or nothing is marked. The words travel as
// text, one per line.
void TUnknownDlg::startDrag(QWidget* source) {
  const UnknownWindowHost& host = unknownWindowHost();
  if (host.mayModifyModel && !host.mayModifyModel()) return;
  const QStringList words = DragWords();
  if (words.isEmpty()) return;
  auto* data = new QMimeData;
  data->setText(words.join(u'\n'));
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  // The drop panel takes the words with a move; then they leave this window.
  if (drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction) == Qt::MoveAction) {
    RemoveDraggedWords(words);
    if (host.dictionaryChanged) host.dictionaryChanged();
  }
}

// --- Queueing -------------------------------------------------------------------------------

void TUnknownDlg::QueueAction(const UnknownAction& action) {
  actions_.push_back(action);
  Actionlist->addItem(action.text());
}

// Builds Replace or Substitute actions. In the tree, the unknown and its parent word node are
// lower-cased. When that word node is checked, its text is taken without asking; otherwise the
// host is asked with it as the proposal. An empty answer unchecks the leaf and keeps it; a queued
// leaf is removed.
void TUnknownDlg::queueReplacements(Queue kind) {
  UnknownWindowHost& host = unknownWindowHost();
  const UnknownActionKind actionKind =
      kind == Queue::Replace ? UnknownActionKind::Replace : UnknownActionKind::Substitute;
  // No callback, a cancelled dialog (empty optional) or a blank answer all give empty, and the
  // word is skipped.
  const auto ask = [&host](const QString& word, const QString& proposed) -> QString {
    if (!host.replaceWith) return QString();
    return host.replaceWith(word, proposed).value_or(QString()).trimmed();
  };
  if (UNotebook->currentIndex() == PageCategories) {
    for (QTreeWidgetItem* node : checkedUnknownNodes()) {
      QTreeWidgetItem* parent = node->parent();
      const QString word = node->text(0).toLower();
      const QString proposed = parent ? parent->text(0).toLower() : QString();
      QString to = parent && parent->checkState(0) == Qt::Checked ? proposed : ask(word, proposed);
      if (to.isEmpty()) {
        checking_ = true;
        node->setCheckState(0, Qt::Unchecked);
        checking_ = false;
        continue;
      }
      QueueAction({actionKind, word, to});
      removeNode(node);
    }
  } else {
    // With Ctrl held, Replace takes the grid suggestion as written, not lower-cased, for rows that
    // have one; other rows still ask.
    const bool atOnce = kind == Queue::Replace && host.ctrlHeld && host.ctrlHeld();
    std::vector<int> queued;
    for (int row : selectedGridRows()) {
      const QString word = gridWord(row).toLower();
      const QString suggestion = Ogrid->item(row, 1) ? Ogrid->item(row, 1)->text() : QString();
      const QString to =
          atOnce && !suggestion.isEmpty() ? suggestion : ask(word, suggestion.toLower());
      if (to.isEmpty()) continue;
      QueueAction({actionKind, word, to});
      queued.push_back(row);
    }
    // Rows are removed only after the loop, so the indices from `selectedGridRows` stay valid
    // while it runs.
    removeGridRows(queued);
  }
  CheckButtons();
}

void TUnknownDlg::ReplaceInTextBtnClick() { queueReplacements(Queue::Replace); }

void TUnknownDlg::ToSubstitutionBtnClick() { queueReplacements(Queue::Substitute); }

// The category of an unknown is its grandparent (unknown, then word, then category). When the word
// node is checked, a Categorize action is queued. Otherwise the host adds the word at once, and
// the leaf is removed on success or unchecked on failure. Words keep their case here, unlike in
// replacements.
void TUnknownDlg::CategorizeBtnClick() {
  UnknownWindowHost& host = unknownWindowHost();
  if (UNotebook->currentIndex() == PageCategories) {
    for (QTreeWidgetItem* node : checkedUnknownNodes()) {
      QTreeWidgetItem* parent = node->parent();
      QTreeWidgetItem* category = parent ? parent->parent() : nullptr;
      const QString path = category ? categoryPath(category) : QStringLiteral("<ROOT>");
      if (parent && parent->checkState(0) == Qt::Checked) {
        QueueAction({UnknownActionKind::Categorize, node->text(0), path});
        removeNode(node);
      } else if (host.addWords && host.addWords({node->text(0)}, path)) {
        removeNode(node);
      } else {
        checking_ = true;
        node->setCheckState(0, Qt::Unchecked);
        checking_ = false;
      }
    }
  } else {
    const std::vector<int> rows = selectedGridRows();
    QStringList words;
    for (int row : rows)
      if (!words.contains(gridWord(row))) words << gridWord(row);
    // Grid words are added together, deduplicated and with an empty path. Rows are removed only if
    // the host reports success, so either all go or none.
    if (!words.isEmpty() && host.addWords && host.addWords(words, QString())) removeGridRows(rows);
  }
  CheckButtons();
}

// Every checked unknown, or every selected grid row, is queued as a lower-cased AddWord action
// without asking.
void TUnknownDlg::ToSpellBtnClick() {
  if (UNotebook->currentIndex() == PageCategories) {
    for (QTreeWidgetItem* node : checkedUnknownNodes()) {
      QueueAction({UnknownActionKind::AddWord, node->text(0).toLower(), QString()});
      // If removal throws, a message is shown and the loop goes on with the next leaf.
      try {
        removeNode(node);
      } catch (const std::exception&) {
        ShowMessageText(tr("Exception"));
      }
    }
  } else {
    const std::vector<int> rows = selectedGridRows();
    for (int row : rows)
      QueueAction({UnknownActionKind::AddWord, gridWord(row).toLower(), QString()});
    removeGridRows(rows);
  }
  CheckButtons();
}

// Collects words as `DragWords` does, but without removing duplicates, and hands them to the host
// joined by semicolons.
void TUnknownDlg::Keywordincontext2Click() {
  UnknownWindowHost& host = unknownWindowHost();
  if (!host.showInContext) return;
  QStringList words;
  if (UNotebook->currentIndex() == PageCategories) {
    QTreeWidgetItem* selected = UTree->currentItem();
    if (!selected) return;
    if (kindOf(selected) == KindUnknown) {
      words << selected->text(0);
    } else {
      std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
          if (kindOf(parent->child(i)) == KindUnknown) words << parent->child(i)->text(0);
          collect(parent->child(i));
        }
      };
      collect(selected);
    }
  } else {
    for (int row : selectedGridRows()) words << gridWord(row);
  }
  if (!words.isEmpty()) host.showInContext(words.join(u';'));
}

// Selected actions are undone from the highest row down, so `erase` and `takeItem` stay aligned.
// Each word goes back as a new grid row, in the host's case form, with an empty suggestion and the
// host's frequency or 0. Actions queued from the tree come back in the grid too.
void TUnknownDlg::RemoveActionBtnClick() {
  std::vector<int> rows;
  for (const QModelIndex& index : Actionlist->selectionModel()->selectedRows())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const UnknownAction action = actions_[size_t(*it)];
    const QString word = caseForm(action.word);
    const double frequency =
        unknownWindowHost().frequency ? unknownWindowHost().frequency(word) : 0.0;
    addGridRow(word, QString(), false, int(std::lround(frequency)));
    actions_.erase(actions_.begin() + *it);
    delete Actionlist->takeItem(*it);
  }
  CheckButtons();
}

// The host performs the whole queue and returns the actions to keep; the queue and its list are
// rebuilt from exactly those.
void TUnknownDlg::ApplyChangesBtnClick() {
  if (actions_.empty() || !unknownWindowHost().perform) return;
  const std::vector<UnknownAction> kept = unknownWindowHost().perform(actions_);
  actions_.clear();
  Actionlist->clear();
  for (const UnknownAction& action : kept) QueueAction(action);
  CheckButtons();
}

// Both views are emptied before the search, so after a failed search they stay empty. Actions the
// search returns are appended to the queue already there.
void TUnknownDlg::SuggestBtnClick() {
  UnknownWindowHost& host = unknownWindowHost();
  if (!host.search) return;
  const bool inPhrase = host.inPhraseColumn && host.inPhraseColumn();
  ReviewLists lists;
  std::vector<UnknownAction> prior;
  UTree->clear();
  Ogrid->setRowCount(0);
  if (!host.search(lists, inPhrase, prior)) {
    CheckButtons();
    return;
  }
  for (const UnknownAction& action : prior) QueueAction(action);
  ShowLists(lists, inPhrase);
}

// --- Buttons and popup ----------------------------------------------------------------------

bool TUnknownDlg::anySelection() const {
  if (UNotebook->currentIndex() == PageCategories) return !checkedUnknownNodes().empty();
  const bool mayEdit =
      !unknownWindowHost().mayEditDocuments || unknownWindowHost().mayEditDocuments();
  return mayEdit && !selectedGridRows().empty();
}

// A `std::function` tests true only when set, so each button needs its callback. Replace needs no
// model permission, while Substitute and Categorize do. Spell needs only a marked word.
void TUnknownDlg::CheckButtons() {
  UnknownWindowHost& host = unknownWindowHost();
  RemoveActionBtn->setEnabled(!Actionlist->selectedItems().isEmpty());
  ApplyChangesBtn->setEnabled(!actions_.empty() && host.perform);
  const bool selection = anySelection();
  const bool mayModify = !host.mayModifyModel || host.mayModifyModel();
  ReplaceInTextBtn->setEnabled(selection && host.replaceWith);
  ToSubstitutionBtn->setEnabled(selection && mayModify && host.replaceWith);
  CategorizeBtn->setEnabled(selection && mayModify && host.addWords);
  Keywordincontext2->setEnabled(selection && host.showInContext);
  ToSpellBtn->setEnabled(selection);
  SuggestBtn->setEnabled(bool(host.search));
  SettingsBtn->setEnabled(bool(host.showSettings));
}

// Expand and collapse show only on the tree tab. A grid counts as filled only with more than one
// row. Find and keyword-in-context also need their host callbacks.
void TUnknownDlg::popupAboutToShow() {
  const bool tree = UNotebook->currentIndex() == PageCategories;
  for (const char* name : {"Expandall1", "Collapseall1"})
    ExpandPopup->findChild<QAction*>(QString::fromLatin1(name))->setVisible(tree);
  const bool filled = tree ? UTree->topLevelItemCount() > 0 : Ogrid->rowCount() > 1;
  for (const char* name : {"Remove1", "Find4", "CheckAll", "UncheckAll", "Keywordincontext1"})
    ExpandPopup->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(filled);
  ExpandPopup->findChild<QAction*>(QStringLiteral("Find4"))
      ->setEnabled(filled && unknownWindowHost().showFind);
  ExpandPopup->findChild<QAction*>(QStringLiteral("Keywordincontext1"))
      ->setEnabled(filled && unknownWindowHost().showInContext);
}

// In the tree, the current item goes whatever its kind, its whole subtree with it, along with any
// ancestors left empty. In the grid, every selected row goes, including rows with an empty word,
// which `selectedGridRows` would skip.
void TUnknownDlg::Remove1Click() {
  if (UNotebook->currentIndex() == PageCategories) {
    if (QTreeWidgetItem* node = UTree->currentItem()) removeNode(node);
  } else {
    std::vector<int> rows;
    for (const QModelIndex& index : Ogrid->selectionModel()->selectedRows())
      rows.push_back(index.row());
    removeGridRows(rows);
  }
  CheckButtons();
}

// Saving, printing and appending to the report work on the grid only; on Categories they show "Not
// available yet".
void TUnknownDlg::SavePhrasesBtnClick() {
  if (UNotebook->currentIndex() == PageCategories) return notYet();
  if (unknownWindowHost().saveGrid) unknownWindowHost().saveGrid(Ogrid, tr(kTitle));
}

void TUnknownDlg::PrintPhrasesBtnClick() {
  if (UNotebook->currentIndex() == PageCategories) return notYet();
  if (unknownWindowHost().printGrid) unknownWindowHost().printGrid(Ogrid, tr(kTitle));
}

void TUnknownDlg::Keep3Click() {
  if (UNotebook->currentIndex() == PageCategories) return notYet();
  if (unknownWindowHost().appendToReport)
    unknownWindowHost().appendToReport(Ogrid, tr("Frequency table"));
}

}  // namespace vx
