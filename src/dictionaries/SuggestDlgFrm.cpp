/*
 * Builds a top-level window with two tabs of check-box trees: synonyms with score and frequency,
 * and inflected forms with frequency, both filled from the find callback's result. The window
 * keeps its own copies of both trees in synonyms_ and forms_. Check marks change in the widgets,
 * and syncChecks copies them back into that data before counting, sorting, adding or closing. Each
 * fill rebuilds a tree from the data and then hides the rows marked hidden while the
 * existing-words box is checked, and recount sets the Add buttons from the checked counts.
 */
#include "dictionaries/SuggestDlgFrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "services/Messages.h"
#include "services/Progress.h"

namespace vx {

namespace {

// Each word row keeps its word under this role, so context, definition and tick lookups do not
// depend on the visible column text.
constexpr int WordRole = Qt::UserRole + 1;

QTreeWidget* makeTree(QWidget* page, const char* name, const QStringList& headers) {
  auto* tree = new QTreeWidget(page);
  tree->setObjectName(QLatin1String(name));
  tree->setColumnCount(int(headers.size()));
  tree->setHeaderLabels(headers);
  tree->setRootIsDecorated(true);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->header()->setSectionsClickable(true);
  tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  return tree;
}

QPushButton* button(QWidget* page, QHBoxLayout* row, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, page);
  b->setObjectName(QLatin1String(name));
  row->addWidget(b);
  return b;
}

}  // namespace

TSuggestDlg::TSuggestDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("SuggestDlg"));
  setWindowTitle(tr("Suggested words"));
  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  layout->addWidget(Notebook);

  // Builds one tab with its tree and its Refresh, Stop, Add and Close buttons, storing the new
  // widgets through the member references passed in. Refresh and Stop start hidden, and Add starts
  // disabled.
  auto makePage = [this](const char* name, const QString& caption, QTreeWidget*& tree,
                         const char* treeName, const QStringList& headers, QPushButton*& add,
                         const char* addName, QPushButton*& close, const char* closeName,
                         QPushButton*& stop, const char* stopName, QPushButton*& refresh,
                         const char* refreshName) {
    auto* page = new QWidget(Notebook);
    page->setObjectName(QLatin1String(name));
    auto* v = new QVBoxLayout(page);
    tree = makeTree(page, treeName, headers);
    v->addWidget(tree);
    auto* row = new QHBoxLayout;
    row->addStretch();
    refresh = button(page, row, refreshName, tr("Refresh"));
    stop = button(page, row, stopName, tr("Stop"));
    add = button(page, row, addName, tr("Add"));
    close = button(page, row, closeName, tr("Close"));
    v->addLayout(row);
    refresh->setVisible(false);
    stop->setVisible(false);
    add->setEnabled(false);
    Notebook->addTab(page, caption);
    return page;
  };
  // The synonym tab gets the widgets whose names end in 2, so AddBtn2 and CheckedSynonyms belong
  // to the first tab, and AddBtn and CheckedForms to the second.
  PageSynonym = makePage("PageSynonym", tr("Synonyms"), Suggestions, "Suggestions",
                         {QString(), tr("Score"), tr("Frequency")}, AddBtn2, "AddBtn2", OkBtn2,
                         "OkBtn2", StopBtn2, "StopBtn2", RefreshBtn2, "RefreshBtn2");
  AdvOfficePage2 = makePage("AdvOfficePage2", tr("Inflected forms"), Suggestions2, "Suggestions2",
                            {QString(), tr("Frequency")}, AddBtn, "AddBtn", OKBtn, "OKBtn", StopBtn,
                            "StopBtn", RefreshBtn, "RefreshBtn");
  isWordExists = new QCheckBox(tr(" Show existing words only"), Notebook);
  isWordExists->setObjectName(QStringLiteral("isWordExists"));
  Notebook->setCornerWidget(isWordExists);
  Notebook->setCurrentIndex(0);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Keywordincontext1 = PopupMenu1->addAction(tr("Keyword-in-context"));
  Keywordincontext1->setObjectName(QStringLiteral("Keywordincontext1"));
  ViewDef = PopupMenu1->addAction(tr("View definition"));
  ViewDef->setObjectName(QStringLiteral("ViewDef"));
  ViewDef->setCheckable(true);

  for (QTreeWidget* tree : {Suggestions, Suggestions2}) {
    // Reacts only to word rows and ignores the changes fill makes itself, which it marks with
    // filling_; a user's check click is copied into the data and the counts are redone.
    connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
      if (filling_ || !item->parent()) return;
      syncChecks();
      recount();
    });
    connect(tree, &QTreeWidget::itemSelectionChanged, this,
            [this, tree] { SelectionChanged(tree); });
    connect(tree->header(), &QHeaderView::sectionClicked, this,
            [this, tree](int column) { SortTree(tree, column); });
    // Keyword-in-context is offered for a word row only when showInContext is set. Unless
    // frequenciesExist is set and false, the row also needs a filled frequency cell. The
    // view-definition item mirrors viewDefinition.
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
      QTreeWidgetItem* item = tree->currentItem();
      const bool frequencies = !frequenciesExist || frequenciesExist();
      const int frequencyColumn = tree == Suggestions ? 2 : 1;
      Keywordincontext1->setEnabled(item && item->parent() && showInContext &&
                                    (!frequencies || !item->text(frequencyColumn).isEmpty()));
      ViewDef->setChecked(viewDefinition && viewDefinition());
      PopupMenu1->popup(tree->viewport()->mapToGlobal(at));
    });
  }
  connect(Keywordincontext1, &QAction::triggered, this, [this] {
    // The action reads the current item of the visible tab's tree, because the menu does not
    // record which tree opened it.
    QTreeWidget* tree = Notebook->currentIndex() == 0 ? Suggestions : Suggestions2;
    if (QTreeWidgetItem* item = tree->currentItem(); item && item->parent() && showInContext)
      showInContext(item->data(0, WordRole).toString());
  });
  connect(ViewDef, &QAction::triggered, this, [this](bool on) {
    if (setViewDefinition) setViewDefinition(on);
  });
  for (QPushButton* b : {AddBtn, AddBtn2})
    connect(b, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  for (QPushButton* b : {StopBtn, StopBtn2})
    connect(b, &QPushButton::clicked, this, [this] { StopBtnClick(); });
  for (QPushButton* b : {RefreshBtn, RefreshBtn2})
    connect(b, &QPushButton::clicked, this, [this] { RefreshBtnClick(); });
  for (QPushButton* b : {OKBtn, OkBtn2})
    connect(b, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(isWordExists, &QCheckBox::toggled, this, [this] { isWordExistsClick(); });
  resize(520, 480);
}

void TSuggestDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Hiding absent words needs the frequencies of a run.
  const bool frequencies = frequenciesExist && frequenciesExist();
  // Unlike the context menu, this treats an unset frequenciesExist as no frequencies. The box is
  // then disabled and unchecked, and its toggled signal redoes the syncing, hiding and counts.
  isWordExists->setEnabled(frequencies);
  if (!frequencies && isWordExists->isChecked()) isWordExists->setChecked(false);
}

// While a search runs, Stop replaces Close and Add on both tabs. Add is disabled in both states,
// so only recount enables it again.
void TSuggestDlg::setRunning(bool running) {
  for (QPushButton* b : {StopBtn, StopBtn2}) b->setVisible(running);
  for (QPushButton* b : {OKBtn, OkBtn2}) b->setVisible(!running);
  for (QPushButton* b : {AddBtn, AddBtn2}) {
    b->setVisible(!running);
    b->setEnabled(false);
  }
  if (searchRunning) searchRunning(running);
}

// Does nothing without a find callback. Otherwise the callback runs synchronously with a stop test
// reading SuggestStop and a pump that processes pending events, so the window stays responsive
// during the search. A thrown exception is shown and, like an empty result, leaves both trees
// empty.
void TSuggestDlg::FindSuggestedWords() {
  if (!find) return;
  SuggestStop = false;
  setRunning(true);
  SetStatusText(QStringLiteral(" "));
  if (!isVisible()) show();
  std::optional<SuggestResult> result;
  try {
    result = find([this] { return SuggestStop; }, [] { QCoreApplication::processEvents(); });
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (result) {
    synonyms_ = std::move(result->synonyms);
    forms_ = std::move(result->forms);
  } else {
    synonyms_.clear();
    forms_.clear();
  }
  fill(Suggestions, synonyms_, true);
  fill(Suggestions2, forms_, false);
  setRunning(false);
  SetStatusText(QString());
  recount();
}

// Headers become bold top-level rows without a check box, and suggestions become checkable
// children with the word, the score when withScore is true, and the frequency, left blank when
// negative. filling_ keeps the itemChanged handler from reacting to the checks set here.
void TSuggestDlg::fill(QTreeWidget* tree, const SuggestionTree& data, bool withScore) {
  filling_ = true;
  tree->clear();
  for (const SuggestionHeader& h : data) {
    auto* header = new QTreeWidgetItem(tree, {h.category});
    header->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QFont bold = header->font(0);
    bold.setBold(true);
    header->setFont(0, bold);
    for (const Suggestion& s : h.items) {
      const QString frequency = s.frequency >= 0 ? QString::number(s.frequency) : QString();
      QStringList columns{s.word};
      if (withScore) columns << QString::number(s.score);
      columns << frequency;
      auto* item = new QTreeWidgetItem(header, columns);
      item->setData(0, WordRole, s.word);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(0, s.checked ? Qt::Checked : Qt::Unchecked);
    }
    header->setExpanded(true);
  }
  filling_ = false;
  applyHiding();
}

// Rows are matched to data by position, header index then item index, and stop at the shorter of
// tree and data; this lines up only while the tree was last built from that same data.
void TSuggestDlg::applyHiding() {
  const bool hide = isWordExists->isChecked();
  for (QTreeWidget* tree : {Suggestions, Suggestions2}) {
    const SuggestionTree& data = dataOf(tree);
    for (int h = 0; h < tree->topLevelItemCount() && h < int(data.size()); ++h) {
      QTreeWidgetItem* header = tree->topLevelItem(h);
      for (int i = 0; i < header->childCount() && i < int(data[h].items.size()); ++i)
        header->child(i)->setHidden(hide && data[h].items[i].hidden());
    }
  }
}

void TSuggestDlg::syncChecks() {
  for (QTreeWidget* tree : {Suggestions, Suggestions2}) {
    SuggestionTree& data = dataOf(tree);
    for (int h = 0; h < tree->topLevelItemCount() && h < int(data.size()); ++h) {
      QTreeWidgetItem* header = tree->topLevelItem(h);
      for (int i = 0; i < header->childCount() && i < int(data[h].items.size()); ++i)
        data[h].items[i].checked = header->child(i)->checkState(0) == Qt::Checked;
    }
  }
}

// Both counts take the hiding flag; each tab's Add button is enabled only for a positive count.
void TSuggestDlg::recount() {
  const bool hide = isWordExists->isChecked();
  CheckedSynonyms = CountChecked(synonyms_, hide);
  CheckedForms = CountChecked(forms_, hide);
  AddBtn2->setEnabled(CheckedSynonyms > 0);
  AddBtn->setEnabled(CheckedForms > 0);
}

// Page 0 is the synonym tree, and any other number is the forms tree. Checks the word under the
// first header with a matching caption and returns true when it is found. The change goes through
// the itemChanged handler, so the data and counts follow it.
bool TSuggestDlg::tick(int page, const QString& category, const QString& word, bool on) {
  QTreeWidget* tree = page == 0 ? Suggestions : Suggestions2;
  for (int h = 0; h < tree->topLevelItemCount(); ++h) {
    QTreeWidgetItem* header = tree->topLevelItem(h);
    if (header->text(0) != category) continue;
    for (int i = 0; i < header->childCount(); ++i)
      if (header->child(i)->data(0, WordRole).toString() == word) {
        header->child(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        return true;
      }
  }
  return false;
}

// The visible tab decides which data is added. A refusing mayEdit shows a message, and a missing
// add callback does nothing. step records how far the work got, so an exception reports Error #2
// while adding and Error #3 while refilling or in added. Afterwards, both Add buttons are disabled
// even if recount enabled them, and Refresh appears on both tabs.
void TSuggestDlg::AddBtnClick() {
  QTreeWidget* tree = Notebook->currentIndex() == 0 ? Suggestions : Suggestions2;
  if (mayEdit && !mayEdit()) {
    ShowMessageText(tr("You are not allowed to modify the categorization model."));
    return;
  }
  if (!add) return;
  syncChecks();
  int step = 1;
  try {
    step = 2;
    AddCheckedSuggestions(dataOf(tree), isWordExists->isChecked(), add);
    step = 3;
    fill(tree, dataOf(tree), tree == Suggestions);
    countOf(tree) = 0;
    if (added) added();
  } catch (const std::exception&) {
    ShowMessageText(tr("Error #%1").arg(step));
  }
  recount();
  for (QPushButton* b : {AddBtn, AddBtn2}) b->setEnabled(false);
  for (QPushButton* b : {RefreshBtn, RefreshBtn2}) b->setVisible(true);
}

void TSuggestDlg::RefreshBtnClick() {
  for (QPushButton* b : {RefreshBtn, RefreshBtn2}) b->setVisible(false);
  FindSuggestedWords();
}

void TSuggestDlg::OKBtnClick() { close(); }

void TSuggestDlg::isWordExistsClick() {
  syncChecks();
  applyHiding();
  recount();
}

// Checks are saved first because the tree is rebuilt from the data. Column 0 sorts words
// ascending, the frequency column (2 with a score, 1 without) sorts descending, and any other
// column sorts by score descending. Stable sorts keep ties in their earlier order, and items move
// only within their header.
void TSuggestDlg::SortTree(QTreeWidget* tree, int column) {
  syncChecks();
  const bool withScore = tree == Suggestions;
  const bool byFrequency = column == (withScore ? 2 : 1);
  // Frequencies order nothing while no run gave them.
  if (byFrequency && frequenciesExist && !frequenciesExist()) return;
  for (SuggestionHeader& h : dataOf(tree)) {
    auto& items = h.items;
    if (column == 0)
      std::stable_sort(items.begin(), items.end(),
                       [](const Suggestion& a, const Suggestion& b) { return a.word < b.word; });
    else if (byFrequency)
      std::stable_sort(items.begin(), items.end(), [](const Suggestion& a, const Suggestion& b) {
        return a.frequency > b.frequency;
      });
    else
      std::stable_sort(items.begin(), items.end(),
                       [](const Suggestion& a, const Suggestion& b) { return a.score > b.score; });
  }
  fill(tree, dataOf(tree), withScore);
}

// Add buttons are reset from the stored counts. A header row shows its category when definition
// viewing is on; a word row then shows its definition, and also its context when contextVisible
// returns true, each only when its callback is set.
void TSuggestDlg::SelectionChanged(QTreeWidget* tree) {
  AddBtn2->setEnabled(CheckedSynonyms > 0);
  AddBtn->setEnabled(CheckedForms > 0);
  QTreeWidgetItem* item = tree->currentItem();
  if (!item) return;
  const bool view = viewDefinition && viewDefinition();
  if (!item->parent()) {
    if (view && showCategory) showCategory(item->text(0));
    return;
  }
  const QString word = item->data(0, WordRole).toString();
  if (view && showDefinition) showDefinition(word);
  if (contextVisible && contextVisible() && showInContext) showInContext(word);
}

// Asks before closing while any word is checked, hidden ones included, and answering No keeps the
// window open. Otherwise both data copies and trees are emptied, so the window stays blank until
// the next search.
void TSuggestDlg::closeEvent(QCloseEvent* event) {
  syncChecks();
  const int ticked = CountChecked(synonyms_, false) + CountChecked(forms_, false);
  if (ticked > 0 &&
      !AskYesNo(tr("Are you sure you want to quit this dialog box without adding the selected "
                   "%1 word(s)?")
                    .arg(ticked))) {
    event->ignore();
    return;
  }
  synonyms_.clear();
  forms_.clear();
  fill(Suggestions, synonyms_, true);
  fill(Suggestions2, forms_, false);
  recount();
  QWidget::closeEvent(event);
}

}  // namespace vx
