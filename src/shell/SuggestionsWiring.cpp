/*
 * Connects the suggestions panel to the running program. ProgramSources answers the panel's
 * look-ups from the thesauruses, WordNet, the unknown-word list and the word embedding.
 * WireSuggestions creates the one panel and fills its callbacks and the program's hooks. Each
 * request passes through frequencyHooks().showSuggestions, which syncs the thesaurus choices,
 * builds the word index once and hands the words to the panel. Sending words to a dictionary
 * records them as moved, logs an undo entry and refreshes the dictionary views, and thesaurus
 * combo changes clear the stored request texts so the next request recomputes.
 */
#include "shell/SuggestionsWiring.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>

#include "classification/WordEmbedding.h"
#include "data/ProjectPackage.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/MyThs.h"
#include "dictionaries/QuickSynonyms.h"
#include "dictionaries/UnknownWords.h"
#include "dictionaries/WordNet.h"
#include "kwic/KwicFrm.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/TextUtilities.h"
#include "shell/AIWiring.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/ListEditingFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/SuggestionsPanelFrm.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"
#include "shell/WordGrid.h"
#include "shell/WordGridActions.h"
#include "shell/WordGridFrm.h"

namespace vx {

namespace {

// Splits on CR LF and drops empty parts, so "a\r\n\r\nb" gives two items.
QStringList lines(const QString& text) {
  return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Holds the secondary thesaurus. It stays empty until syncThesaurusIndexes opens a file, and
// ThesaurusList2Change resets it.
std::unique_ptr<TThesaurus>& secondaryThesaurus() {
  static std::unique_ptr<TThesaurus> t;
  return t;
}

// Returns null when the main form is absent or has no combo with that object name.
QComboBox* combo(const char* name) {
  TForm1* main = Form1();
  return main ? main->findChild<QComboBox*>(QLatin1String(name)) : nullptr;
}

QString workFile(const QString& name) { return QDir(programFolders().WorkFolder).filePath(name); }

// The look-ups of the running program.
class ProgramSources : public SuggestionSources {
 public:
  QString englishLemma(const QString& word) override { return LemmatizeEnglishWord(word); }
  QStringList legacySynonyms(const QString& w) override {
    return lines(GetLegacyThesaurusSynonyms(w));
  }
  QStringList addictSynonyms(const QString& w) override {
    return lines(GetAddictThesaurusSynonyms(w));
  }
  QStringList wordNetSynonyms(const QString& w) override {
    const WordNet& db = englishWordNet();
    return db.Synonyms(w, true);
  }
  QStringList wordNetAntonyms(const QString& w) override {
    return AntonymWords(englishWordNet(), w);
  }
  QStringList wordNetRelated(const QString& w, bool more) override {
    return RelatedWords(englishWordNet(), w, more);
  }
  // Index 0 selects the primary thesaurus and any other value the secondary. Either one may be
  // null.
  TThesaurus* thesaurus(int t) {
    return t == 0 ? primaryThesaurus().get() : secondaryThesaurus().get();
  }
  bool hasThesaurus(int t) override { return thesaurus(t) != nullptr; }
  QStringList thesaurusSynonyms(int t, const QString& w) override {
    return thesaurus(t) ? lines(thesaurus(t)->GetSynonymsWithForms(w)) : QStringList();
  }
  QString thesaurusHeadword(int t, const QString& w) override {
    // Without an open thesaurus, the word is returned unchanged as its own headword.
    return thesaurus(t) ? thesaurus(t)->GetHeadwords(w) : w;
  }
  // Returns 0 when the last unknown-word list is empty and 2 otherwise.
  int unknownWordsState() override { return lastUnknownWords().unknownWords.isEmpty() ? 0 : 2; }
  QStringList unknownWordsWith(const QString& w) override {
    return CollectPhrasesWithWord(lastUnknownWords(), w);
  }
  QString applyCaseSensitivity(const QString& text) override {
    return currentModel().ApplyCaseSensitivity(text);
  }
  Vectors vectors() override {
    TWordEmbedding* table = MainEmbedding().get();
    if (!table) return Vectors::Absent;
    // A table that loads now from an existing file also counts as Ready. A load that throws gives
    // Absent, and a load returning false falls through to the Computing check.
    if (table->Loaded) return Vectors::Ready;
    if (!table->EmbFilename.isEmpty() && QFile::exists(table->EmbFilename)) {
      try {
        if (EnsureMainEmbeddingLoaded()) return Vectors::Ready;
      } catch (const std::exception&) {
        return Vectors::Absent;
      }
    }
    return table->IsComputing || table->EmbeddingStillRunning() ? Vectors::Computing
                                                                : Vectors::Absent;
  }
  // Copies the text and score of each item, keeping their order.
  static std::vector<ScoredText> scored(const ScoredList& list) {
    std::vector<ScoredText> out;
    for (const ScoredItem& i : list) out.push_back({i.text, i.score});
    return out;
  }
  std::vector<ScoredText> similarWords(const QString& q, double threshold) override {
    ScoredList list;
    MainEmbedding()->FindSimilar(q, list, threshold);
    return scored(list);
  }
  bool phraseList(QStringList& list) override {
    const QString file = workFile(QStringLiteral("phrases.lst"));
    // Returns false only when phrases.lst is missing. The file is read into PhraseLst only while
    // that list is empty, and a trailing CR is removed from each line so CR LF files give the same
    // entries.
    if (!QFile::exists(file)) return false;
    TWordEmbedding* table = MainEmbedding().get();
    if (table->PhraseLst.isEmpty()) {
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) {
        QStringList read = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (QString& s : read)
          if (s.endsWith(u'\r')) s.chop(1);
        table->PhraseLst = read;
      }
    }
    // The cap is applied on every call and stored back into the table.
    table->PhraseLst = CapPhraseList(table->PhraseLst, {});
    list = table->PhraseLst;
    return true;
  }
  std::vector<ScoredText> similarPhrases(const QString& q, const QStringList& phrases,
                                         double threshold) override {
    ScoredList list;
    MainEmbedding()->FindSimilarPhrases(q, phrases, list, nullptr, threshold);
    return scored(list);
  }
  void writePhraseScores(const QStringList& scores) override {
    QFile f(workFile(QStringLiteral("pscores.txt")));
    // Overwrites any earlier file with one score per line. If the file cannot be opened, nothing
    // is written and no message is shown.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const QString& s : scores) f.write(s.toUtf8() + '\n');
  }
  QStringList relevanceWords() override {
    TWordEmbedding* table = MainEmbedding().get();
    // Empty unless the embedding is loaded and a phrase query exists. Otherwise it returns the
    // words similar to that query, in the order FindSimilar returns them.
    if (!table || !table->Loaded || LastPhraseQuery().isEmpty()) return {};
    ScoredList list;
    table->FindSimilar(LastPhraseQuery(), list, -1);
    QStringList out;
    for (const ScoredItem& i : list) out << i.text;
    return out;
  }
  QStringList relevancePhrases() override {
    QFile f(workFile(QStringLiteral("pscores.txt")));
    // Reads back the lines writePhraseScores wrote, or returns nothing if the file cannot be
    // opened.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  void showMessage(const QString& text) override { ShowMessageText(text); }
  void processEvents() override { QApplication::processEvents(); }
  void progress(int percent) override {
    ShowProgress(QStringLiteral("Finding Suggestions"), false, percent);
  }
};

QPointer<TSuggestionsPanel>& panelRef() {
  // A QPointer turns null when the panel is destroyed, so users check it before each use. It being
  // set also marks WireSuggestions as done.
  static QPointer<TSuggestionsPanel> p;
  return p;
}

QStringList gridSelection(TForm1* main) {
  QStringList words;
  if (!main || !main->WordGrid) return words;
  const FrequencyTableModel& m = wordGridModel();
  // Rows outside the model are skipped. With no selection, the current row alone is used.
  for (int r : main->WordGrid->selectedRowNumbers())
    if (r >= 0 && r < m.rowCount()) words << m.rowAt(r).text;
  if (words.isEmpty() && main->WordGrid->currentIndex().isValid()) {
    const int r = main->WordGrid->currentIndex().row();
    if (r < m.rowCount()) words << m.rowAt(r).text;
  }
  return words;
}

void afterDictionaryChange(TForm1* main) {
  // The model is notified first, and then the main-form lists and the drop panel are refreshed if
  // they exist.
  currentModel().NotifyDictionaryChanged();
  if (main) ShowDictionaryLists(main);
  if (TDropDlg* panel = DropDlg()) panel->ShowWordList();
}

void syncThesaurusIndexes() {
  SuggestionPanelState& s = suggestionPanel();
  // currentIndex is -1 for an empty combo, so clamping keeps stored indexes at 0 or above.
  if (QComboBox* list = combo("ThesaurusList"))
    s.PrimaryThesaurusIndex = std::max(0, list->currentIndex());
  QComboBox* second = combo("ThesaurusList2");
  // A missing or hidden secondary combo counts as index 0.
  s.SecondaryThesaurusIndex =
      second && !second->isHidden() ? std::max(0, second->currentIndex()) : 0;
  // A thesaurus file is opened when it is first needed.
  auto open = [](std::unique_ptr<TThesaurus>& t, QComboBox* list) {
    // Opens nothing if a thesaurus is already loaded or the combo index is 0 or 1. A new choice
    // takes effect only after the reset in ThesaurusListChange or ThesaurusList2Change.
    if (t || !list || list->currentIndex() < 2) return;
    const QString file = LocateProofFile(list->currentText(), QStringLiteral(".vth"));
    if (file.isEmpty()) return;
    try {
      t = std::make_unique<TThesaurus>(file);
    } catch (const std::exception& e) {
      // A failed open shows the error and leaves the pointer empty, so the next sync tries again.
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  open(primaryThesaurus(), combo("ThesaurusList"));
  // The secondary file is opened only for an index above 0.
  if (s.SecondaryThesaurusIndex > 0) open(secondaryThesaurus(), second);
}

void suggestionsPageShown(TForm1* main) {
  TSuggestionsPanel* panel = panelRef();
  // Acts only while a panel exists and the Suggestions page is the current page.
  if (!panel || !main->RightNotebook ||
      main->RightNotebook->currentWidget() != main->PageSuggestions)
    return;
  // Expanded words are asked for only while categorization is active and the included list is
  // shown.
  const bool expand =
      textSettings().CategorizationActive && frequencyPage().shownList == ShowIncluded;
  // Stores the items so that rerunSelection and the categorization callback can repeat the same
  // request.
  SuggestionItems() = SuggestionWords(gridSelection(main), expand, programState().ResultsOutOfDate);
  if (!SuggestionItems().isEmpty()) frequencyHooks().showSuggestions(SuggestionItems());
}

}  // namespace

TSuggestionsPanel* SuggestionsPanel() { return panelRef(); }

void ThesaurusListChange() {
  // Dropping the primary thesaurus makes the next sync open the new choice. Clearing both texts
  // makes the next request compute even for the same words.
  primaryThesaurus().reset();
  SuggestionPanelState& s = suggestionPanel();
  s.LastSuggestionRequest.clear();
  s.ShownSuggestionText.clear();
  QComboBox* list = combo("ThesaurusList");
  if (!list) return;
  s.PrimaryThesaurusIndex = std::max(0, list->currentIndex());
  // ModelChanged is set only while the Suggestions page is visible and current.
  if (TForm1* main = Form1())
    if (main->RightNotebook && main->RightNotebook->isVisible() &&
        main->RightNotebook->currentWidget() == main->PageSuggestions)
      programState().ModelChanged = true;
  QComboBox* second = combo("ThesaurusList2");
  if (!second) return;
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  // The stored choice counts until the list shows one of its own.
  const QString previous = currentModel().ThesaurusList2.isEmpty() ? second->currentText()
                                                                   : currentModel().ThesaurusList2;
  const SecondaryThesaurusChoice c = SecondaryThesaurusFor(entries, list->currentIndex(), previous);
  TForm1* main = Form1();
  QLabel* label = main ? main->findChild<QLabel*>(QStringLiteral("Label11")) : nullptr;
  // The secondary combo and Label11 are shown or hidden together. When hidden, the secondary
  // thesaurus is dropped and its index set to 0.
  second->setVisible(c.visible);
  if (label) label->setVisible(c.visible);
  if (!c.visible) {
    secondaryThesaurus().reset();
    s.SecondaryThesaurusIndex = 0;
    return;
  }
  {
    // Signals stay blocked while the combo is refilled, so clear and addItems do not trigger
    // ThesaurusList2Change at passing indexes. It is called once at the end instead.
    const QSignalBlocker block(second);
    second->clear();
    second->addItems(c.entries);
    second->setCurrentIndex(c.index);
  }
  // Stores the chosen text, which the next primary change reads as the previous choice.
  currentModel().ThesaurusList2 = second->currentText();
  ThesaurusList2Change();
}

void ThesaurusList2Change() {
  secondaryThesaurus().reset();
  SuggestionPanelState& s = suggestionPanel();
  s.LastSuggestionRequest.clear();
  s.ShownSuggestionText.clear();
  QComboBox* second = combo("ThesaurusList2");
  s.SecondaryThesaurusIndex = second ? std::max(0, second->currentIndex()) : 0;
}

void WireSuggestions() {
  TForm1* main = Form1();
  // Returns at once once a panel exists, so a second call makes no second panel. The sources are a
  // function-local static so they outlive the panel, which holds a reference to them.
  if (!main || !main->PageSuggestions || panelRef()) return;
  static ProgramSources sources;
  auto* panel = new TSuggestionsPanel(sources, main->PageSuggestions);
  if (QLayout* l = main->PageSuggestions->layout()) l->addWidget(panel);
  panelRef() = panel;

  panel->movedWords = [] { return MovedGridWords() + programState().MovedToDictionaryWords; };
  panel->mayEdit = [] { return UserHasRight(18); };
  // Reports false when the grid or its lock callback is missing, and likewise for exclusion below.
  panel->lockInclusion = [main] {
    return main->WordGrid && main->WordGrid->context.lockInclusion &&
           main->WordGrid->context.lockInclusion();
  };
  panel->lockExclusion = [main] {
    return main->WordGrid && main->WordGrid->context.lockExclusion &&
           main->WordGrid->context.lockExclusion();
  };
  panel->rerunSelection = [] {
    if (!SuggestionItems().isEmpty()) frequencyHooks().showSuggestions(SuggestionItems());
  };
  // Adds the words, records them as moved, logs an undo entry for the journal's last entry tagged
  // "D", refreshes the views and enables a recount if that hook is set.
  panel->toExclusion = [main](const QStringList& words) {
    exclusionEditor().AddWordsToExclusionList(words);
    MovedGridWords() << words;
    if (TDropDlg* drop = DropDlg())
      drop->AddUndoDropList(JournalDropUndoText(changeJournal().size() - 1, QStringLiteral("D")));
    afterDictionaryChange(main);
    if (textOptionHooks().enableRecount) textOptionHooks().enableRecount();
  };
  // Set only if the add-words hook exists at wiring time. Without it, the panel's action stays
  // disabled.
  if (addWordsHooks().showAddWords)
    panel->toCategorization = [main](const QStringList& words) {
      AddWordsRequest request;
      // The location is the current grid row's text, and only when leftovers are not shown,
      // categorization is active and that row is valid and in range.
      if (frequencyPage().shownList != ShowLeftover && textSettings().CategorizationActive &&
          main->WordGrid && main->WordGrid->currentIndex().isValid() &&
          main->WordGrid->currentIndex().row() < wordGridModel().rowCount())
        request.location = wordGridModel().rowAt(main->WordGrid->currentIndex().row()).text;
      // Joining with CR LF applies case sensitivity in one call. Splitting again drops empty
      // parts.
      const QString cased = currentModel().ApplyCaseSensitivity(words.join(QStringLiteral("\r\n")));
      request.items = cased.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
      // If the dialog returns false, nothing is recorded or refreshed.
      if (!addWordsHooks().showAddWords || !addWordsHooks().showAddWords(request)) return;
      MovedGridWords() << words;
      if (TDropDlg* drop = DropDlg())
        drop->AddUndoDropList(JournalDropUndoText(changeJournal().size() - 1, QStringLiteral("I")));
      afterDictionaryChange(main);
      // The suggestions follow without the words just sent.
      suggestionPanel().ShownSuggestionText.clear();
      if (!SuggestionItems().isEmpty()) frequencyHooks().showSuggestions(SuggestionItems());
    };
  // Set only when the KWIC dialog exists at wiring time. It is looked up again on each call and
  // returns if the dialog is gone.
  if (FormAs<TKwicDlg>(QStringLiteral("KwicDlg")))
    panel->keywordInContext = [](const QStringList& words) {
      auto* dlg = FormAs<TKwicDlg>(QStringLiteral("KwicDlg"));
      if (!dlg) return;
      // Picks entry 2 of the KWIC list and applies it. The words, joined as in "ice cream;sugar",
      // then go into the user word box and the search runs.
      dlg->KWICList->setCurrentIndex(2);
      dlg->KWICListChange();
      dlg->Detach();
      dlg->KwicUserWord->setText(words.join(u';'));
      dlg->GetKwicClick();
    };

  // The AI menu's suggestion commands read and check the tree (Tag 2).
  panel->AiBtn2->setVisible(true);
  QToolButton* ai = panel->AiBtn2;
  // Using the button as the connection context ends the connection when the button is destroyed.
  QObject::connect(ai, &QToolButton::clicked, ai, [ai] { AiBtn2Click(2, ai); });
  MainAIMenu& menu = mainAIMenu();
  menu.suggestions = [] {
    // Copies text, level, hidden and checked for each row, in tree order. Selection is not passed.
    std::vector<SuggestionItem> items;
    if (TSuggestionsPanel* p = panelRef())
      for (const SuggestionRow& r : p->rows())
        items.push_back({r.text, r.level, r.hidden, r.checked});
    return items;
  };
  menu.selectedWord = [main] {
    // Gives column 0 of the current grid row, or an empty string when there is no valid current
    // row or it is out of range.
    if (!main->WordGrid || !main->WordGrid->currentIndex().isValid()) return QString();
    const int r = main->WordGrid->currentIndex().row();
    return r < wordGridModel().rowCount() ? wordGridModel().cellText(r, 0) : QString();
  };
  menu.applyChecks = [](const std::vector<SuggestionItem>& items) {
    TSuggestionsPanel* p = panelRef();
    if (!p) return;
    SuggestionRows now = p->rows();
    // Checks are copied back by position, so nothing changes when the row count differs. Headings
    // keep their state.
    if (now.size() != items.size()) return;
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i].level == 1) now[i].checked = items[i].checked;
    p->setRows(now);
  };

  frequencyHooks().showSuggestions = [](const QString& words) {
    TSuggestionsPanel* p = panelRef();
    if (!p) return;
    // Syncing first opens a newly chosen thesaurus before the panel asks for synonyms. The index
    // is built only while indexBuilt is false.
    syncThesaurusIndexes();
    BuildSuggestionIndex();
    p->ShowSuggestionsForWords(words);
  };
  mainWindowHooks().RightNotebookChange = [main](int) {
    // Clearing the shown text makes a page change recompute even for the same words.
    suggestionPanel().ShownSuggestionText.clear();
    suggestionsPageShown(main);
  };
  // Each run starts a new index; the moved words count from the run on.
  RunHooks& run = runHooks();
  auto stale = run.markWordGridStale;
  // The earlier handler is kept and still runs afterwards, so this wraps it instead of replacing
  // it.
  run.markWordGridStale = [stale](bool on) {
    // Only true clears the suggestions and moved words, while false goes straight to the earlier
    // handler.
    if (on) {
      InvalidateSuggestions();
      MovedGridWords().clear();
      if (TSuggestionsPanel* p = panelRef()) p->clearTree();
    }
    if (stale) stale(on);
  };
  if (QComboBox* list = combo("ThesaurusList"))
    QObject::connect(list, &QComboBox::currentIndexChanged, panel, [] { ThesaurusListChange(); });
  if (QComboBox* list = combo("ThesaurusList2"))
    QObject::connect(list, &QComboBox::currentIndexChanged, panel, [] { ThesaurusList2Change(); });
}

void BuildSuggestionIndex() {
  SuggestionPanelState& s = suggestionPanel();
  // Builds once, and later calls return until indexBuilt is false again.
  if (s.indexBuilt) return;
  // Included items take part unless categorization is active with ForceInclude equal to 0.
  const bool withIncluded =
      !(textSettings().CategorizationActive && textSettings().ForceInclude == 0);
  s.index.build(runState().LeftoverWords, runState().IncludedItems, withIncluded);
  s.indexBuilt = true;
}

}  // namespace vx
