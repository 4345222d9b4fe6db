/*
 * Wires the misspellings window and the batch replacement dialog into the program. fillHost sets
 * the callbacks of unknownWindowHost and replacementHost. Its search prepares the run settings,
 * builds the spell checker, gathers the leftover words with their frequencies, runs
 * IdentifyMisspellings and builds the review lists. Its perform applies the chosen actions,
 * rewrites the affected documents through ProjectDocuments and saves the autocorrect lines. The
 * window pointers, priorApplied and leftoverFrequencies are shared: search fills the frequencies
 * and the frequency callbacks read them. WireUnknownWords fills the hosts, resets priorApplied and
 * registers the form factory and main-window hooks.
 */
#include "shell/UnknownWiring.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <algorithm>

#include "data/DataEditing.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/ReplacementFrm.h"
#include "dictionaries/SpellCheckScan.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/SpellingDialogsFrm.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/UnknownFrm.h"
#include "dictionaries/UnknownWords.h"
#include "dictionaries/twSpellCheckerFrm.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/NamedEntities.h"
#include "kwic/KwicFrm.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/AddWordsWiring.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/SpellingWiring.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

constexpr Translator trUnknownWiring{"UnknownDlg"};

// Index of the misspellings tab in the main notebook, compared in the page-change hook.
constexpr int kMisspellingsTab = 3;

// QPointers turn null when their window is destroyed, so UnknownDlg and ReplacementDlg create a
// new one.
QPointer<TUnknownDlg> unknownWiringWindow;
QPointer<TReplacementDlg> replacements;
// The prior corrections were applied once in this run.
bool priorApplied = false;
// Frequencies of the leftover words of the last search, by dictionary case form.
QHash<QString, double> leftoverFrequencies;

// The form under the model's case rule; it is also the key of leftoverFrequencies.
QString caseForm(const QString& word) { return currentModel().ApplyCaseSensitivity(word); }

QWidget* misspellingsPage() {
  return Form1() ? Form1()->findChild<QWidget*>(QStringLiteral("PageMisspellings")) : nullptr;
}

// The categories whose dictionary word `suggestion` is.
std::vector<CategoryHit> categoriesOf(const QString& suggestion) {
  std::vector<CategoryHit> hits;
  const std::vector<ModelItem>& items = activeModel().ModelItemList;
  // lower_bound needs ModelItemList sorted by expression; every following item with the same
  // expression adds one more hit.
  auto it = std::lower_bound(
      items.begin(), items.end(), suggestion,
      [](const ModelItem& item, const QString& word) { return item.expression < word; });
  const CategoryTree& tree = currentModel().tree;
  for (; it != items.end() && it->expression == suggestion; ++it) {
    CategoryHit hit;
    hit.category = it->category;
    // Position and path are filled only when the tree item and its parent category are found; a
    // full name "\A\B" gives the path [A, B].
    if (CategoryItem* word = tree.findById(it->itemId)) {
      if (CategoryItem* category = word->parent()) {
        hit.position = tree.absoluteIndex(category);
        hit.path = category->fullName().split(u'\\', Qt::SkipEmptyParts);
      }
    }
    hits.push_back(hit);
  }
  return hits;
}

// Before a search: categories without their full path, at every level.
void prepareRun() {
  // Only when CanSelect is on are the settings switched to every category at every level
  // (IncludeLevel at least 1) and the results marked out of date. The documents are then
  // reprocessed whenever the results are out of date, for any reason.
  TextProcessingSettings& s = textSettings();
  if (s.CanSelect) {
    s.CanSelect = false;
    s.AsShown = 0;
    s.IncludeLevel = std::max(1, currentModel().tree.maxLevel());
    s.CatOnly = true;
    s.Collapse = false;
    programState().ResultsOutOfDate = true;
    if (TForm1* main = Form1()) main->RefreshOptionControls();
  }
  if (programState().ResultsOutOfDate) CallHook(mainWindowHooks().ProcessDocumentsForAnalysis);
}

bool search(ReviewLists& lists, bool inPhraseColumn, std::vector<UnknownAction>& prior) {
  prepareRun();
  stopFlag() = false;
  TExtractionSettings& settings = extractionSettings();
  // A confidence outside 0 to 2 is reset to 2 and kept in the settings.
  if (settings.ConfidenceLevel < 0 || settings.ConfidenceLevel > 2) settings.ConfidenceLevel = 2;

  SpellerState& speller = spellerState();
  try {
    // A failed build shows the message and ends the search with false; a null speller also gives
    // false.
    CreateSpellChecker(speller.speller);
    speller.needsRebuild = false;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  if (!speller.speller) return false;
  speller.speller->SetPhoneticSuggestions(true);

  RunState& run = runState();
  std::vector<LeftoverWord> leftover;
  leftover.reserve(size_t(run.LeftoverWords.Count()));
  // Words that share a case form add up their frequencies: 3 and 2 give 5.
  leftoverFrequencies.clear();
  for (int i = 0; i < run.LeftoverWords.Count(); ++i) {
    leftover.push_back({run.LeftoverWords[i], run.LeftoverWords.GetValue(i, 1)});
    leftoverFrequencies[caseForm(run.LeftoverWords[i])] += run.LeftoverWords.GetValue(i, 1);
  }
  QStringList expressions;
  for (const ModelItem& item : activeModel().ModelItemList) expressions << item.expression;

  IdentifyOptions options;
  options.confidence = settings.ConfidenceLevel;
  options.dictionaryTargets = settings.UnknowninCat;
  options.modelExpressions = expressions;
  options.namedEntityWords = namedEntities().NamedEntityWords;
  options.autocorrectLines = ReadReplacementLines(AutocorrectFileName());
  options.caseForm = caseForm;
  // A word is included when it or its case form is found among the run's included items.
  options.isIncluded = [&run](const QString& word) {
    int at = -1;
    return run.IncludedItems.Find(word, at) || run.IncludedItems.Find(caseForm(word), at);
  };
  // Once the user accepts, priorApplied stops any further prompt in this run; a refusal leaves it
  // false, so the next search asks again.
  options.applyPrior = [](int count) {
    if (priorApplied || !UserHasRight(4)) return false;
    const bool yes = AskYesNo(
        QString::number(count) +
        trUnknownWiring(
            " prior spelling corrections have been found and may be applied again. Do you want "
            "to apply them?"));
    if (yes) priorApplied = true;
    return yes;
  };
  options.found = [](int count) {
    SetStatusPanelText(trUnknownWiring("Misspellings ") + QString::number(count), 1);
  };
  // A negative percent closes the progress display and never asks to stop; otherwise the display
  // is updated and the stop request returned.
  options.progress = [](int percent) {
    if (percent < 0) {
      ShowProgress(QString(), false, 0);
      return false;
    }
    ShowProgress(trUnknownWiring("Misspelling Identification: ") + QString::number(percent) + u'%',
                 true, percent);
    return StopRequested();
  };
  // The result goes into the shared lastUnknownWords; its prior actions are copied to the caller.
  IdentifyResult& result = lastUnknownWords();
  result = IdentifyMisspellings(*speller.speller, leftover, options);
  prior = result.priorActions;
  SetStatusPanelText(QString(), 1);

  ReviewInput input;
  input.lookup = categoriesOf;
  input.frequency = [](const QString& word) { return leftoverFrequencies.value(word, 0.0); };
  input.minFrequency = settings.MinFreq;
  // Phrase words are built only for the phrase column, testing membership against a set of the
  // model's expressions.
  if (inPhraseColumn) {
    QSet<QString> items(expressions.begin(), expressions.end());
    input.phraseWords = PhraseWordsOf(expressions, activeModel().ActiveExclusionList,
                                      [&items](const QString& w) { return items.contains(w); });
  }
  lists = BuildReviewLists(result, input);
  stopFlag() = false;
  return true;
}

// The project's cases through the data module.
class ProjectDocuments final : public CaseDocuments {
 public:
  void first() override { DM().FirstRecord(); }
  void next() override { DM().NextRecord(); }
  bool atEnd() override { return DM().IsEof(); }
  int caseNumber() override { return DM().GetRecordNum(); }
  int caseCount() override { return DM().GetRecordCount(); }
  QStringList variables() override { return programState().ChosenTextVariables; }
  StoredDocument read(const QString& variable) override {
    const EditableDocument d = ReadDocumentForEditing(variable);
    return {d.text, d.richText, d.rtf};
  }
  void write(const QString& variable, const StoredDocument& document) override {
    if (!document.richText) {
      StoreEditedDocument(variable, document.text);
      return;
    }
    TDM& dm = DM();
    dm.EditRecord();
    try {
      // The RTF bytes are read as Latin-1.
      dm.SetFieldAsDocument(variable, QString::fromLatin1(document.rtf));
      dm.PostRecord();
    } catch (...) {
      dm.CancelRecord();
      throw;
    }
  }
  bool stopped() override {
    // Events are processed first so a stop request can arrive before it is checked.
    interaction().processEvents();
    return StopRequested();
  }
  void progress(double percent) override { ShowStatusProgress(percent); }
};

// The autocorrect lines are loaded, changed by PerformActions and written back. An exception is
// shown, but the substitution switch, saving the lines, resetting the cursor and marking the
// results out of date still happen. The kept actions are returned.
std::vector<UnknownAction> perform(const std::vector<UnknownAction>& actions) {
  QStringList lines = ReadReplacementLines(AutocorrectFileName());
  interaction().setBusyCursor(true);
  ActionHost host;
  host.substitute = [](const QString& from, const QString& to) {
    return substitutionEditor().AddGridSubstitution(from, to, 0, true, true);
  };
  host.categorize = [](const QString& word, const QString& path) {
    // An empty path adds the word at the root, "\".
    return treeEditor().AddInclusionWord(word, path.isEmpty() ? QStringLiteral("\\") : path,
                                         QString());
  };
  host.addWord = [](const QString& word) { ReadySpeller().AddToCustomDictionary(word); };
  PerformResult result;
  try {
    result = PerformActions(actions, lines, host);
    if (!result.replacements.empty()) {
      stopFlag() = false;
      ProjectDocuments documents;
      const ReplaceReport report = ReplaceInDocuments(result.replacements, documents);
      if (!report.failures.isEmpty())
        ShowErrorMessage(trUnknownWiring("These documents could not be changed:") + u'\n' +
                         report.failures.join(u'\n'));
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (result.substitutionsAdded) {
    textSettings().SubstitutionActive = true;
    if (TForm1* main = Form1()) main->RefreshOptionControls();
  }
  try {
    WriteReplacementLines(AutocorrectFileName(), lines);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
  programState().ResultsOutOfDate = true;
  return result.kept;
}

void fillHost() {
  UnknownWindowHost& host = unknownWindowHost();
  host.search = search;
  host.inPhraseColumn = [] { return extractionSettings().WordsInPhrases; };
  host.showSettings = [] { ShowExtractionSettings(PageMisspellings); };
  host.replaceWith = AskReplacementForWord;
  // False when no add-words hook is set; the location "<ROOT>" is passed on as an empty string.
  host.addWords = [](const QStringList& words, const QString& location) {
    if (!addWordsHooks().showAddWords) return false;
    AddWordsRequest request;
    request.items = words;
    request.location = location == QStringLiteral("<ROOT>") ? QString() : location;
    return addWordsHooks().showAddWords(request);
  };
  host.showInContext = [](const QString& words) {
    auto* kwic = FormAs<TKwicDlg>(QStringLiteral("KwicDlg"));
    if (!kwic) return;
    kwic->KWICList->setCurrentIndex(2);
    kwic->KWICListChange();
    kwic->KwicUserWord->setText(words);
    kwic->Detach();
    kwic->GetKwicClick();
  };
  host.perform = perform;
  host.mayEditDocuments = [] { return UserHasRight(4); };
  host.mayModifyModel = [] { return UserHasRight(18); };
  host.frequency = [](const QString& word) { return leftoverFrequencies.value(word, 0.0); };
  host.caseForm = caseForm;
  host.saveGrid = [](QTableWidget* grid, const QString& title) { SaveGridToDisk(title, grid); };
  host.printGrid = [](QTableWidget* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  host.appendToReport = [](QTableWidget* grid, const QString& title) {
    if (!ExportAllowed()) return;
    // Column 0 gets 0 and every other column 2.
    ReportGrid page = ReportGridOfView(grid, [](int column) { return column == 0 ? 0 : 2; });
    try {
      reportStores().AddGridPage(title, QString(), false, page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  host.showFind = [](int target) { CallHook(mainWindowHooks().ShowFindDialog, target); };
  host.dictionaryChanged = [] { currentModel().NotifyDictionaryChanged(); };
  host.ctrlHeld = [] {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
  };

  ReplacementHost& r = replacementHost();
  r.askPair = [](QString& from, QString& to) {
    TAddSubstitutionDlg dialog(Form1());
    dialog.FromS->setText(from);
    dialog.ToS->setText(to);
    // The from and to strings change only when the dialog is accepted.
    if (dialogRunner()(dialog) != QDialog::Accepted) return false;
    from = dialog.FromS->text();
    to = dialog.ToS->text();
    return true;
  };
  r.addSubstitution = [](const QString& from, const QString& to) {
    return substitutionEditor().AddGridSubstitution(from, to, 0, true, false);
  };
  r.mayModifyModel = [] { return UserHasRight(18); };
}

}  // namespace

// Created on the misspellings page the first time it is needed; null while there is no such page.
TUnknownDlg* UnknownDlg() {
  if (!unknownWiringWindow && misspellingsPage())
    unknownWiringWindow = new TUnknownDlg(misspellingsPage());
  return unknownWiringWindow;
}

// Parented to the main window; null while there is none.
TReplacementDlg* ReplacementDlg() {
  if (!replacements && Form1()) replacements = new TReplacementDlg(Form1());
  return replacements;
}

void WireUnknownWords() {
  fillHost();
  priorApplied = false;
  // One of the forms that live for the whole run, docked in its page.
  RegisterFormFactory("TUnknownDlg", [](QWidget* main) {
    auto* page = main ? main->findChild<QWidget*>(QStringLiteral("PageMisspellings")) : nullptr;
    unknownWiringWindow = new TUnknownDlg(page ? page : main);
    QWidget* host = unknownWiringWindow->DropPanel4;
    QObject::connect(unknownWiringWindow->SpeedButton2, &QPushButton::clicked, host,
                     [host] { OpenDropPanelIn(host); });
    // The snap is connected only when the drop panel's parent is a splitter.
    if (auto* splitter = qobject_cast<QSplitter*>(host->parentWidget()))
      QObject::connect(splitter, &QSplitter::splitterMoved, host,
                       [host] { SnapDropPanelHost(host); });
    return unknownWiringWindow.data();
  });
  spellCheckRunner() = [](QDialog& dialog) { return dialogRunner()(dialog); };
  batchReplacementsHook() = [] {
    TReplacementDlg* dialog = ReplacementDlg();
    if (!dialog) return;
    dialog->FormActivate();
    dialogRunner()(*dialog);
  };
  clearUnknownWordsHook() = [] { lastUnknownWords().unknownWords.clear(); };

  MainWindowHooks& h = mainWindowHooks();
  h.Attach[QStringLiteral("UnknownDlg")] = [] {
    if (TUnknownDlg* dlg = UnknownDlg()) dlg->Attach(misspellingsPage());
  };
  // Drops the last results, the frequencies and the spell-check lists together.
  h.FreeUnknownWordLists = [] {
    lastUnknownWords() = IdentifyResult();
    leftoverFrequencies.clear();
    FreeSpellCheckLists();
  };
  std::function<void(int)> previous = h.FNotebookChange;
  // The earlier page handler runs first; on the misspellings tab, the attach hook runs and the
  // drop panel docks.
  h.FNotebookChange = [previous](int page) {
    if (previous) previous(page);
    if (page != kMisspellingsTab) return;
    auto& attach = mainWindowHooks().Attach;
    if (auto it = attach.find(QStringLiteral("UnknownDlg")); it != attach.end())
      CallHook(it->second);
    if (unknownWiringWindow) DockDropPanelIn(unknownWiringWindow->DropPanel4);
  };
}

}  // namespace vx
