/*
 * Connects the thesaurus and definition features to the main window through registered forms,
 * hooks and callbacks. WireThesaurus registers the definitions window factory, adds the Suggest
 * button, and ties tree selection and the thesaurus combo box to the definitions window and to the
 * cached primary thesaurus. ShowSuggestedWords creates the suggested-words window on first use and
 * gives it callbacks. Its search runs findSuggestions, which rebuilds the active model's lookup
 * lists, picks a synonym source from the thesaurus choice, and walks the category tree with
 * FindSuggestedWords. The primary thesaurus is loaded only when first needed and dropped when the
 * combo changes or FreeThesaurus runs.
 */
#include "shell/ThesaurusWiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

#include "data/ProjectPackage.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/DefinitionsFrm.h"
#include "dictionaries/MyThs.h"
#include "dictionaries/QuickSynonyms.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/SuggestDlgFrm.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/WordNet.h"
#include "kwic/KwicFrm.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/FormRegistry.h"
#include "shell/InterfaceLanguage.h"
#include "shell/MainLifecycle.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"

namespace vx {

namespace {

constexpr Translator trThesaurusWiring{"Thesaurus"};

// The function-local static holds one window for the whole program; the QPointer turns null when
// the dialog is destroyed, so ShowSuggestedWords builds a new one.
QPointer<TSuggestDlg>& suggestWindow() {
  static QPointer<TSuggestDlg> dlg;
  return dlg;
}

// Looked up in the form registry by object name; every caller here checks the result for null.
TDefWindow* defWindow() { return FormAs<TDefWindow>(QStringLiteral("DefWindow")); }

// Null when there is no main window or it has no child named "ViewDef".
QCheckBox* viewDefBox() {
  TForm1* main = Form1();
  return main ? main->findChild<QCheckBox*>(QStringLiteral("ViewDef")) : nullptr;
}

// With no check box, only the stored ViewDef setting changes and no window is shown or hidden.
void setViewDefinition(bool on) {
  if (QCheckBox* box = viewDefBox())
    box->setChecked(on);  // its handler shows or hides the window
  else
    textSettings().ViewDef = on;
}

// 0 none, 1 the legacy "English", 2 and later a package.
int thesaurusChoice() {
  // The combo box wins when present; its currentIndex is -1 with nothing selected, and the clamp
  // turns that into 0.
  if (TForm1* main = Form1())
    if (auto* list = main->findChild<QComboBox*>(QStringLiteral("ThesaurusList")))
      return std::max(0, list->currentIndex());
  // Without the combo box, the model's stored name is looked up in ThesaurusEntries; a name not in
  // the list gives -1, which becomes 0.
  return std::max(0, int(ThesaurusEntries().indexOf(currentModel().ThesaurusList)));
}

// Does nothing unless the definitions window exists, ViewDef is on and the tree has a selection;
// only the first selected item is shown.
void showTreeSelection() {
  TDefWindow* d = defWindow();
  TForm1* main = Form1();
  if (!d || !main || !textSettings().ViewDef) return;
  auto* tree = qobject_cast<TCategoryTreeView*>(main->ListBox);
  if (!tree) return;
  const std::vector<CategoryItem*> selection = tree->selectedItems();
  if (selection.empty()) return;
  const CategoryItem* item = selection.front();
  if (IsCategoryItem(*item)) {
    // A category shows its full name, plus its hint on a second line when the hint is not empty.
    d->ShowCategory(item->fullName() + (item->hint.isEmpty() ? QString() : u'\n' + item->hint));
  } else {
    d->setWindowTitle(trThesaurusWiring("Definitions"));
    d->FindWordList(item->text);
  }
  // The window is shown only when hidden, so an open window keeps its place.
  if (!d->isVisible()) d->show();
}

// Hook for the "View definition" box: on, the window is shown, raised and filled from the current
// tree selection; off, it is hidden.
void viewDefinitionClick() {
  TDefWindow* d = defWindow();
  if (!d) return;
  if (textSettings().ViewDef) {
    d->show();
    d->raise();
    showTreeSelection();
  } else {
    d->hide();
  }
}

// Column 1 of the run's leftover words, rounded: a stored 3.6 gives 4; a word not among them gives
// -1.
int leftoverFrequency(const QString& word) {
  const FastStringList& list = runState().LeftoverWords;
  const int i = list.IndexOf(word);
  return i >= 0 ? qRound(list.GetValue(i, 1)) : -1;
}

// The model's words and patterns, as the run sees them.
void prepareLookup() {
  // CategorizationActive and CanSelect are forced only for the model build and restored afterwards
  // on both the normal and the exception path, so the user's settings survive.
  TextProcessingSettings& t = textSettings();
  const bool categorization = t.CategorizationActive, select = t.CanSelect;
  t.CategorizationActive = true;
  t.CanSelect = false;
  try {
    BuildActiveCategorizationModel();
  } catch (...) {
    t.CategorizationActive = categorization;
    t.CanSelect = select;
    throw;
  }
  t.CategorizationActive = categorization;
  t.CanSelect = select;
  // The lists are cleared and refilled: every expression goes into Words, and those with a
  // wildcard also into Patterns.
  PatternLookupLists& lookup = activeLookupLists();
  lookup.Clear();
  for (const ModelItem& item : activeModel().ModelItemList) {
    lookup.Words << item.expression;
    if (ContainsWildcard(item.expression)) lookup.Patterns << item.expression;
  }
  // Reindex runs once, after both lists are complete and Patterns is sorted.
  SortWordListByInitial(lookup.Patterns);
  lookup.Reindex();
}

// Search callback of the suggested-words window. The speller is readied and the lookup lists
// rebuilt first; choice 0 sets no synonym source, 1 uses the legacy file plus WordNet, 2 and later
// use the primary thesaurus package.
std::optional<SuggestResult> findSuggestions(const std::function<bool()>& stop,
                                             const std::function<void()>& pump) {
  TTwSpeller& speller = ReadySpeller();
  prepareLookup();
  const int choice = thesaurusChoice();
  SuggestContext c;
  std::unique_ptr<ThesaurusData> legacy;
  if (choice == 1) {
    // Only the legacy choice needs the legacy file.
    const QString file = LegacyThesaurusFile();
    if (file.isEmpty()) {
      ShowErrorMessage(trThesaurusWiring("ENGLISH.THS file not found"));
      return std::nullopt;
    }
    legacy = LegacyThesaurusCreate();
    if (!LegacyThesaurusOpen(*legacy, file)) {
      ShowErrorMessage(trThesaurusWiring("Could not open thesaurus"));
      return SuggestResult{};
    }
    // The lambda holds legacy by reference; it stays usable because the context is used only
    // inside this call, before legacy is freed.
    c.synonyms = [&legacy](const QString& word) {
      QStringList out;
      bool letters = !word.isEmpty();
      // The legacy lookup runs only for non-empty words of ASCII letters and uses the lower-case
      // form: "Car" is looked up as "car", "café" is skipped.
      for (QChar ch : word)
        letters = letters && ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'));
      if (letters) out = LegacyThesaurusSynonyms(*legacy, word.toLower());
      if (englishWordNet().isOpen()) out << ThesaurusLines(GetAddictThesaurusSynonyms(word));
      return out;
    };
  } else if (choice >= 2) {
    // Loaded once and cached. A missing file throws into the catch, which shows the message and
    // leaves primaryThesaurus null.
    if (!primaryThesaurus()) {
      const QString name = currentModel().ThesaurusList;
      const QString file = LocateProofFile(name + QStringLiteral(".vth"));
      try {
        if (file.isEmpty())
          throw std::runtime_error(
              trThesaurusWiring("The thesaurus %1 is not installed.").arg(name).toStdString());
        primaryThesaurus() = std::make_unique<TThesaurus>(file);
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    }
    // When the load failed, synonyms stays unset and the search runs without a synonym source.
    if (primaryThesaurus())
      c.synonyms = [](const QString& word) {
        return ThesaurusLines(primaryThesaurus()->GetSynonymsWithForms(word));
      };
  }
  // The prefix index keeps the walk from scanning the whole dictionary per word.
  c.findMatch = [&speller](const QString& pattern) { return speller.FastFindMatch(pattern); };
  // A word counts as covered when FindWordOrPattern finds it among the model's words or matches it
  // to a pattern.
  c.covered = [](const QString& word) {
    const PatternLookupLists& l = activeLookupLists();
    return FindWordOrPattern(l.Words, word, true, false, l.Patterns, {}, {}) >= 0;
  };
  c.frequency = leftoverFrequency;
  c.caseRule = [](const QString& text) { return currentModel().ApplyCaseSensitivity(text); };
  // The caller's stop test and pump are passed through unchanged.
  c.stopRequested = stop;
  c.newCategory = pump;
  SuggestResult result = FindSuggestedWords(SuggestTreeEntries(currentModel().tree), c);
  speller.FastFindMatch(QString());  // the index goes; later additions would leave it stale
  if (legacy) LegacyThesaurusFree(legacy);
  return result;
}

// The list is switched to index 2 and the change applied before the word is entered and the
// retrieval runs.
void showInContext(const QString& word) {
  auto* kwic = FormAs<TKwicDlg>(QStringLiteral("KwicDlg"));
  if (!kwic) return;
  kwic->KWICList->setCurrentIndex(2);
  kwic->KWICListChange();
  kwic->Detach();
  kwic->KwicUserWord->setText(word);
  kwic->GetKwicClick();
}

// Each callback reaches global state when it is called, not when the window is created, so later
// changes to the model or settings are seen.
TSuggestDlg* createSuggestWindow() {
  auto* dlg = new TSuggestDlg(Form1());
  dlg->find = findSuggestions;
  dlg->mayEdit = [] { return UserHasRight(18); };
  dlg->add = [](const QString& word, const QString& category) {
    return treeEditor().AddInclusionWord(word, category, QString(), 0, true);
  };
  // After a word is added, the model's maximum level is recomputed and the option controls
  // refreshed.
  dlg->added = [] {
    currentModel().AdjustMaxLevel();
    if (TForm1* main = Form1()) main->RefreshOptionControls();
  };
  // The recompute buttons are hidden while a search runs and shown again after it; each sink
  // callback is called only when it is set.
  dlg->searchRunning = [](bool running) {
    const StatusBarSink& sink = statusBarSink();
    if (running && sink.HideRecomputeButtons) sink.HideRecomputeButtons();
    if (!running && sink.ShowRecomputeButtons) sink.ShowRecomputeButtons();
  };
  dlg->viewDefinition = [] { return textSettings().ViewDef; };
  dlg->setViewDefinition = setViewDefinition;
  dlg->showDefinition = [](const QString& word) {
    TDefWindow* d = defWindow();
    if (!d) return;
    d->setWindowTitle(trThesaurusWiring(" WordNet definition(s) of %1").arg(word));
    d->FindWordList(word);
    if (!d->isVisible()) d->show();
  };
  dlg->showCategory = [](const QString& category) {
    TDefWindow* d = defWindow();
    if (!d) return;
    d->ShowCategory(category);
    if (!d->isVisible()) d->show();
  };
  dlg->contextVisible = [] {
    auto* kwic = FormAs<TKwicDlg>(QStringLiteral("KwicDlg"));
    return kwic && kwic->isVisible();
  };
  dlg->showInContext = showInContext;
  dlg->frequenciesExist = [] { return runState().LeftoverWords.Count() > 0; };
  return dlg;
}

// Puts the Suggest button right after RemoveBtn in the layout that holds it. It returns early when
// RemoveBtn is absent or a SuggestBtn already exists, so a second call adds nothing.
void installSuggestButton(TForm1* main) {
  auto* remove = main->findChild<QWidget*>(QStringLiteral("RemoveBtn"));
  if (!remove || main->findChild<QToolButton*>(QStringLiteral("SuggestBtn"))) return;
  QBoxLayout* row = nullptr;
  // When several layouts hold RemoveBtn, the last one found is used.
  for (QBoxLayout* l : remove->parentWidget()->findChildren<QBoxLayout*>())
    if (l->indexOf(remove) >= 0) row = l;
  if (!row) return;
  auto* button = new QToolButton(remove->parentWidget());
  button->setObjectName(QStringLiteral("SuggestBtn"));
  button->setText(trThesaurusWiring("Suggest"));
  auto* menu = new QMenu(button);
  menu->setObjectName(QStringLiteral("SuggestMenu"));
  QAction* basic = menu->addAction(trThesaurusWiring("&Basic..."));
  basic->setObjectName(QStringLiteral("Basic1"));
  // The advanced suggestions come from the dictionary builder; enabled where it is installed.
  QAction* advanced = menu->addAction(trThesaurusWiring("&Advanced..."));
  advanced->setObjectName(QStringLiteral("Advanced1"));
  advanced->setEnabled(false);
  button->setMenu(menu);
  // InstantPopup opens the menu on a plain click; the button itself has no action.
  button->setPopupMode(QToolButton::InstantPopup);
  row->insertWidget(row->indexOf(remove) + 1, button);
  // The button is the connection's context, so the connection goes with the button.
  QObject::connect(basic, &QAction::triggered, button, [] { ShowSuggestedWords(); });
}

}  // namespace

TSuggestDlg* SuggestDialog() { return suggestWindow(); }

// A visible window is only brought to the front, with no new search. Otherwise the thesaurus tab
// is enabled only when a thesaurus is chosen, the window opens on tab 1 when none is, and a search
// starts.
void ShowSuggestedWords() {
  QPointer<TSuggestDlg>& dlg = suggestWindow();
  if (!dlg) dlg = createSuggestWindow();
  if (dlg->isVisible()) {
    dlg->raise();
    dlg->activateWindow();
    return;
  }
  currentModel().AdjustMaxLevel();
  const int choice = thesaurusChoice();
  dlg->Notebook->setTabEnabled(0, choice != 0);
  dlg->Notebook->setCurrentIndex(choice == 0 ? 1 : 0);
  dlg->FindSuggestedWords();
}

void WireThesaurus() {
  // The factory and hooks are set before the main window check, so they exist even when there is
  // no main window yet.
  RegisterFormFactory("TDefWindow", [](QWidget* main) {
    auto* d = new TDefWindow(main);
    d->caseRule = [](const QString& text) { return currentModel().ApplyCaseSensitivity(text); };
    QObject::connect(d, &TDefWindow::closed, d, [] {
      if (textSettings().ViewDef) setViewDefinition(false);
    });
    return d;
  });
  textOptionHooks().viewDefinitionClick = viewDefinitionClick;
  // Dropping the cached thesaurus makes the next search load it again under the current name.
  mainWindowHooks().FreeThesaurus = [] { primaryThesaurus().reset(); };
  TForm1* main = Form1();
  if (!main) return;
  installSuggestButton(main);
  if (main->ListBox)
    QObject::connect(main->ListBox->selectionModel(), &QItemSelectionModel::selectionChanged,
                     main->ListBox, [] { showTreeSelection(); });
  // A new thesaurus choice discards the loaded one; the next search loads the new package.
  if (auto* list = main->findChild<QComboBox*>(QStringLiteral("ThesaurusList")))
    QObject::connect(list, &QComboBox::currentIndexChanged, list,
                     [] { primaryThesaurus().reset(); });
}

}  // namespace vx
