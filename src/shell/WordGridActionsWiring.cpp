/*
 * Wires the word grid's commands into the main window: turning selected grid words into dictionary
 * entries, temporary removals, keyword retrievals and keyword-in-context lookups, plus a drag of
 * rows onto the dictionaries drop panel. WireWordGridActions runs once. It fills the grid's
 * context.actions map, installs a drag filter on the grid's viewport, and adds tool buttons to the
 * Frequencies bar and items to the category tree and substitution grid menus. When words go into a
 * dictionary, by the Add Words dialog or by a drag, they are recorded in MovedGridWords and their
 * rows are removed from the shared grid model. wordGridActionsWiringAfterDictionaryChange then
 * refreshes the model, the lists, the tree and the drop panel.
 */
#include "shell/WordGridActionsWiring.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "charts/BarChartFrm.h"
#include "charts/twWordCloudFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/ProjectPackage.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ModelFiles.h"
#include "engine/TW_Common_Interface.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/ChartFileFrm.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/ListEditingFrm.h"
#include "shell/MainHelpers.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"
#include "shell/WordGridActions.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

// MIME format of the drag payload; it carries the undo text built from the source page and the
// dragged words, next to the plain-text word lines.
const QString kOriginFormat = QStringLiteral("application/x-verbolex-drop-origin");
// A drop panel this many pixels wide or narrower counts as collapsed, and no drag starts onto it.
constexpr int kCollapsedPanel = 25;

// Looked up by name in the form registry; every caller checks for null.
TKwicDlg* wordGridActionsWiringKwicWindow() { return FormAs<TKwicDlg>(QStringLiteral("KwicDlg")); }

// The category tree is the main window's ListBox; null when there is no main window or ListBox is
// not a tree view.
TCategoryTreeView* wordGridActionsWiringTreeView(TForm1* main) {
  return main ? qobject_cast<TCategoryTreeView*>(main->ListBox) : nullptr;
}

// Checked only by StartWordGridDrag.
bool mayModifyModel() { return UserHasRight(18); }

// The words of the selected rows (the current row's when none is), each once.
QStringList gridWords(TWordGrid* grid) {
  QStringList words = grid->selectedWords();
  words.removeDuplicates();
  // An empty first cell would otherwise travel on as a word.
  words.removeAll(QString());
  return words;
}

// Words that went to a dictionary leave the grid, which shows stale results in italics.
void removeMovedRows(TWordGrid* grid, const QStringList& words) {
  FrequencyTableModel& model = wordGridModel();
  QList<int> rows = grid->selectedRowNumbers();
  if (rows.isEmpty())
    for (const QString& w : words)
      if (const int r = model.findRow(w); r >= 0) rows << r;
  // Rows are removed from the highest index down, so earlier removals do not shift rows still to
  // go. For rows {3, 7}, ascending order would remove 3 first and turn the old row 7 into row 6.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int r : rows) model.removeRow(r);
  QFont f = grid->font();
  f.setItalic(true);
  grid->setFont(f);
}

// Each refresh runs only when its target exists; the model is always notified first, so the lists,
// tree and panel read the updated dictionary.
void wordGridActionsWiringAfterDictionaryChange(TForm1* main) {
  currentModel().NotifyDictionaryChanged();
  if (main) ShowDictionaryLists(main);
  if (TCategoryTreeView* view = wordGridActionsWiringTreeView(main)) view->reload();
  if (TDropDlg* panel = DropDlg()) panel->ShowWordList();
}

// "To categorization dictionary...": the Add Words dialog with the words.
void ToSubstitutionListClick(TForm1* main) {
  TWordGrid* grid = main->WordGrid;
  const QStringList words = gridWords(grid);
  if (words.isEmpty() || !addWordsHooks().showAddWords) return;
  AddWordsRequest request;
  // The words are joined with CRLF so case handling runs once over the whole text. Splitting with
  // SkipEmptyParts then drops any entry that comes out empty.
  const QString cased = currentModel().ApplyCaseSensitivity(words.join(QStringLiteral("\r\n")));
  request.items = cased.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // A dialog that is cancelled or refused leaves the grid and the dictionaries untouched.
  if (!addWordsHooks().showAddWords(request)) return;
  MovedGridWords() << words;
  if (TDropDlg* panel = DropDlg())
    panel->AddUndoDropList(JournalDropUndoText(changeJournal().size() - 1, QStringLiteral("I")));
  removeMovedRows(grid, words);
  wordGridActionsWiringAfterDictionaryChange(main);
}

// "Remove temporarily": the words leave the results (and their first crosstab row) until
// the next change of an option.
void TemporarilyRemoveClick(TForm1* main) {
  TWordGrid* grid = main->WordGrid;
  const QStringList words = gridWords(grid);
  if (words.isEmpty()) return;
  // Updates the run's included items and the program's list of temporarily removed words together.
  RemoveWordsTemporarily(words, runState().IncludedItems, programState().TemporarilyRemovedItems);
  grid->clearSelection();
  TCrosstabDlg* crosstab = CrosstabDlg();
  if (crosstab && crosstab->CrossGrid) {
    QTableWidget* cross = crosstab->CrossGrid;
    QStringList column0;
    for (int r = 0; r < cross->rowCount(); ++r)
      column0 << (cross->item(r, 0) ? cross->item(r, 0)->text() : QString());
    const std::vector<int> rows = FirstRowsOfWords(words, column0);
    // Rows are removed from the back of the list.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) cross->removeRow(*it);
  }
  DisplayFrequencyResults();
  // Any stored per-record category frequency table is dropped, because it no longer matches the
  // reduced results.
  try {
    if (twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(0))
      twCommon_ContentAnalysis_DeleteRecordCategoryFrequenciesTable(0);
  } catch (const std::exception&) {
    // Without a table there is nothing to delete.
  }
  if (crosstab) {
    crosstab->CheckCrosstabButtons();
    // The crosstab is run again only when it crosses with a choice past index 1 and already has
    // rows. Its statistic is reset to the first entry before the run.
    if (crosstab->CrossWith && crosstab->CrossWith->currentIndex() > 1 && crosstab->CrossGrid &&
        crosstab->CrossGrid->rowCount() > 0) {
      if (crosstab->StatType) crosstab->StatType->setCurrentIndex(0);
      crosstab->RunCrosstabTable();
    }
  }
  // The recount hook is optional; without it the recount command is left as it is.
  if (textOptionHooks().enableRecount) textOptionHooks().enableRecount();
}

void retrieveGridWords(TForm1* main) {
  const QStringList words = gridWords(main->WordGrid);
  TKeywordRetrieveDlg* dlg = KeywordRetrieveDlg();
  if (words.isEmpty() || !dlg) return;
  QString items;
  // Each word is followed by character 31 and a leading one is added, so "a","b" becomes
  // 31,a,31,b,31. RetrieveCodes adds one more at each end.
  for (const QString& w : words) items += w + QChar(31);
  // The unit comes from the retrieval window's current choice; mode 1 and context 1 are fixed.
  RetrieveCodes(QChar(31) + items, dlg->RetrieveWhat->currentIndex(), 1, QString(), 1, QString());
}

// Keyword-in-context of user words (list 2), the window taken out as a window of its own.
void userWordsInContext(const QString& words, TForm1* moveNear) {
  TKwicDlg* dlg = wordGridActionsWiringKwicWindow();
  if (!dlg || words.isEmpty()) return;
  // The list is switched before KWICListChange runs, so the window sets itself up for list 2
  // before the words go in.
  dlg->KWICList->setCurrentIndex(2);
  dlg->KWICListChange();
  dlg->Detach();
  dlg->KwicUserWord->setText(words);
  if (moveNear) {
    const QRect frame = moveNear->frameGeometry();
    // The window moves only when its left edge lies outside the main window's horizontal span. It
    // is then placed 20 pixels inside that window's left edge, at the same height.
    if (dlg->x() < frame.left() || dlg->x() > frame.right()) dlg->move(frame.left() + 20, dlg->y());
  }
  dlg->GetKwicClick();
}

// With wordsOnly set, only tree entries whose text contains '(' are kept; either way, names are
// taken through TreeItemName.
QStringList selectedTreeNames(TForm1* main, bool wordsOnly) {
  QStringList names;
  if (TCategoryTreeView* view = wordGridActionsWiringTreeView(main))
    for (const CategoryItem* item : view->selectedItems())
      if (!wordsOnly || item->text.contains(u'(')) names << TreeItemName(item->text);
  return names;
}

void Keywordincontext2Click(TForm1* main) {
  TCategoryTreeView* view = wordGridActionsWiringTreeView(main);
  if (!view) return;
  const std::vector<CategoryItem*> items = view->selectedItems();
  // The command runs only when the first selected entry contains '('. After that, every selected
  // name is passed, whether or not it contains '('.
  if (items.empty() || !items.front()->text.contains(u'(')) return;
  userWordsInContext(selectedTreeNames(main, false).join(u';'), main);
}

void ViewMatchClick(TForm1* main) {
  QString tokens;
  try {
    tokens = twCommon_ContentAnalysis_Tokens(0);
  } catch (const std::exception&) {
    // When the engine cannot give the tokens, nothing is shown.
    return;
  }
  const QStringList found = TokensMatchingNames(tokens, selectedTreeNames(main, false));
  // An empty result shows no message at all.
  if (!found.isEmpty()) ShowMessageText(found.join(QStringLiteral("\r\n")));
}

void KeywordinContext3Click(TForm1* main) {
  QTableWidget* grid = main->SubGrid;
  if (!grid || !grid->selectionModel()) return;
  QList<int> rows;
  for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows << i.row();
  // Sorting the rows keeps the words in grid order, not in the order they were selected.
  std::sort(rows.begin(), rows.end());
  QStringList words;
  for (int r : rows)
    if (grid->item(r, 0)) words << grid->item(r, 0)->text();
  if (words.isEmpty()) return;
  // No window is passed, so the keyword-in-context window stays where it is.
  userWordsInContext(words.join(u';'), nullptr);
}

// "Chart selected rows" of the tool bar: the grid's own chart command.
void ChartFrequencyClick(TForm1* main) {
  TWordGrid* grid = main->WordGrid;
  if (grid->selectedRowNumbers().isEmpty()) {
    ShowMessageText(QObject::tr("Please select rows to chart"));
    return;
  }
  // The grid's own menu action is looked up by object name; if it is missing, the click does
  // nothing.
  if (auto* chart = grid->PopupMenu1->findChild<QAction*>(QStringLiteral("Chartselectedrows1")))
    chart->trigger();
}

// "Display dendrogram of keywords": the co-occurrence window opens afresh on its first page.
void TreeButtonClick(TForm1* main) {
  TDendrogram* window = Dendrogram();
  if (!window || !main->isPageVisible(PageDendro)) return;
  // A floating, visible window must close first. If CloseWindow refuses, the command stops and the
  // window stays open.
  if (!window->isDocked() && window->isVisible()) {
    if (!window->CloseWindow()) return;
    window->close();
  }
  // A stop request made while the window closed ends the command before the page is shown.
  if (StopRequested()) return;
  window->DendroNotebook->setCurrentIndex(0);
  main->setActivePage(PageDendro);
}

// The co-occurrence window is offered for fewer than 10000 cases or included items, and
// while its page may be shown.
void updateTreeButton(QToolButton* tree, TForm1* main) {
  const RunState& run = runState();
  // Either count below 10000 is enough: 20000 cases with 500 included items still enables the
  // button.
  const bool small = run.ProcessedCaseCount < 10000 || run.IncludedItems.Count() < 10000;
  QTabWidget* pages = main->MainNotebook;
  // The page must be both visible and have its tab enabled.
  const bool page = pages && main->isPageVisible(PageDendro) &&
                    pages->isTabEnabled(pages->indexOf(main->page(PageDendro)));
  tree->setEnabled(small && page);
}

// "&Advanced...": the dictionary builder works on the tree and hands it back.
void Advanced1Click(TForm1* main) {
  const ProgramFolders& folders = programFolders();
  QStringList leftover;
  const FastStringList& words = runState().LeftoverWords;
  // The run's leftover words are copied into a QStringList for the builder.
  for (int i = 0; i < words.Count(); ++i) leftover << words[i];
  QString error;
  // Starts as Failed, so an outcome the switch does not reach still counts as failure.
  BuilderOutcome outcome = BuilderOutcome::Failed;
  try {
    outcome = RunDictionaryBuilder(folders.ProgramFolder, folders.BaseWorkFolder,
                                   folders.WorkFolder, leftover, currentModel().tree, &error);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  switch (outcome) {
    case BuilderOutcome::NotInstalled:
      ShowMessageText(
          QObject::tr("The dictionary builder (%1) is not installed.").arg(kDictionaryBuilder));
      return;
    case BuilderOutcome::Failed:
      ShowErrorMessage(QObject::tr("The dictionary builder failed: %1").arg(error));
      return;
    case BuilderOutcome::Reloaded:
      // Marking the model changed and the drop panel unloaded makes both be read again after the
      // builder has rewritten the tree.
      programState().ModelChanged = true;
      modelFileState().DropPanelLoaded = false;
      wordGridActionsWiringAfterDictionaryChange(main);
      return;
  }
}

// Words gone to the exclusion list leave the frequency chart window's word cloud too.
void removeFromWordCloud(const QStringList& words) {
  auto* window = qobject_cast<TBarChartDlg*>(FormVariable(QStringLiteral("BarChartDlg")));
  // An empty or missing cloud is left alone and is not regenerated.
  if (!window || !window->twWordCloud1 || window->twWordCloud1->cloud().WordCount() == 0) return;
  TtwWordCloud& cloud = window->twWordCloud1->cloud();
  // Underscores in grid words become spaces before lookup in the cloud.
  for (const QString& word : words) cloud.RemoveWord(QString(word).replace(u'_', u' '));
  window->twWordCloud1->Generate(false);
}

// Starts a word-grid drag only when the pointer leaves the grid's viewport with the left button
// held. A press and move inside the viewport stays an ordinary row selection.
class GridDragFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    TForm1* main = Form1();
    // Events of any other object pass straight through.
    if (!main || !main->WordGrid || watched != main->WordGrid->viewport())
      return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // Only a left press arms the drag; any other press disarms it.
        pending_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
      case QEvent::MouseButtonRelease:
        pending_ = false;
        break;
      case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // The drag begins when the pointer leaves the grid with the button held, so that
        // pressing and moving inside still selects rows.
        if (pending_ && (e->buttons() & Qt::LeftButton) &&
            !main->WordGrid->viewport()->rect().contains(e->position().toPoint())) {
          // Disarmed before the drag, so one press starts at most one drag. The move event is
          // consumed either way, whether or not the drag succeeds.
          pending_ = false;
          StartWordGridDrag();
          return true;
        }
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // True between a left press on the viewport and its release or the start of a drag.
  bool pending_ = false;
};

void wordGridActionsWiringWireMainWindow(TForm1* main) {
  TWordGrid* grid = main->WordGrid;
  if (!grid) return;
  // Without the Add Words hook, the entry is never set and the menu update keeps the item
  // disabled.
  if (addWordsHooks().showAddWords)
    grid->context.actions["ToSubstitutionList"] = [main] { ToSubstitutionListClick(main); };
  grid->context.actions["Temporarilyremove1"] = [main] { TemporarilyRemoveClick(main); };
  grid->context.actions["Coderetrieval1"] = [main] { retrieveGridWords(main); };
  // This item never had a command.
  grid->Remove->setVisible(false);
  // The filter is parented to the grid, so it is destroyed with it.
  grid->viewport()->installEventFilter(new GridDragFilter(grid));

  if (TFrequencyPage* bar = main->FrequencyBar) {
    auto* chart = new QToolButton(bar);
    chart->setObjectName(QStringLiteral("ChartFrequency"));
    chart->setText(QObject::tr("Chart"));
    chart->setToolTip(QObject::tr("Chart selected rows"));
    chart->setIcon(bar->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    chart->setAutoRaise(true);
    if (auto* row = qobject_cast<QBoxLayout*>(bar->layout()))
      row->insertWidget(row->indexOf(bar->AutocodeBtn) + 1, chart);
    // Enabled only when the grid menu has the chart action that ChartFrequencyClick triggers.
    chart->setEnabled(grid->PopupMenu1->findChild<QAction*>(QStringLiteral("Chartselectedrows1")) !=
                      nullptr);
    QObject::connect(chart, &QToolButton::clicked, main, [main] { ChartFrequencyClick(main); });

    auto* tree = new QToolButton(bar);
    tree->setObjectName(QStringLiteral("TreeButton"));
    tree->setText(QObject::tr("Dendrogram"));
    tree->setToolTip(QObject::tr("Display dendrogram of keywords"));
    tree->setIcon(bar->style()->standardIcon(QStyle::SP_DirLinkIcon));
    tree->setAutoRaise(true);
    if (auto* row = qobject_cast<QBoxLayout*>(bar->layout()))
      row->insertWidget(row->indexOf(chart) + 1, tree);
    // Hidden when there is no co-occurrence window at all; otherwise updateTreeButton decides
    // whether it is enabled.
    tree->setVisible(Dendrogram() != nullptr);
    QObject::connect(tree, &QToolButton::clicked, main, [main] { TreeButtonClick(main); });
    // Each display of new results decides again, once the run has set the pages.
    QObject::connect(&wordGridModel(), &QAbstractItemModel::modelReset, tree, [tree, main] {
      QTimer::singleShot(0, tree, [tree, main] { updateTreeButton(tree, main); });
    });
    // Sets the initial state before any results are shown.
    updateTreeButton(tree, main);
  }

  if (TCategoryTreeView* view = wordGridActionsWiringTreeView(main)) {
    QAction* before = view->Remove1;
    // Each new action is placed before Remove1; if that is null, insertAction appends it.
    auto add = [&](const char* name, const QString& caption) {
      auto* a = new QAction(caption, view->ExpandPopup);
      a->setObjectName(QLatin1String(name));
      view->ExpandPopup->insertAction(before, a);
      return a;
    };
    QAction* kwic = add("Keywordincontext2", QObject::tr("Keyword-in-context"));
    QAction* match = add("ViewMatch", QObject::tr("View match..."));
    QAction* find = add("Find4", QObject::tr("Find..."));
    view->ExpandPopup->insertSeparator(before);
    QObject::connect(kwic, &QAction::triggered, main, [main] { Keywordincontext2Click(main); });
    QObject::connect(match, &QAction::triggered, main, [main] { ViewMatchClick(main); });
    QObject::connect(find, &QAction::triggered, main,
                     [] { CallHook(mainWindowHooks().ShowFindDialog, 0); });
    // Enabled states are worked out each time the menu opens, from the current tree selection.
    QObject::connect(view->ExpandPopup, &QMenu::aboutToShow, main, [main, kwic, match] {
      const QStringList names = selectedTreeNames(main, false);
      kwic->setEnabled(wordGridActionsWiringKwicWindow() && !names.isEmpty());
      match->setEnabled(!names.isEmpty());
    });
  }

  if (main->SubGrid)
    if (auto* popup = main->SubGrid->findChild<QMenu*>(QStringLiteral("PopupSubGrid"))) {
      QAction* kwic = popup->addAction(QObject::tr("Keyword-in-Context"));
      kwic->setObjectName(QStringLiteral("KeywordinContext3"));
      QObject::connect(kwic, &QAction::triggered, main, [main] { KeywordinContext3Click(main); });
      QObject::connect(popup, &QMenu::aboutToShow, main, [main, kwic] {
        // Offered only while a keyword-in-context window exists and the substitution grid has a
        // selection.
        kwic->setEnabled(wordGridActionsWiringKwicWindow() && main->SubGrid->selectionModel() &&
                         main->SubGrid->selectionModel()->hasSelection());
      });
    }

  if (auto* advanced = main->findChild<QAction*>(QStringLiteral("Advanced1"))) {
    // The dictionary builder works from the WordWeb data: offered only where that file is
    // installed, looked for when the menu opens rather than at start-up.
    if (auto* menu = main->findChild<QMenu*>(QStringLiteral("SuggestMenu")))
      QObject::connect(menu, &QMenu::aboutToShow, advanced, [advanced, main] {
        advanced->setEnabled(WordWebDataInstalled(programFolders().ProgramFolder));
        if (TCategoryTreeView* view = wordGridActionsWiringTreeView(main))
          view->viewport()->update();
        // Each opening of the menu also marks the matching words stale and repaints the tree.
        modelFileState().MatchingWordsStale = true;
      });
    QObject::connect(advanced, &QAction::triggered, main, [main] { Advanced1Click(main); });
  }

  // The frequency chart and word cloud windows save through the one chart file service.
  barChartHooks().saveChart = [](QWidget* chart) { SaveChartToDisk(chart); };
  // Both hooks are replaced on every call, so the last wiring wins.
  wordCloudWindowHooks().saveChart = [](QWidget* chart) { SaveChartToDisk(chart); };
}

}  // namespace

// A single function object lives for the whole program and is returned by reference, so a
// replacement holds for every later drag.
std::function<Qt::DropAction(QDrag& drag)>& WordGridDragExec() {
  static std::function<Qt::DropAction(QDrag&)> exec = [](QDrag& drag) {
    // Both move and copy are allowed, with move as the default. QDrag::exec blocks until the drop
    // ends.
    return drag.exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  };
  return exec;
}

bool StartWordGridDrag() {
  TForm1* main = Form1();
  TDropDlg* panel = DropDlg();
  // A drag needs the main window, its grid, the drop panel and the user's right to change the
  // model.
  if (!main || !main->WordGrid || !panel || !mayModifyModel()) return false;
  if (!main->DropPanel || main->DropPanel->width() <= kCollapsedPanel || !panel->isVisible())
    return false;
  TWordGrid* grid = main->WordGrid;
  const QStringList words = gridWords(grid);
  if (words.isEmpty()) return false;
  // Categories are not dragged.
  if (IsCategoryRowSelected(words, frequencyPage().shownList == ShowIncluded)) return false;
  // Without a notebook, the undo text names page 0.
  const int page = main->Notebook ? main->Notebook->currentIndex() : 0;
  // The drag and its MIME data belong to Qt from here; the grid is the drag's parent.
  auto* drag = new QDrag(grid);
  auto* data = new QMimeData;
  data->setText(words.join(u'\n'));
  data->setData(kOriginFormat, GridDropUndoText(page, words).toUtf8());
  drag->setMimeData(data);
  MovedGridWords() << words;
  // A missing exec function or an ignored drop leaves the grid as it was and returns false.
  if (!WordGridDragExec() || WordGridDragExec()(*drag) == Qt::IgnoreAction) return false;
  // The panel's selection after the drop decides whether the words also leave the word cloud.
  if (panel->selection().target == kExclusionTarget) removeFromWordCloud(words);
  removeMovedRows(grid, words);
  // The grid forgets its last clicked row, because the rows have shifted.
  grid->forgetLastClickedRow();
  wordGridActionsWiringAfterDictionaryChange(main);
  return true;
}

void RetrieveCodes(const QString& items, int what, int mode, const QString& title, int context,
                   const QString& variables) {
  TKeywordRetrieveDlg* dlg = KeywordRetrieveDlg();
  if (!dlg) return;
  // The window has no title of its own yet: a title names the retrieval only in its report.
  (void)title;
  // Character 31 at both ends lets RetrievalKeywordChecked match whole entries of the list.
  const QString wrapped = QChar(31) + items + QChar(31);
  RunWithResultsCurrent(programState().ResultsOutOfDate, [&] {
    // GetCodes fills the keyword list before any keyword can be checked against the items.
    dlg->GetCodes();
    QStringList checked;
    for (int i = 0; i < dlg->KeywordList->count(); ++i) {
      const QString keyword = dlg->KeywordList->item(i)->text();
      if (RetrievalKeywordChecked(keyword, wrapped)) checked << keyword;
    }
    // The checked keywords go to the window joined by character 31; the title slot is passed
    // empty.
    dlg->ApplyPreset(checked.join(QChar(31)), what, context, QString(), mode);
    const QStringList independent = programState().ChosenIndependentVariables;
    for (int i = 0; i < dlg->VarList->count(); ++i) {
      QListWidgetItem* v = dlg->VarList->item(i);
      // Every variable is set explicitly, so checks left from an earlier retrieval are cleared.
      v->setCheckState(RetrievalVariableChecked(v->text(), independent, variables) ? Qt::Checked
                                                                                   : Qt::Unchecked);
    }
    // Mode 4 runs the preset without a modal loop: the window is shown and closed at once.
    if (mode == 4) {
      dlg->show();
      dlg->close();
      return;
    }
    dlg->exec();
  });
}

void WireWordGridActions() {
  // Does nothing when there is no main window.
  if (TForm1* main = Form1()) wordGridActionsWiringWireMainWindow(main);
}

}  // namespace vx
