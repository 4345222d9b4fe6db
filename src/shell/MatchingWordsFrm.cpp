/*
 * Shows, for an entry picked in the categorization tree or the exclusion list, the matching words
 * of the model, the corpus and the spelling dictionary in a side panel. It offers commands that
 * replace the entry or add checked words to the model. WireMatchingWords builds the single panel
 * and routes both lists' selection to ShowMatches. ShowMatches sets the entry and slider, and
 * UpdateList asks MatchRows for rows built from a shared index. Each command edits the model
 * through that index, then afterCommand marks the index stale and flags the model as changed.
 */
#include "shell/MatchingWordsFrm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "data/ProjectPackage.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/DefinitionsFrm.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/MatchingWords.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/TreeEdits.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/FormRegistry.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// The panel's caption runs up its left edge, so that it still reads when the
// panel is closed to a strip.
class VerticalLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Width and height are swapped so that layouts reserve a narrow, tall strip for the rotated
  // text.
  QSize sizeHint() const override { return QLabel::sizeHint().transposed(); }
  QSize minimumSizeHint() const override { return QLabel::minimumSizeHint().transposed(); }

 protected:
  // The painter moves to the bottom-left corner and turns a quarter left, so the text runs upward
  // in a rectangle whose width is the widget's height.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.translate(0, height());
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, height(), width()), Qt::AlignLeft | Qt::AlignVCenter, text());
  }
};

// The right that PopupMenu1Popup requires for every command of the popup.
constexpr int kModifyModel = 18;  // "Modify categorization model items"

// One index for the whole program. The commands and the state observer only mark it stale; they
// never replace it.
MatchIndex& matchIndex() {
  static MatchIndex index;
  return index;
}

// A QPointer, so MatchWordsPanel() returns null once the panel is destroyed instead of a dangling
// pointer.
QPointer<TMatchWords>& panelInstance() {
  static QPointer<TMatchWords> panel;
  return panel;
}

// Pairs each word with its column-1 value cut to int, sorted by QString's operator<, which
// compares code units and so is case-sensitive.
CorpusWords corpusWords(const FastStringList& list) {
  CorpusWords out;
  out.reserve(list.Count());
  for (int i = 0; i < list.Count(); ++i)
    out.emplace_back(list[i], static_cast<int>(list.GetValue(i, 1)));
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace

TMatchWords* MatchWordsPanel() { return panelInstance().data(); }

namespace {
// The splitter between the dictionary lists and the panel's host, when there is one.
QSplitter* panelSplitter(TForm1* main) {
  // Null when there is no main window or panel, or when the panel's parent is not a splitter; the
  // callers then fall back to fixed widths.
  return main && main->MatchWordsPanel
             ? qobject_cast<QSplitter*>(main->MatchWordsPanel->parentWidget())
             : nullptr;
}
}  // namespace

// Builds a strip of the open button (hidden) and the vertical caption at the left, then the
// pattern bar and the match tree at the right.
TMatchWords::TMatchWords(QWidget* parent) : QWidget(parent) {
  setObjectName("MatchWords");
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);
  auto* edge = new QVBoxLayout;
  OpenPanelBtn = new QPushButton(QStringLiteral("«"), this);
  OpenPanelBtn->setObjectName("OpenPanelBtn");
  OpenPanelBtn->setMaximumWidth(20);
  OpenPanelBtn->hide();
  CaptionLbl = new VerticalLabel(tr("Preview Stemming "), this);
  CaptionLbl->setObjectName("CaptionLbl");
  edge->addWidget(OpenPanelBtn);
  edge->addWidget(CaptionLbl, 1);
  outer->addLayout(edge);
  auto* layout = new QVBoxLayout;
  outer->addLayout(layout, 1);

  Panel7 = new QWidget(this);
  Panel7->setObjectName("Panel7");
  auto* bar = new QHBoxLayout(Panel7);
  bar->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel(tr("Starts with:"), Panel7);
  PatternLength = new QSlider(Qt::Horizontal, Panel7);
  PatternLength->setObjectName("PatternLength");
  PatternLength->setRange(1, 100);
  PatternLbl = new QLabel(Panel7);
  PatternLbl->setObjectName("PatternLbl");
  InTheCorpus = new QToolButton(Panel7);
  InTheCorpus->setObjectName("InTheCorpus");
  InTheCorpus->setCheckable(true);
  InTheCorpus->setText(tr("Corpus"));
  InTheCorpus->setToolTip(tr("Only show words in the corpus"));
  MenuBtn = new QToolButton(Panel7);
  MenuBtn->setObjectName("MenuBtn");
  MenuBtn->setText(QStringLiteral("…"));
  ClosePanelBtn = new QPushButton(QStringLiteral("»"), Panel7);
  ClosePanelBtn->setObjectName("ClosePanelBtn");
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, PatternLength, PatternLbl, InTheCorpus,
                                                    MenuBtn, ClosePanelBtn})
    bar->addWidget(w);
  layout->addWidget(Panel7);

  MatchingList = new QTreeWidget(this);
  MatchingList->setObjectName("MatchingList");
  MatchingList->setHeaderHidden(true);
  MatchingList->setRootIsDecorated(false);
  layout->addWidget(MatchingList, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // The titles get their arguments only when the menu opens, in PopupMenu1Popup.
  ReplaceMnu = PopupMenu1->addMenu(tr("Replace %1").arg(QString()));
  ReplaceMnu->setObjectName("ReplaceMnu");
  ReplacePatternMnu = ReplaceMnu->addAction(tr("with %1").arg(QString()));
  ReplacePatternMnu->setObjectName("ReplacePatternMnu");
  ReplaceSelectedMNU = ReplaceMnu->addAction(tr("with selected words"));
  ReplaceSelectedMNU->setObjectName("ReplaceSelectedMNU");
  ToCategorizationList = PopupMenu1->addAction(tr("Add selected to categorization..."));
  ToCategorizationList->setObjectName("ToCategorizationList");
  ToRemoveList = PopupMenu1->addAction(tr("Add selected to exclusion list"));
  ToRemoveList->setObjectName("ToRemoveList");
  MatchingList->setContextMenuPolicy(Qt::CustomContextMenu);

  // Enabling is recomputed each time the menu opens, so it reflects the current entry, pattern and
  // check marks.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  connect(MatchingList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(MatchingList->mapToGlobal(at)); });
  connect(MenuBtn, &QToolButton::clicked, this,
          [this] { PopupMenu1->popup(MenuBtn->mapToGlobal(QPoint(0, MenuBtn->height()))); });
  connect(PatternLength, &QSlider::valueChanged, this, [this] { PatternLengthChange(); });
  connect(InTheCorpus, &QToolButton::clicked, this, [this] { InTheCorpus1Click(); });
  connect(ClosePanelBtn, &QPushButton::clicked, this, [this] { ClosePanelBtnClick(); });
  connect(OpenPanelBtn, &QPushButton::clicked, this, [this] { OpenPanelBtnClick(); });
  connect(ReplacePatternMnu, &QAction::triggered, this, [this] { ReplacePatternMnuClick(); });
  connect(ReplaceSelectedMNU, &QAction::triggered, this, [this] { ReplaceSelectedMNUClick(); });
  connect(ToCategorizationList, &QAction::triggered, this, [this] { ToCategorizationListClick(); });
  connect(ToRemoveList, &QAction::triggered, this, [this] { ToRemoveListClick(); });
  connect(MatchingList, &QTreeWidget::itemSelectionChanged, this,
          [this] { MatchingListItemSelectedChange(); });
  // The pattern controls start disabled until an entry with no underscore arrives.
  clearEntry();
}

// Moves the panel into the main window's holder the first time; after that it only switches
// visibility. It shows on the Exclusion and Categorization tabs only.
void TMatchWords::Attach() {
  TForm1* main = Form1();
  if (!main || !main->MatchWordsPanel || !main->DictNotebook) return;
  if (parentWidget() != main->MatchWordsPanel) {
    setParent(main->MatchWordsPanel);
    main->MatchWordsPanel->layout()->addWidget(this);
  }
  const int tab = main->DictNotebook->currentIndex();
  const bool shown = tab == PageExclusion || tab == PageCategorization;
  main->MatchWordsPanel->setVisible(shown);
  setVisible(shown);
}

// Leaves MatchEntry and MatchPattern alone; callers that want an empty entry clear MatchEntry
// themselves.
void TMatchWords::clearEntry() {
  MatchingList->clear();
  PatternLength->setEnabled(false);
  Label1->setEnabled(false);
  MenuBtn->setEnabled(false);
  PatternLbl->hide();
}

void TMatchWords::ShowMatches(const QString& entry, int origin) {
  // While the panel is closed, selections are ignored, so reopening shows the list as it was when
  // the panel closed.
  if (!open) return;
  try {
    if (entry.isEmpty()) {
      MatchEntry.clear();
      clearEntry();
      return;
    }
    // An entry with an underscore is shown as phrase rows. MatchEntry stays empty and the rows get
    // no check boxes, so every popup command stays disabled for it.
    if (entry.contains(u'_')) {
      MatchEntry.clear();
      clearEntry();
      TCategorizationModel& model = currentModel();
      MatchSources sources;
      sources.tree = &model.tree;
      sources.exclusion = &model.exclusionList;
      for (const MatchRow& row :
           PhraseRows(matchIndex(), sources, entry, activeModel().ActiveExclusionList)) {
        // Rows below level 0 go under the first top-level item.
        auto* item = row.level == 0 ? new QTreeWidgetItem(MatchingList)
                                    : new QTreeWidgetItem(MatchingList->topLevelItem(0));
        item->setText(0, row.text);
        QFont f = item->font(0);
        f.setBold(row.bold);
        item->setFont(0, f);
      }
      MatchingList->expandAll();
      return;
    }
    PatternLength->setEnabled(true);
    Label1->setEnabled(true);
    MenuBtn->setEnabled(true);
    MatchEntryIndex = origin;
    MatchEntry = entry;
    MatchPattern.clear();
    {
      // Signals are blocked so that resetting the range and value does not reach
      // PatternLengthChange halfway through. Example: "running" gives range 1 to 7 and value 7. A
      // single UpdateList follows.
      const QSignalBlocker block(PatternLength);
      PatternLength->setMinimum(1);
      PatternLength->setMaximum(std::max(1, static_cast<int>(entry.size())));
      PatternLength->setValue(static_cast<int>(entry.size()));
    }
    UpdateList();
  } catch (const std::exception&) {
    // The list keeps what was added before.
  }
}

void TMatchWords::UpdateList() {
  // updating_ stops reentry, for instance from signals raised while the list is refilled.
  if (updating_ || MatchEntry.isEmpty()) return;
  updating_ = true;
  try {
    TCategorizationModel& model = currentModel();
    const RunState& run = runState();
    const CorpusWords leftover = corpusWords(run.LeftoverWords);
    const CorpusWords included = corpusWords(run.IncludedItems);
    MatchSources sources;
    sources.tree = &model.tree;
    sources.exclusion = &model.exclusionList;
    // These point to locals and are valid only for the MatchRows call below.
    sources.leftover = &leftover;
    sources.included = &included;
    // Dictionary matches are folded by the model's case rule and deduplicated, so two spellings
    // that fold to the same word appear once.
    sources.dictionaryMatches = [&model](const QString& pattern) {
      QStringList words = ReadySpeller().FastFindMatch(pattern);
      for (QString& w : words) w = model.ApplyCaseSensitivity(w);
      words.removeDuplicates();
      return words;
    };
    QString pattern;
    const std::vector<MatchRow> rows =
        MatchRows(matchIndex(), sources, MatchEntry, MatchEntryIndex, PatternLength->value(),
                  InTheCorpus->isChecked(), &pattern);
    // Painting is suspended during the refill; the catch turns it back on if MatchRows throws.
    MatchingList->setUpdatesEnabled(false);
    MatchingList->clear();
    QTreeWidgetItem* header = nullptr;
    for (const MatchRow& row : rows) {
      // A level-0 row opens a new header; deeper rows hang under the latest header, or at top
      // level when none came yet.
      QTreeWidgetItem* item = row.level == 0 || !header ? new QTreeWidgetItem(MatchingList)
                                                        : new QTreeWidgetItem(header);
      if (row.level == 0) header = item;
      item->setText(0, row.text);
      if (row.bold) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
      }
      // Only checkable rows get a check state, and checkedWords reads only those.
      if (row.checkable) item->setCheckState(0, Qt::Unchecked);
    }
    MatchingList->expandAll();
    MatchingList->setUpdatesEnabled(true);
    MatchPattern = pattern;
    PatternLbl->setText(pattern);
    // The pattern label shows only when the slider cut the entry, for instance "runn" for
    // "running".
    PatternLbl->setVisible(pattern != MatchEntry);
  } catch (const std::exception&) {
    MatchingList->setUpdatesEnabled(true);
  }
  updating_ = false;
}

void TMatchWords::PatternLengthChange() {
  if (MatchEntry.isEmpty()) return;
  // A slider length whose proposed pattern equals the one already shown causes no refill.
  if (ProposedPattern(MatchEntry, PatternLength->value()) != MatchPattern) UpdateList();
}

void TMatchWords::InTheCorpus1Click() {
  // The analysis is offered only when the box is being checked and no leftover words exist yet.
  // The list refills even if the user declines or the hook is unset.
  if (InTheCorpus->isChecked() && runState().LeftoverWords.Count() == 0 &&
      AskYesNo(tr("We need to analyze text to filter words in the corpus.  Do you want to "
                  "proceed?")))
    CallHook(mainWindowHooks().ProcessDocumentsForAnalysis);
  UpdateList();
}

void TMatchWords::ClosePanelBtnClick() {
  // Clearing open makes ShowMatches ignore selections until the panel reopens.
  open = false;
  TForm1* main = Form1();
  rememberedWidth = main && main->MatchWordsPanel ? main->MatchWordsPanel->width() : width();
  MatchingList->hide();
  Panel7->hide();
  if (main && main->MatchWordsPanel) {
    main->MatchWordsPanel->setFixedWidth(20);
    // Disabling handle 1, the one between the lists and the panel, keeps the 20-pixel strip from
    // being dragged.
    if (QSplitter* split = panelSplitter(main)) split->handle(1)->setEnabled(false);
  }
  OpenPanelBtn->show();
}

void TMatchWords::OpenPanelBtnClick() {
  open = true;
  TForm1* main = Form1();
  // Without a tree, 1000 stands in as the tree width for MatchPanelWidth.
  const int treeWidth = main && main->ListBox ? main->ListBox->width() : 1000;
  const int w = std::max(20, MatchPanelWidth(rememberedWidth, treeWidth));
  Panel7->show();
  MatchingList->show();
  if (main && main->MatchWordsPanel) {
    QWidget* panel = main->MatchWordsPanel;
    if (QSplitter* split = panelSplitter(main)) {
      panel->setMinimumWidth(20);
      panel->setMaximumWidth(QWIDGETSIZE_MAX);
      const QList<int> sizes = split->sizes();
      const int total = sizes.value(0) + sizes.value(1);
      // The fixed width is lifted first so the splitter can size the panel; the first pane gets
      // the rest of the two panes' total. Example: sizes {700, 20} and w = 300 give {420, 300}.
      split->setSizes({std::max(0, total - w), w});
      split->handle(1)->setEnabled(true);
    } else {
      panel->setFixedWidth(w);
    }
  }
  OpenPanelBtn->hide();
}

QStringList TMatchWords::checkedWords() const {
  QStringList words;
  for (int i = 0; i < MatchingList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = MatchingList->topLevelItem(i);
    for (int c = 0; c < top->childCount(); ++c) {
      QTreeWidgetItem* item = top->child(c);
      // Only second-level rows count, and only those that have a check state and are checked;
      // header rows are never collected.
      if (item->data(0, Qt::CheckStateRole).isValid() && item->checkState(0) == Qt::Checked)
        words << RowWord(item->text(0));
    }
  }
  return words;
}

void TMatchWords::PopupMenu1Popup() {
  const bool right = UserHasRight(kModifyModel);
  const bool any = !checkedWords().isEmpty();
  ReplaceMnu->setTitle(tr("Replace %1").arg(MatchEntry));
  ReplaceMnu->setEnabled(right && !MatchEntry.isEmpty());
  ReplacePatternMnu->setText(tr("with %1").arg(MatchPattern));
  // Replacing with the pattern needs a pattern that differs from the entry, that is, a shortened
  // slider.
  ReplacePatternMnu->setEnabled(right && !MatchEntry.isEmpty() && MatchPattern != MatchEntry);
  ReplaceSelectedMNU->setEnabled(right && any);
  ToCategorizationList->setEnabled(right && any);
  ToRemoveList->setEnabled(right && any);
}

void TMatchWords::MatchingListItemSelectedChange() {
  try {
    auto* d = FormAs<TDefWindow>(QStringLiteral("DefWindow"));
    if (!d) return;
    if (!textSettings().ViewDef) {
      d->hide();
      return;
    }
    QTreeWidgetItem* item = MatchingList->currentItem();
    if (!item) return;
    const QString word = RowWord(item->text(0));
    // Header rows are looked up as well; RowWord turns the row text into the word.
    if (!d->isVisible()) d->show();
    d->setWindowTitle(tr(" WordNet definition(s) of %1").arg(word));
    d->FindWordList(word);
  } catch (const std::exception&) {
    // Definitions are a convenience; the panel goes on without them.
  }
}

void TMatchWords::afterCommand() {
  // The order is: mark the index stale, notify the model, set its modified flag, then call the
  // tree editor's callback when one is set.
  matchIndex().stale = true;
  currentModel().NotifyDictionaryChanged();
  currentModel().setModified(true);
  if (treeEditor().changed) treeEditor().changed();
}

void TMatchWords::ReplacePatternMnuClick() {
  // Each command recomputes the enabling first and stops if its own item is disabled, so a stale
  // menu state cannot run it.
  PopupMenu1Popup();
  if (!ReplacePatternMnu->isEnabled()) return;
  // Copied because ShowMatches below clears MatchPattern.
  const QString pattern = MatchPattern;
  if (!ReplaceWithPattern(matchIndex(), MatchEntryIndex, pattern)) return;
  afterCommand();
  // The replaced tree item moved to the end of its category.
  int origin = MatchEntryIndex;
  if (origin >= 0) {
    const std::vector<CategoryItem*> all = currentModel().tree.items();
    // The last item whose text starts with "<pattern> (" wins; when none does, the old origin
    // stays. The search runs only for non-negative origins.
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
      if (all[i]->text.startsWith(pattern + QStringLiteral(" ("))) origin = i;
  }
  ShowMatches(pattern, origin);
}

void TMatchWords::ReplaceSelectedMNUClick() {
  PopupMenu1Popup();
  if (!ReplaceSelectedMNU->isEnabled()) return;
  if (!ReplaceWithWords(matchIndex(), MatchEntryIndex, checkedWords())) return;
  afterCommand();
  // After a replacement by checked words, the panel drops the entry and its controls go back to
  // disabled.
  MatchEntry.clear();
  clearEntry();
}

void TMatchWords::ToCategorizationListClick() {
  PopupMenu1Popup();
  if (!ToCategorizationList->isEnabled() || !addWordsHooks().showAddWords) return;
  AddWordsRequest request;
  request.items = checkedWords();
  const QString path = OriginCategoryPath(MatchEntryIndex);
  // A path other than a single backslash gets a leading one. Example: "Food\Fruit" becomes
  // "\Food\Fruit". An empty path leaves the request's location untouched.
  if (!path.isEmpty()) request.location = path == QLatin1String("\\") ? path : u'\\' + path;
  // The model counts as changed only when the dialog reports success.
  if (!addWordsHooks().showAddWords(request)) return;
  afterCommand();
}

void TMatchWords::ToRemoveListClick() {
  PopupMenu1Popup();
  if (!ToRemoveList->isEnabled()) return;
  exclusionEditor().AddWordsToExclusionList(checkedWords());
  afterCommand();
}

void WireMatchingWords() {
  TForm1* main = Form1();
  if (!main || !main->MatchWordsPanel) return;
  auto* panel = new TMatchWords(main->MatchWordsPanel);
  // Each call builds a new panel and repoints panelInstance at it; the connections below use the
  // panel as context, so they go away with it.
  panelInstance() = panel;
  main->MatchWordsPanel->layout()->addWidget(panel);
  // Any change of the model, made here or elsewhere, makes the index stale.
  addStateObserver([] { matchIndex().stale = true; });
  mainWindowHooks().Attach["MatchWords"] = [] {
    if (TMatchWords* p = MatchWordsPanel()) p->Attach();
  };
  QObject::connect(main->DictNotebook, &QTabWidget::currentChanged, panel, [] {
    if (TMatchWords* p = MatchWordsPanel()) p->Attach();
  });
  if (auto* tree = qobject_cast<TCategoryTreeView*>(main->ListBox))
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, panel, [tree] {
      TMatchWords* p = MatchWordsPanel();
      if (!p) return;
      const std::vector<CategoryItem*> selection = tree->selectedItems();
      const CategoryItem* item = selection.empty() ? nullptr : selection.front();
      // No selection, a category, or an item starting with '@' clears the entry.
      if (!item || IsCategoryItem(*item) || item->text.startsWith(u'@')) {
        p->ShowMatches(QString(), 0);
        return;
      }
      const QString text = item->text;
      const qsizetype cut = text.indexOf(QLatin1String(" ("));
      // The entry is the text before " (", so "walk (3)" gives "walk"; the origin is the item's
      // absolute position in the tree.
      p->ShowMatches(cut < 0 ? text : text.left(cut), currentModel().tree.absoluteIndex(item));
    });
  if (main->EListBox)
    QObject::connect(main->EListBox, &QListWidget::currentRowChanged, panel, [main] {
      TMatchWords* p = MatchWordsPanel();
      QListWidgetItem* item = main->EListBox->currentItem();
      if (!p) return;
      if (!item) return p->ShowMatches(QString(), 0);
      const int at = static_cast<int>(currentModel().exclusionList.indexOf(item->text()));
      // A word missing from the model's exclusion list gives an empty entry, which clears the
      // panel; max(0, at) only matters in that case.
      p->ShowMatches(at < 0 ? QString() : item->text(), ExclusionOrigin(std::max(0, at)));
    });
}

}  // namespace vx
