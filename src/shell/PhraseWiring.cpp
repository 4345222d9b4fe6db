/*
 * Connects the phrase window to the rest of the program: it registers the phrase forms, fills the
 * phrase window host's callbacks, and chains handlers onto the main window, frequency, run and
 * settings hooks. Saved settings reach the phrase search, the extraction settings and the dialog
 * on load, and go back on save, through a pair of functions chained onto the settings hooks. The
 * AI menu is built once per phrase window and reads a shared context value that the button click
 * sets before each popup. Analyses on phrases rest on a temporary PhraseAnalysisScope, which is
 * undone when its owner drops it.
 */
#include "shell/PhraseWiring.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <optional>

#include "ai/AICustomQfrm.h"
#include "ai/AIHub.h"
#include "ai/AIPhraseQueries.h"
#include "ai/AISettings.h"
#include "charts/BarChartFrm.h"
#include "charts/ChartPanelFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ModelFiles.h"
#include "frequencies/ClusterPhraseFrm.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/PhraseComparisonFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/PhraseGrid.h"
#include "frequencies/Phrases.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "run/RunState.h"
#include "run/SentenceFile.h"
#include "services/FindFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"
#include "shell/AIWiring.h"
#include "shell/AddWordsWiring.h"
#include "shell/CategoryHandOff.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Looks up the registered "PhraseDlg" form; every caller checks for null before using it.
TPhraseDlg* phraseWindow() { return FormAs<TPhraseDlg>("PhraseDlg"); }

template <class F>
void phraseWiringChain(std::function<void()>& hook, F added) {
  std::function<void()> previous = hook;
  hook = [previous, added] {
    if (previous) previous();
    added();
  };
}

// Example of the clamps: MinFreqPhrase 1 becomes 2, MaxWords 25 becomes 20, and with MaxWords 5 a
// saved MinWords of 8 becomes 5.
void phraseWiringSettingsToWindow() {
  const WindowSettings& ws = windowSettings();
  PhraseSearch& search = phraseSearch();
  search.MinFreqPhrase = std::clamp(ws.phrase.MinFreqPhrase, 2, 9999);
  search.SortPhraseBy = ws.phrase.SortPhraseBy;
  search.PctDecimals = ws.dialog.PctDecimals;
  TExtractionSettings& e = extractionSettings();
  // MaxWords is clamped first because it sets the upper bound of MinWords on the next line.
  e.MaxWords = std::clamp(ws.extraction.MaxWords, 2, 20);
  e.MinWords = std::clamp(ws.extraction.MinWords, 2, std::min(19, e.MaxWords));
  HiddenPhrasesFromText(ws.phrase.HiddenPhrases, search.IgnoredPhrases);
  if (TPhraseDlg* dlg = phraseWindow()) {
    // Only the MinFreqPhrase spin box has its signals blocked while it is set; the other two
    // controls still emit their change signals.
    const QSignalBlocker block(dlg->MinFreqPhrase);
    dlg->MinFreqPhrase->setValue(search.MinFreqPhrase);
    dlg->MinSuggestion->setValue(std::clamp(ws.phrase.MinSuggestion, 1, 100));
    dlg->PGrid->setChecked(ws.phrase.PGrid);
  }
}

// Runs before settings are saved. The dialog-only values are read only when the window exists;
// otherwise the earlier saved values stay.
void phraseWiringWindowToSettings() {
  WindowSettings& ws = windowSettings();
  const PhraseSearch& search = phraseSearch();
  ws.phrase.MinFreqPhrase = search.MinFreqPhrase;
  ws.phrase.MinCasesTag = search.MinCasesTag;
  ws.phrase.SortPhraseBy = search.SortPhraseBy;
  ws.extraction.MinWords = extractionSettings().MinWords;
  ws.extraction.MaxWords = extractionSettings().MaxWords;
  ws.phrase.HiddenPhrases = HiddenPhrasesToText(search.IgnoredPhrases);
  if (TPhraseDlg* dlg = phraseWindow()) {
    ws.phrase.MinSuggestion = dlg->MinSuggestion->value();
    ws.phrase.PGrid = dlg->PGrid->isChecked();
  }
}

// Keyword retrieval of phrases: a phrase analysis of the documents, then retrieval of the
// items it found; the temporary analysis goes whatever happens.
void retrievePhrases(const QStringList& phrases, const QString& criterion = QString()) {
  QStringList lines;
  for (QString phrase : phrases) {
    // Spaces become underscores, so each phrase forms one line of the form name, tab, name, tab,
    // 1; for example "new york" gives "new_york\tnew_york\t1".
    phrase.replace(u' ', u'_');
    lines << phrase + u'\t' + phrase + QStringLiteral("\t1");
  }
  interaction().setBusyCursor(true);
  // The destructor clears the busy cursor on every exit from the function, including an exception
  // from the analysis or the retrieval.
  struct Cursor {
    ~Cursor() { interaction().setBusyCursor(false); }
  } cursor;
  SelectionCriteria& c = clusterPhraseCriteria();
  // The selection criteria are reset before the scope is built from them.
  c.ForceInclude = 0;
  c.ForceExclude = false;
  c.ForceExclude2 = false;
  c.MaxItems = false;
  PhraseAnalysisScope scope(lines);
  if (runHooks().DisplayFrequencyResults) runHooks().DisplayFrequencyResults(0);
  const FastStringList& items = runState().IncludedItems;
  // Each item ends with character 31 and the string also starts with one; items A and B give
  // \x1FA\x1FB\x1F.
  QString joined(QChar(31));
  for (int i = 0; i < items.Count(); ++i) joined += items.Strings(i) + QChar(31);
  // Retrieval happens only when the analysis included some item. Mode 3 is passed when a criterion
  // is given, 0 otherwise.
  if (items.Count() > 0) RetrieveCodes(joined, -1, 1, criterion, criterion.isEmpty() ? 0 : 3);
}

// --- AI actions on phrases -------------------------------------------------------------------

struct PhraseAIMenu {
  // The QPointer turns null if the menu is destroyed with its parent window; AIBtnClick then
  // builds a new one.
  QPointer<QMenu> menu;
  // Set by AIBtnClick before each popup and read when the menu opens and by the remove-incomplete
  // action.
  int context = 1;  // 1 the grid, 2 the suggestions
};
PhraseAIMenu& phraseAIMenu() {
  static PhraseAIMenu m;
  return m;
}

// The suggestions tree in pre-order: the root at 0, headings at level 1, suggestions at 2.
std::vector<SuggestionItem> suggestionTree(TPhraseDlg* dlg) {
  std::vector<SuggestionItem> tree;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
    // Each entry records text, level, whether the item is hidden and whether it is checked.
    tree.push_back({item->text(0), level, item->isHidden(), item->checkState(0) == Qt::Checked});
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
  };
  for (int i = 0; i < dlg->OverlapTree->topLevelItemCount(); ++i)
    walk(dlg->OverlapTree->topLevelItem(i), 0);
  return tree;
}

// Walks the tree in the same pre-order as suggestionTree, so position p matches entry p of a
// vector built from an unchanged tree. It only sets items to checked and never unchecks them.
// Items that are not user-checkable, and items beyond the vector's end, are left alone.
void applyChecks(TPhraseDlg* dlg, const std::vector<SuggestionItem>& tree) {
  int position = 0;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    const int p = position++;
    if (p < int(tree.size()) && tree[p].checked && item->flags().testFlag(Qt::ItemIsUserCheckable))
      item->setCheckState(0, Qt::Checked);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < dlg->OverlapTree->topLevelItemCount(); ++i)
    walk(dlg->OverlapTree->topLevelItem(i));
}

QString currentPhrase(TPhraseDlg* dlg) {
  const int row = dlg->PhraseGrid->currentRow();
  // value(0) yields an empty string when no phrase comes back for the row.
  return PhrasesOfRows(phraseSearch(), {row}).value(0);
}

QList<QPair<int, QString>> gridItems() {
  QList<QPair<int, QString>> items;
  const QList<QStringList>& rows = phraseSearch().Rows;
  // Rows are numbered from 1, and these numbers are the keys under which classifyPhrases looks up
  // the answers.
  for (int r = 0; r < rows.size(); ++r) items << qMakePair(r + 1, rows[r].value(0));
  return items;
}

// The custom path stops when the question dialog is missing or cancelled, or the question is
// blank; otherwise the question text is empty. Answers are keyed by 1-based row number: the answer
// for 3 goes to rows[2][6]. Rows are padded to seven cells so column 6 exists. Rows with no answer
// keep what they had.
void classifyPhrases(TPhraseDlg* dlg, bool custom) {
  QString text;
  if (custom) {
    auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
    if (!questions) return;
    questions->Label1->setText(
        QStringLiteral("COMPLETE THE FOLLOWING SENTENCE: \"Please categorize the following "
                       "phrases...\""));
    if (!questions->Execute(QStringLiteral("Custom classifification"))) return;
    text = questions->Question();
    if (text.trimmed().isEmpty()) return;
  }
  QStringList phrases;
  for (const auto& item : gridItems()) phrases << item.second;
  const QMap<int, QString> answers = ClassifyPhrases(aiHub(), phrases, text);
  if (answers.isEmpty()) return;
  QList<QStringList>& rows = phraseSearch().Rows;
  for (int r = 0; r < rows.size(); ++r) {
    while (rows[r].size() < 7) rows[r] << QString();
    if (answers.contains(r + 1)) rows[r][6] = answers.value(r + 1);
  }
  dlg->ShowRows();
  dlg->PhraseGrid->resizeColumnToContents(6);
}

// Runs each time the menu is about to show. Grid actions are visible in context 1 and suggestion
// actions otherwise, and most actions are enabled only when an engine is configured. Explain
// relationship also needs at least one checked suggestion that takes part. Usage needs the AI log
// file to exist.
void aiMenuPopup() {
  PhraseAIMenu& m = phraseAIMenu();
  TPhraseDlg* dlg = phraseWindow();
  if (!m.menu || !dlg) return;
  const bool grid = m.context == 1;
  const bool engines = !aiEngineSettings().ConfiguredEngines.isEmpty();
  bool checked = false;
  if (!grid) {
    const std::vector<SuggestionItem> tree = suggestionTree(dlg);
    for (int p = 0; p < int(tree.size()); ++p)
      checked |= PhraseSuggestionTakesPart(tree, p) && tree[p].checked;
  }
  auto set = [&](const char* name, bool visible, bool enabled) {
    // An action that is not found is skipped.
    if (QAction* a = m.menu->findChild<QAction*>(QLatin1String(name))) {
      a->setVisible(visible);
      a->setEnabled(enabled);
    }
  };
  set("Removeincompletephrases1", true, true);
  set("FindSyntacticMnu", grid, engines);
  set("CustomClassMnu", grid, engines);
  set("Findrelatedphrases1", !grid, engines);
  set("Selectphrases1", !grid, engines);
  set("Explainrelationship1", !grid, engines && checked);
  set("Askaquestion1", grid, engines);
  set("ProjectOptionsMnu", true, engines);
  set("UsageMnu", true, QFile::exists(programFolders().AILogFile));
}

// The menu is parented to the phrase window. Each action wrapped by runs fetches the window again
// when triggered, does nothing if it is gone, and shows any std::exception as an error message.
QMenu* buildAIMenu(TPhraseDlg* dlg) {
  auto* menu = new QMenu(dlg);
  menu->setObjectName(QStringLiteral("AIMenu"));
  auto add = [](QMenu* into, const char* name, const QString& text, auto slot) {
    QAction* a = into->addAction(text);
    a->setObjectName(QLatin1String(name));
    QObject::connect(a, &QAction::triggered, into, slot);
  };
  auto runs = [](auto work) {
    return [work] {
      TPhraseDlg* dlg = phraseWindow();
      if (!dlg) return;
      try {
        work(dlg);
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    };
  };
  add(menu, "Removeincompletephrases1", QObject::tr("Remove incomplete phrases..."),
      runs([](TPhraseDlg* dlg) {
        QList<QPair<int, QString>> items;
        if (phraseAIMenu().context == 1) {
          items = gridItems();
        } else {
          const std::vector<SuggestionItem> tree = suggestionTree(dlg);
          // Starts after the root and the first heading and stops at the first entry that is not
          // level 2, so only the suggestions under the first heading are sent. They are keyed by
          // their tree position.
          for (int p = 2; p < int(tree.size()) && tree[p].level == 2; ++p)
            items << qMakePair(p, SuggestionPhrase(tree[p].text));
        }
        AskAboutPhrases(aiHub(), QString(), items);
      }));
  add(menu, "FindSyntacticMnu", QObject::tr("Find syntactic categories..."),
      runs([](TPhraseDlg* dlg) { classifyPhrases(dlg, false); }));
  add(menu, "CustomClassMnu", QObject::tr("Perform custom classification..."),
      runs([](TPhraseDlg* dlg) { classifyPhrases(dlg, true); }));
  add(menu, "Findrelatedphrases1", QObject::tr("Select related phrases..."),
      runs([](TPhraseDlg* dlg) {
        std::vector<SuggestionItem> tree = suggestionTree(dlg);
        // The checks are applied only when the selection reports success.
        if (SelectRelatedPhrases(aiHub(), currentPhrase(dlg), tree)) applyChecks(dlg, tree);
      }));
  add(menu, "Selectphrases1", QObject::tr("Custom selection..."), runs([](TPhraseDlg* dlg) {
        auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
        if (!questions) return;
        questions->Label1->setText(
            QStringLiteral("COMPLETE THE FOLLOWING SENTENCE: \"Please select from this list of "
                           "words and phrases...\""));
        if (!questions->Execute(QStringLiteral("Custom selection"))) return;
        std::vector<SuggestionItem> tree = suggestionTree(dlg);
        if (CustomPhraseSelection(aiHub(), questions->Question(), tree)) applyChecks(dlg, tree);
      }));
  add(menu, "Explainrelationship1", QObject::tr("Explain relationship..."),
      runs([](TPhraseDlg* dlg) {
        QString kept;
        const std::vector<SuggestionItem> tree = suggestionTree(dlg);
        // Gathers the checked suggestions that take part, one per CRLF-ended line. The user can
        // edit the list, and an empty result stops the action.
        for (int p = 0; p < int(tree.size()); ++p)
          if (PhraseSuggestionTakesPart(tree, p) && tree[p].checked)
            kept += SuggestionText(tree[p].text).trimmed() + QStringLiteral("\r\n");
        if (!interaction().inputQuery(QObject::tr("Keep items needing explanation"),
                                      QObject::tr("Items"), kept, true, 10) ||
            kept.trimmed().isEmpty())
          return;
        ExplainPhraseRelationship(aiHub(), currentPhrase(dlg), kept);
      }));
  add(menu, "Askaquestion1", QObject::tr("Ask a question..."), runs([](TPhraseDlg*) {
        auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
        if (!questions) return;
        questions->Label1->setText(QObject::tr("Question:"));
        if (!questions->Execute(QStringLiteral("Custom phrase question"))) return;
        AskAboutPhrases(aiHub(), questions->Question(), gridItems());
      }));
  menu->addSeparator();
  QMenu* settings = menu->addMenu(QObject::tr("Settings"));
  // These settings actions are connected directly, without the error handling of runs.
  add(settings, "AISettingsMnu", QObject::tr("AI Engines..."), [] { ShowAIEngineSettings(); });
  add(settings, "ProjectOptionsMnu", QObject::tr("Project options..."),
      [] { ShowAIProjectSettings(); });
  add(menu, "UsageMnu", QObject::tr("Usage..."), [] { ShowAIUsage(); });
  QObject::connect(menu, &QMenu::aboutToShow, menu, [] { aiMenuPopup(); });
  return menu;
}

// The engine check comes first. The context is stored even when the internet check then stops the
// popup. The menu opens at the button's lower-left corner, or at the cursor when there is no
// button.
void AIBtnClick(QWidget* button, int context) {
  if (!aiEngineSettings().CheckAIEngineConfigured()) return;
  PhraseAIMenu& m = phraseAIMenu();
  m.context = context;
  if (windowSettings().program.InternetDisabled) {
    interaction().showPlainMessage(QStringLiteral("Internet connection forbidden!"));
    return;
  }
  TPhraseDlg* dlg = phraseWindow();
  if (!dlg) return;
  if (!m.menu) m.menu = buildAIMenu(dlg);
  m.menu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

// --- Phrases as categories of other analyses ------------------------------------------------

QString& rememberedModelName() {
  static QString name;
  return name;
}

// The options dialog, then the phrase analysis; the analysis is undone when the result is
// dropped. Null when the user cancelled.
std::unique_ptr<PhraseAnalysisScope> BuildPhraseCategoryModel() {
  auto* options = FormAs<TClusterPhraseDlg>("ClusterPhraseDlg");
  if (!options) return nullptr;
  SelectionCriteria& c = clusterPhraseCriteria();
  c.ForceExclude = true;
  options->showCriteria();
  if (options->exec() != QDialog::Accepted) return nullptr;
  PhraseCategoryOptions o;
  o.removeBelow = c.ForceExclude;
  o.byFrequency = c.MinStatF2;
  o.threshold = c.MinStat2;
  o.saveDict = options->SaveDict->isChecked();
  o.allPhrases = options->SaveType1->isChecked();
  const PhraseSearch& search = phraseSearch();
  const QStringList lines = PhraseCategoryLines(search, o);
  auto scope = std::make_unique<PhraseAnalysisScope>(lines);
  if (!o.saveDict) return scope;
  QString name = rememberedModelName();
  if (!interaction().inputQuery(QObject::tr("Phrase list"), QObject::tr("File name"), name, false,
                                1))
    return scope;
  rememberedModelName() = name;
  const QString file = PhraseModelFile(programFolders().ModelsFolder, name);
  if (file.isEmpty()) return scope;
  if (QFile::exists(file) && !AskYesNo(QFileInfo(file).fileName().toUpper() +
                                       QStringLiteral(" already exists! Overwrite this file?")))
    return scope;
  SavePhraseModel(file, PhraseModelTreeLines(search, lines, o.allPhrases));
  // The categorization list is filled again so the newly saved model can appear in it.
  FillCategorizationList(programState().CurrentModelFile);
  return scope;
}

void cooccurrenceOnPhrases() {
  // Stops before the options dialog when no dendrogram window is available.
  if (!Dendrogram()) return;
  std::unique_ptr<PhraseAnalysisScope> scope = BuildPhraseCategoryModel();
  // The scope stays alive while the co-occurrence view is shown and ends when this function
  // returns.
  if (scope) ShowCooccurrenceOnCategories();
}

TBarChartDlg* frequencyChartWindow() {
  const ChartPanelHooks& h = chartPanelHooks();
  // Null when the hook is not set.
  return h.frequencyChart ? h.frequencyChart() : nullptr;
}

// The first panel serves the phrase window again. Its frequency chart gets back the phrases
// it showed before, which may be a choice of rows rather than the grid's top ones.
void phraseChartsBack(const TBarChartDlg::Rows& kept) {
  // Page changes are allowed again first, whatever happens below.
  if (phraseWindowHost().allowPageChange) phraseWindowHost().allowPageChange(true);
  ShowProgress(QStringLiteral("Restore data"), false, 65);
  // The earlier rows are restored only when they came from the phrases and some rows were chosen;
  // otherwise Attach gets true as its last argument.
  const bool keep = kept.source == kSourcePhrases && !kept.chosen.isEmpty();
  if (TBarChartDlg* window = keep ? frequencyChartWindow() : nullptr) {
    try {
      window->RestoreChartedRows(kept);
    } catch (const std::exception&) {
      // The panel's own charts do not depend on it.
    }
  }
  ShowProgress(QStringLiteral("Restore charts"), false, 80);
  TPhraseDlg* phrases = phraseWindow();
  if (TChartPanel* first = ChartPanel(); first && phrases)
    first->Attach(phrases->PageComparison, kPanelPhraseHost, !keep);
  ShowProgress(QString(), false, 0);
}

void crosstabOnPhrases() {
  TCrosstabDlg* crosstab = CrosstabDlg();
  if (!crosstab) return;
  const TBarChartDlg* window = frequencyChartWindow();
  // The charted rows are captured before the phrase analysis replaces the data they were drawn
  // from.
  const TBarChartDlg::Rows kept = window ? window->ChartedRows() : TBarChartDlg::Rows{};
  std::unique_ptr<PhraseAnalysisScope> scope = BuildPhraseCategoryModel();
  if (!scope) return;
  // Held in an optional so the temporary panel can be ended at a chosen point, after the scope.
  std::optional<TemporaryChartPanel> charts;
  // The phrase analysis ends before the first panel comes back, so that it comes back
  // over the main analysis.
  try {
    charts.emplace(crosstab->CrossComparison, false);
    ShowCrosstabOnCategories(QStringLiteral("Restore dialog"));
    ShowProgress(QStringLiteral("Restore temp"), false, 10);
    charts->RestoreKind();
    ShowProgress(QStringLiteral("Restore default data"), false, 20);
    scope.reset();
    ShowProgress(QStringLiteral("Restore chart panels"), false, 40);
    charts.reset();
    ShowProgress(QStringLiteral("Set chart panels"), false, 50);
    if (TChartPanel* first = ChartPanel()) first->SetPanelNo(kPanelPhraseHost);
  } catch (...) {
    // On failure, both are ended and the panels restored before the exception goes on to the
    // caller's handler.
    charts.reset();
    scope.reset();
    phraseChartsBack(kept);
    throw;
  }
  phraseChartsBack(kept);
}

void tableauOnPhrases(bool powerBi) {
  std::unique_ptr<PhraseAnalysisScope> scope = BuildPhraseCategoryModel();
  if (scope) ShowExportOnCategories(powerBi);
}

void clearPhraseResults() {
  // The results flag is cleared even when the window does not exist.
  PhraseResultsShown() = false;
  if (TPhraseDlg* dlg = phraseWindow()) dlg->ClearGrid();
}

}  // namespace

void RetrievePhrases(const QStringList& phrases, const QString& criterion) {
  // Does nothing when the keyword retrieval dialog is unavailable.
  if (KeywordRetrieveDlg()) retrievePhrases(phrases, criterion);
}

void RegisterPhraseForms() {
  // Each new phrase window gets the two settings actions and the drop panel connections. The
  // comparison dialog is a modal dialog on the stack, destroyed after exec returns.
  RegisterFormFactory("TPhraseDlg", [](QWidget*) {
    auto* dlg = new TPhraseDlg;
    QAction* comparison = dlg->SettingsMenu->addAction(QObject::tr("Phrase comparison..."));
    comparison->setObjectName("PhraseComparison1");
    QObject::connect(comparison, &QAction::triggered, dlg, [dlg] {
      TPhraseComparisonDlg options(dlg);
      options.exec();
    });
    QAction* processing =
        dlg->SettingsMenu->addAction(QObject::tr("Options of analyses on phrases..."));
    processing->setObjectName("ClusterPhraseOptions1");
    QObject::connect(processing, &QAction::triggered, dlg, [] {
      if (auto* options = FormAs<TClusterPhraseDlg>("ClusterPhraseDlg")) options->exec();
    });
    QWidget* host = dlg->DropPanel3;
    QObject::connect(dlg->OpenDropPanelBtn, &QPushButton::clicked, host,
                     [host] { OpenDropPanelIn(host); });
    QObject::connect(dlg->Splitter, &QSplitter::splitterMoved, host,
                     [host] { SnapDropPanelHost(host); });
    return dlg;
  });
  RegisterFormFactory("TClusterPhraseDlg",
                      [](QWidget* main) { return new TClusterPhraseDlg(main); });
  // The entries are recomputed on each call, depending on whether independent variables are chosen
  // at that moment.
  TClusterPhraseDlg::criterionEntries() = [] {
    return MaxItemCriteriaEntries(!programState().ChosenIndependentVariables.isEmpty());
  };

  PhraseWindowHost& host = phraseWindowHost();
  // Phrases sent to a list leave the drop panel's word list out of date.
  host.refreshDropPanel = [] {
    if (TDropDlg* panel = DropDlg()) panel->ShowWordList();
  };
  host.dockPage = []() -> QWidget* {
    TForm1* main = Form1();
    if (!main) return nullptr;
    // In explorer mode the phrase window docks on the explore page, and otherwise on the child
    // widget named "PagePhrase".
    if (mainState().ExplorerMode) return main->page(PageExplorePhrases);
    return main->findChild<QWidget*>(QStringLiteral("PagePhrase"));
  };
  host.checkButtons = [] {
    if (TForm1* main = Form1(); main && main->FrequencyBar)
      main->FrequencyBar->CheckIfButtonsAvailable();
  };
  // Page changes are governed by the program-ready flag.
  host.allowPageChange = [](bool allowed) { mainState().ProgramReady = allowed; };
  host.keywordInContext = [](const QString& phrases) {
    if (kwicHost().showWordInContext && Form1())
      kwicHost().showWordInContext(phrases, Form1()->frameGeometry().topLeft() + QPoint(20, 20));
  };
  host.keywordRetrieval = [](const QStringList& phrases) {
    if (KeywordRetrieveDlg()) retrievePhrases(phrases);
  };
  host.copyGrid = CopyGridByKind;
  host.saveGrid = [](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); };
  host.printGrid = [](QTableView* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  host.findInGrid = [](QTableView*) {
    if (TFindDialog* find = FindDialog()) {
      find->Tag = 4;
      find->show();
      find->raise();
    }
  };
  host.aiMenu = [](QWidget* button, int context) { AIBtnClick(button, context); };
  // Runs the work, shows any std::exception as an error message and then hides the progress
  // display. Other exception types pass through without hiding it.
  auto handOff = [](std::function<void()> work) {
    return [work] {
      try {
        work();
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
      interaction().showProgress(QString(), false, 0);
    };
  };
  host.cooccurrence = handOff(cooccurrenceOnPhrases);
  host.crosstab = handOff(crosstabOnPhrases);
  // The bool argument forces a fresh wrapper per call.
  host.tableau = [handOff](bool powerBi) { handOff([powerBi] { tableauOnPhrases(powerBi); })(); };
  temporaryAnalysisHost().allowPageChange = [](bool allowed) {
    // Looks up the phrase host's callback at call time, so it follows later changes to it.
    if (phraseWindowHost().allowPageChange) phraseWindowHost().allowPageChange(allowed);
  };
  mainWindowHooks().Attach["PhraseDlg"] = [] {
    if (TPhraseDlg* dlg = phraseWindow()) dlg->Attach();
  };
  // The Extraction pager's Phrases tab takes the drop panel.
  std::function<void(int)> pagerChange = mainWindowHooks().FNotebookChange;
  mainWindowHooks().FNotebookChange = [pagerChange](int page) {
    // The earlier pager handler runs first. Only page 1 docks the drop panel into the phrase
    // window.
    if (pagerChange) pagerChange(page);
    if (TPhraseDlg* dlg = page == 1 ? phraseWindow() : nullptr) DockDropPanelIn(dlg->DropPanel3);
  };
  phraseWiringChain(mainWindowHooks().CloseThefile, [] {
    // Closing the file clears the shown results and also empties the ignored phrases.
    clearPhraseResults();
    phraseSearch().IgnoredPhrases.Clear();
  });
  phraseWiringChain(frequencyHooks().clearOtherResultGrids, clearPhraseResults);

  RunHooks& run = runHooks();
  run.extractAllPhrases = [](int maxPhrases) { phraseSearch().ExtractAllPhrases(maxPhrases); };
  run.startPhraseExtractionTool = [] { phraseSearch().StartPhraseExtractionTool(); };
  sentenceFileTools().startPhraseTool = [] { phraseSearch().StartPhraseExtractionTool(); };
  run.writeCleanSentences = [] { WriteCleanSentences(); };

  extractionSettings().lengthsChanged = [](int minWords, int maxWords) {
    PhraseSearch& search = phraseSearch();
    const qsizetype before = search.Rows.size();
    search.PruneByLength(minWords, maxWords);
    // The grid is redrawn only when pruning removed rows.
    if (TPhraseDlg* dlg = phraseWindow(); dlg && search.Rows.size() != before) dlg->ShowRows();
  };

  ProgramSettingsHooks& settings = programSettingsHooks();
  // Load and save handlers are chained after any already registered.
  phraseWiringChain(settings.settingsLoaded, phraseWiringSettingsToWindow);
  phraseWiringChain(settings.beforeSave, phraseWiringWindowToSettings);
  // Type 0 means frequency and any other type means cases. Without a window, only MinCasesTag is
  // set, to 0 or 1.
  settings.phraseTypeChosen = [](int type) {
    if (TPhraseDlg* dlg = phraseWindow())
      type == 0 ? dlg->Frequency1Click() : dlg->cases1Click();
    else
      phraseSearch().MinCasesTag = type == 0 ? 0 : 1;
  };
}

}  // namespace vx
