/*
 * Connects the keyword-in-context window to the main window, the settings and the category model.
 * RegisterKwicForms registers the KWIC form factories and fills the KwicHost callback table.
 * Through that table the KWIC code reaches pages, grids, reports and the model without knowing the
 * main window. The window's own options travel through the program settings: settingsToWindow runs
 * after each settings load and kwicWiringWindowToSettings before each save, both chained after the
 * earlier handlers. The grid's context actions and the free functions start a context search or a
 * code retrieval from the words selected in the main grid.
 */
#include "shell/KwicWiring.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>

#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/CategoryTreeModel.h"
#include "kwic/ApplyAllCodesFrm.h"
#include "kwic/Codebook.h"
#include "kwic/EditCodeFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "kwic/KwicSearch.h"
#include "kwic/KwicWin.h"
#include "reports/ReportFrm.h"
#include "reports/ReportOptions.h"
#include "reports/ReportOptionsFrm.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "shell/AddWordsWiring.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

// Looks the window up in the form registry under "KwicDlg"; the result is null when no such form
// exists.
TKwicDlg* kwicWindow() { return FormAs<TKwicDlg>("KwicDlg"); }

// The main window's category tree, its tab brought forward from the exclusion list.
TCategoryTreeView* categoryTreeForEntries() {
  // Returns null when there is no main window, or when its ListBox is not a category tree view.
  TForm1* main = Form1();
  if (!main) return nullptr;
  // Only the exclusion page is swapped for the categorization page; any other current page stays.
  if (main->DictNotebook && main->DictNotebook->currentIndex() == PageExclusion)
    main->DictNotebook->setCurrentIndex(PageCategorization);
  return qobject_cast<TCategoryTreeView*>(main->ListBox);
}

// Selects the entries in the tree (the first one current); the ones found.
std::vector<CategoryItem*> selectTreeEntries(TCategoryTreeView* view,
                                             const std::vector<std::uint64_t>& ids) {
  // The old selection is cleared first, so only the listed entries end up selected.
  QItemSelectionModel* selection = view->selectionModel();
  selection->clearSelection();
  std::vector<CategoryItem*> items;
  for (const std::uint64_t id : ids) {
    CategoryItem* item = currentModel().tree.findById(id);
    const QModelIndex index = item ? view->treeModel()->indexOf(item) : QModelIndex();
    if (!index.isValid()) continue;
    // The first entry found becomes current without changing the selection; each found entry is
    // then added as a whole row.
    if (items.empty()) selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    items.push_back(item);
  }
  return items;
}

// The window's settings live in the program settings with the other windows'.
void settingsToWindow() {
  // The word count and the within-sentence flag are copied even when the window does not exist
  // yet.
  TKwicDlg* dlg = kwicWindow();
  const KwicValues& k = windowSettings().kwic;
  KwicWindowOptions& w = kwicWindowOptions();
  // Example: a stored count of 80 becomes 50, and 0 becomes 1.
  w.nWords = std::clamp(k.NbWords, 1, 50);
  w.withinSentence = k.WithinSentence;
  if (!dlg) return;
  // Stored combo indices are applied only if they fall inside the combo's current range.
  if (k.ContextDelimitor >= 0 && k.ContextDelimitor < dlg->ContextDelimitor->count())
    dlg->ContextDelimitor->setCurrentIndex(k.ContextDelimitor);
  if (k.KWICList >= 0 && k.KWICList < dlg->KWICList->count())
    dlg->KWICList->setCurrentIndex(k.KWICList);
  if (k.KWICSort >= 0 && k.KWICSort < dlg->KWICSort->count())
    dlg->KWICSort->setCurrentIndex(k.KWICSort);
  dlg->KwicUserWord->setText(k.KwicUserWord);
  const QList<int> sizes = dlg->Splitter->sizes();
  // Example: panes totalling 600 with a stored 200 give {400,200}; a stored 580 gives {50,580},
  // because the first pane keeps at least 50.
  if (sizes.size() == 2 && k.KwicMemo > 0)
    dlg->Splitter->setSizes({std::max(50, sizes[0] + sizes[1] - k.KwicMemo), k.KwicMemo});
  // Called after the combos are set, so the window refreshes for the restored list choice.
  dlg->KWICListChange();
}

void kwicWiringWindowToSettings() {
  KwicValues& k = windowSettings().kwic;
  const KwicWindowOptions& w = kwicWindowOptions();
  k.NbWords = w.nWords;
  k.WithinSentence = w.withinSentence;
  TKwicDlg* dlg = kwicWindow();
  if (!dlg) return;
  k.ContextDelimitor = dlg->ContextDelimitor->currentIndex();
  k.KWICList = dlg->KWICList->currentIndex();
  k.KWICSort = dlg->KWICSort->currentIndex();
  k.KwicUserWord = dlg->KwicUserWord->text();
  const QList<int> sizes = dlg->Splitter->sizes();
  // A collapsed second pane keeps the earlier stored height.
  if (sizes.size() == 2 && sizes[1] > 0) k.KwicMemo = sizes[1];
}

template <class F>
void kwicWiringChain(std::function<void()>& hook, F added) {
  // The earlier handler is copied and runs first; calling this again stacks another step on the
  // end.
  std::function<void()> previous = hook;
  hook = [previous, added] {
    if (previous) previous();
    added();
  };
}

}  // namespace

void ShowWordsInContext(QWidget* mainWindow) {
  TKwicDlg* dlg = kwicWindow();
  auto* main = qobject_cast<TForm1*>(mainWindow);
  if (!dlg || !main || !main->WordGrid) return;
  const QStringList words = main->WordGrid->selectedWords();
  if (words.isEmpty()) return;
  // Several selected words become one ';'-separated query.
  const QString joined = words.join(u';');
  // List 1 is used when the frequency page shows leftovers, list 0 otherwise.
  int list = frequencyPage().shownList == ShowLeftover ? 1 : 0;
  dlg->KWICList->setCurrentIndex(list);
  dlg->Detach();
  // Any query containing ';' switches to list 2, the user word list, so several words are searched
  // together.
  if (joined.contains(u';')) {
    list = 2;
    dlg->KWICList->setCurrentIndex(2);
    dlg->KWICListChange();
  }
  if (list == 2) {
    dlg->KwicUserWord->setText(joined);
  } else {
    // A single word is looked up case-sensitively and exactly; if it is not in the word list, it
    // is typed into the combo's edit field.
    const int index = dlg->KWICWord->findText(joined, Qt::MatchExactly | Qt::MatchCaseSensitive);
    dlg->KWICWord->setCurrentIndex(index);
    if (index < 0) dlg->KWICWord->setEditText(joined);
  }
  dlg->GetKwicClick();
}

void RetrieveWordsOfTheGrid(QWidget* mainWindow) {
  auto* main = qobject_cast<TForm1*>(mainWindow);
  if (!main || !main->WordGrid || !KeywordRetrieveDlg()) return;
  const QStringList words = main->WordGrid->selectedWords();
  if (words.isEmpty()) return;
  // Character 31 separates the words and also wraps the whole list, e.g. words a and b give US a
  // US b US.
  const QChar us(31);
  RetrieveCodes(us + words.join(us) + us, -1, 1, QString(), 0);
}

void RegisterKwicForms() {
  // The KWIC dialog is created without a parent, while the KWIC window and the retrieval dialog
  // get the main window.
  RegisterFormFactory("TKwicDlg", [](QWidget*) { return new TKwicDlg; });
  RegisterFormFactory("TKWICwindow", [](QWidget* main) { return new TKWICwindow(main); });
  RegisterFormFactory("TKeywordRetrieveDlg", [](QWidget* main) {
    auto* dlg = new TKeywordRetrieveDlg(main);
    // The retrieval dialog is also stored so that KeywordRetrieveDlg() can return it.
    SetKeywordRetrieveDlg(dlg);
    return dlg;
  });

  frequencyHooks().autocode = [] { ShowAutocoding(Form1()); };
  frequencyHooks().autocodeAvailable = [] { return AutocodingAvailable(); };

  KwicHost& host = kwicHost();
  // Each callback checks Form1() when it is called, so the table can be filled before the main
  // window exists.
  host.dockPage = [] { return Form1() ? Form1()->page(PageKWIC) : nullptr; };
  host.setPageTabVisible = [](bool visible) {
    if (Form1()) Form1()->setPageVisible(PageKWIC, visible);
  };
  host.pageIsActive = [] { return Form1() && Form1()->activePage() == PageKWIC; };
  host.showFrequencyPage = [] {
    if (Form1()) Form1()->setActivePage(PageFrequency);
  };
  host.topicsPageShown = [] { return Form1() && Form1()->activePage() == PageExploreTopics; };
  host.paragraphMarks = [] { return windowSettings().dialog.ParagraphMarks; };
  host.flatGrid = [] { return windowSettings().dialog.MirrorFlatGrid; };
  host.copyGrid = CopyGridByKind;
  host.saveGrid = [](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); };
  host.printGrid = [](QTableView* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };

  host.showReport = [](const std::vector<KwicReportPiece>& pieces) {
    TReportDlg dialog(Form1());
    dialog.ClearText();
    for (const KwicReportPiece& p : pieces) {
      // A piece with style 0 is plain text, either right-aligned or with its spacing; any other
      // style is appended with that style.
      if (p.style == 0 && p.rightAligned)
        dialog.AddRightText(p.text);
      else if (p.style == 0)
        dialog.AddText(p.text, p.spacing);
      else
        dialog.AppendText(p.text, p.style);
    }
    // The cursor is moved back to the start so that the report opens at the top.
    dialog.RtfMemo->moveCursor(QTextCursor::Start);
    dialogRunner()(dialog);
  };

  host.segmentReportOptions = [] {
    const ReportOptions r = LoadReportOptions();
    SegmentReportOptions o;
    o.caseLabel = r.CaseLabel;
    o.documentVariable = r.DocumentVariable;
    o.matching = r.Matching;
    o.variables = r.Variables;
    o.position = r.Position;
    o.manyMatches = r.ManyMatches;
    o.manyDocuments = r.ManyDocuments;
    o.layout = r.Layout;
    return o;
  };
  host.showReportOptions = [] {
    TReportOptionsDlg dialog(Form1());
    dialogRunner()(dialog);
  };
  host.mayEditModel = [] {
    DictionaryViewState view;
    view.canModifyModel = UserHasRight(18);
    view.treeCount = currentModel().tree.count();
    view.treeItemSelected = true;
    // The answer is the remove button's state from LockComponents, computed as if a tree item were
    // selected.
    return currentModel().info.LockComponents(view).RemoveBtn;
  };
  host.removeModelEntries = [](const std::vector<std::uint64_t>& ids) {
    TCategoryTreeView* view = categoryTreeForEntries();
    // The call returns false when there is no tree or none of the ids is found; otherwise the
    // found entries are removed and the model is notified.
    if (!view || selectTreeEntries(view, ids).empty()) return false;
    view->RemoveBtnClick();
    currentModel().NotifyDictionaryChanged();
    return true;
  };
  host.editModelEntries = [](const std::vector<std::uint64_t>& ids) {
    TCategoryTreeView* view = categoryTreeForEntries();
    if (!view) return;
    // One edit per category: the entries of one parent go through the dialog together.
    std::vector<std::vector<std::uint64_t>> groups;
    // Consecutive ids with the same parent form one group. Parents P,P,Q,P give groups
    // [1,2],[3],[4], because a parent seen again later starts a new group.
    const CategoryItem* lastParent = nullptr;
    for (const std::uint64_t id : ids) {
      const CategoryItem* item = currentModel().tree.findById(id);
      // An id that is not found is skipped without ending the current group.
      if (!item) continue;
      if (groups.empty() || item->parent() != lastParent) groups.emplace_back();
      groups.back().push_back(id);
      lastParent = item->parent();
    }
    for (const auto& group : groups) {
      const std::vector<CategoryItem*> items = selectTreeEntries(view, group);
      if (!items.empty()) EditTreeItems(items);
    }
    // The model is notified once, after all groups, even when no group was edited.
    currentModel().NotifyDictionaryChanged();
  };

  host.showWordInContext = [](const QString& word, QPoint topLeft) {
    TKwicDlg* dlg = kwicWindow();
    if (!dlg) return;
    // A search started from elsewhere always uses the user word list and a detached window placed
    // at topLeft.
    dlg->KWICList->setCurrentIndex(2);
    dlg->KWICListChange();
    dlg->Detach();
    dlg->move(topLeft);
    dlg->KwicUserWord->setText(word);
    dlg->GetKwicClick();
  };
  // The "KwicDlg" attach hook docks the window again and refits its grid and list.
  mainWindowHooks().Attach["KwicDlg"] = [] {
    if (TKwicDlg* dlg = kwicWindow()) {
      dlg->Attach();
      dlg->AdjustKwicGridAndList();
    }
  };
  if (TForm1* main = Form1(); main && main->WordGrid) {
    // The main window is captured when these actions are added, so the grid's menu always targets
    // that window.
    main->WordGrid->context.actions["KeyWordInContext1"] = [main] { ShowWordsInContext(main); };
    main->WordGrid->context.actions["Coderetrieval1"] = [main] { RetrieveWordsOfTheGrid(main); };
  }
  ProgramSettingsHooks& settings = programSettingsHooks();
  // The KWIC options load after, and save after, any handlers already installed on these hooks.
  kwicWiringChain(settings.settingsLoaded, settingsToWindow);
  kwicWiringChain(settings.beforeSave, kwicWiringWindowToSettings);

  // "Create Subcategory": the parent of a new code among the codebook's categories.
  codingHooks().chooseCategory = [](QPoint below, QString& path) {
    TSubCatDlg dialog(Form1());
    // The codebook is read only when the dialog asks for the tree, using the project's legacy
    // flag.
    dialog.codeTree = [] {
      std::vector<CodeTreeItem> items;
      const Codebook book = ReadCodebook(OptionsFileName(), projectState().LegacyProject);
      for (const CodebookItem& i : book.items) items.push_back({i.name, i.level, i.isCode ? 1 : 0});
      return items;
    };
    dialog.move(below);
    // A cancelled dialog returns false and leaves path untouched.
    if (dialogRunner()(dialog) != QDialog::Accepted) return false;
    path = dialog.Result;
    // One trailing backslash is dropped from the chosen path, e.g. "A\B\" becomes "A\B".
    if (path.endsWith(u'\\')) path.chop(1);
    return true;
  };
}

}  // namespace vx
