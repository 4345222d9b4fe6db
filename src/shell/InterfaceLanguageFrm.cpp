/*
 * Switches the interface language at run time and adds the Language tab's resource controls. A
 * switch installs one translator, then walks every caption of the main window and translates it
 * again from its English source in the "Verbolex" context. Each widget keeps two dynamic
 * properties: the English source and the text last shown. These let a caption that the program
 * changed in the meantime be taken as a new source. The unit works through the main window's hook
 * table: it fills the Language menu and chains the Language tab's refills onto
 * LoadPreprocessinglist. It also hooks settings and model loading so that the thesaurus choices
 * come back after a load.
 */
#include "shell/InterfaceLanguageFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>
#include <QVBoxLayout>
#include <memory>

#include "crosstab/CrosstabFrm.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/QuickSynonyms.h"
#include "services/ProgramState.h"
#include "shell/InterfaceLanguage.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/SpellingWiring.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Captions are kept in English on their widgets and looked up in this context.
constexpr char kContext[] = "Verbolex";
// Holds the English text that a widget's caption was last translated from; for a tab widget it
// holds a string list, one entry per tab.
constexpr char kSourceProperty[] = "vxSourceText";
// Holds the exact text that translated() last put on the widget; a caption that differs from it
// was set by other code.
constexpr char kShownProperty[] = "vxShownText";

// The one translator this unit has installed, kept in a function-local static so it outlives each
// switch and can be removed on the next one.
std::unique_ptr<QTranslator>& translator() {
  static std::unique_ptr<QTranslator> installed;
  return installed;
}

// A caption changed by the program since the last switch is taken as the new
// English source.
QString translated(QObject* object, const QString& shown) {
  // Example: the first switch finds no shown property, so "Open" becomes the source and, say,
  // "Ouvrir" is stored as shown. On the next switch the widget still shows "Ouvrir", so the source
  // stays "Open". If the program has since set "Close", the text differs from "Ouvrir" and "Close"
  // becomes the new source.
  const QVariant last = object->property(kShownProperty);
  QString source = object->property(kSourceProperty).toString();
  if (!last.isValid() || last.toString() != shown) source = shown;
  const QString text = QCoreApplication::translate(kContext, source.toUtf8().constData());
  object->setProperty(kSourceProperty, source);
  object->setProperty(kShownProperty, text);
  return text;
}

// Tab sources are captured once. When the number of tabs differs from the stored list, the sources
// are read again from the current tab texts.
void translateTabs(QTabWidget* tabs) {
  QStringList sources = tabs->property(kSourceProperty).toStringList();
  if (sources.size() != tabs->count()) {
    sources.clear();
    for (int i = 0; i < tabs->count(); ++i) sources << tabs->tabText(i);
    tabs->setProperty(kSourceProperty, sources);
  }
  for (int i = 0; i < tabs->count(); ++i)
    tabs->setTabText(i, QCoreApplication::translate(kContext, sources[i].toUtf8().constData()));
}

// Every caption of the window and its menus in the current language.
void retranslate(QWidget* window) {
  // Actions that carry data are skipped, so the language entries of the menu keep their names; the
  // menu stores each entry's code there.
  for (QAction* action : window->findChildren<QAction*>())
    if (!action->isSeparator() && !action->text().isEmpty() && !action->data().isValid())
      action->setText(translated(action, action->text()));
  // Widgets named "LangLbl" keep their text; empty captions are left alone so they get no source
  // property.
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (!button->text().isEmpty() && button->objectName() != QLatin1String("LangLbl"))
      button->setText(translated(button, button->text()));
  for (QLabel* label : window->findChildren<QLabel*>())
    if (!label->text().isEmpty() && label->objectName() != QLatin1String("LangLbl"))
      label->setText(translated(label, label->text()));
  // Group titles are translated even when empty.
  for (QGroupBox* group : window->findChildren<QGroupBox*>())
    group->setTitle(translated(group, group->title()));
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) translateTabs(tabs);
}

// The old translator is always removed first, so at most one of this unit's translators is
// installed at any time.
void loadTranslator(const InterfaceLanguageEntry& language) {
  if (translator()) {
    QCoreApplication::removeTranslator(translator().get());
    translator().reset();
  }
  // An empty suffix leaves no translator at all, so translate() returns the English sources
  // unchanged.
  if (language.suffix.isEmpty()) return;
  auto next = std::make_unique<QTranslator>();
  // When the file does not load, nothing is installed, and the captions fall back to English.
  if (!next->load(QStringLiteral(":/i18n/verbolex_%1.qm").arg(language.suffix))) return;
  QCoreApplication::installTranslator(next.get());
  translator() = std::move(next);
}

// RelayoutAfterLanguageSwitch: layouts place the controls; what a switch
// resets is loaded again, and the lists of translated entries rebuilt.
void RelayoutAfterLanguageSwitch(bool reloadProjectSettings) {
  // Runs after the captions are translated: it reloads the project settings through the hook,
  // clears the switching flag, and refreshes the main caption and the crosstab's independent
  // lists.
  MainWindowHooks& h = mainWindowHooks();
  if (reloadProjectSettings) CallHook(h.LoadProjectSettings, false, false);
  LanguageSwitching() = false;
  TForm1* main = Form1();
  if (!main) return;
  main->UpdateMainCaption();
  if (TCrosstabDlg* crosstab = CrosstabDlg()) crosstab->ResetIndepLists();
}

// Runs the steps that follow a switch and stores the chosen code. It then checks the menu entry
// whose data matches the normalised language code; the action group unchecks the others.
void LangSwitched(int code) {
  try {
    RelayoutAfterLanguageSwitch(true);
    StoreInterfaceLanguage(code);
    if (TForm1* main = Form1()) {
      for (QAction* a : main->LanguageMnu->actions())
        if (a->data().toInt() == InterfaceLanguageOf(code).code) a->setChecked(true);
    }
  } catch (...) {
    // A failed step leaves the captions switched and the rest as it was.
  }
}

// Looks up a control by object name anywhere under the main window; it returns null when there is
// no main window or no such child.
template <class T>
T* control(const char* name) {
  TForm1* main = Form1();
  return main ? main->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Builds the "Language Resources" group once, on the Language page. It does nothing if that page
// has no QFormLayout or already holds the group.
void addResourceControls(TForm1* main) {
  QWidget* language = main->DictNotebook ? main->DictNotebook->widget(PageLanguage) : nullptr;
  auto* form = language ? qobject_cast<QFormLayout*>(language->layout()) : nullptr;
  if (!form || language->findChild<QGroupBox*>(QStringLiteral("LanguageResources"))) return;
  // The captions are English here; retranslate() later keys them by this text.
  auto* group = new QGroupBox(QObject::tr("Language Resources:"), language);
  group->setObjectName(QStringLiteral("LanguageResources"));
  auto* box = new QFormLayout(group);
  auto* available = new QPushButton(QObject::tr("Available:"), group);
  available->setObjectName(QStringLiteral("AvailableLbl"));
  available->setFlat(true);
  auto* langList = new QPlainTextEdit(group);
  langList->setObjectName(QStringLiteral("LangList"));
  langList->setReadOnly(true);
  langList->setMaximumHeight(60);
  box->addRow(available, langList);
  auto* thesaurus = new QComboBox(group);
  thesaurus->setObjectName(QStringLiteral("ThesaurusList"));
  box->addRow(QObject::tr("Active thesaurus:"), thesaurus);
  auto* secondLabel = new QLabel(QObject::tr("Secondary thesaurus:"), group);
  secondLabel->setObjectName(QStringLiteral("Label11"));
  auto* second = new QComboBox(group);
  second->setObjectName(QStringLiteral("ThesaurusList2"));
  box->addRow(secondLabel, second);
  // The secondary thesaurus row starts hidden, and while hidden its choice is not written to the
  // model.
  secondLabel->setVisible(false);
  second->setVisible(false);
  form->addRow(group);
  QObject::connect(available, &QPushButton::clicked, main, [] { UpdateLangList(); });
  QObject::connect(thesaurus, &QComboBox::currentTextChanged, main,
                   [](const QString& text) { currentModel().ThesaurusList = text; });
  QObject::connect(second, &QComboBox::currentTextChanged, main, [second](const QString& text) {
    if (!second->isHidden()) currentModel().ThesaurusList2 = text;
  });
  // Loaded settings and models bring back both choices.
  const auto restore = [thesaurus = QPointer(thesaurus), second = QPointer(second)] {
    // The QPointer captures go null if the combo boxes are destroyed, so a late settings or model
    // load does nothing.
    if (!thesaurus || !second) return;
    const TCategorizationModel& model = currentModel();
    const QString wanted2 = model.ThesaurusList2;
    const int first = thesaurus->findText(model.ThesaurusList);
    if (first >= 0 && first != thesaurus->currentIndex()) thesaurus->setCurrentIndex(first);
    const int other = second->findText(wanted2);
    // The secondary list is only moved to an index above 0, and only while it is visible.
    if (!second->isHidden() && other > 0 && other != second->currentIndex())
      second->setCurrentIndex(other);
  };
  ProgramSettingsHooks& settings = programSettingsHooks();
  // The existing settingsLoaded and afterLoad handlers run first, then restore, so earlier
  // listeners still see every load.
  settings.settingsLoaded = [loaded = settings.settingsLoaded, restore] {
    if (loaded) loaded();
    restore();
  };
  ModelHooks& models = modelHooks();
  models.afterLoad = [loaded = models.afterLoad, restore] {
    if (loaded) loaded();
    restore();
  };

  // Ticking or unticking a dictionary refreshes the spelling languages shown.
  if (main->DictionaryList)
    QObject::connect(main->DictionaryList, &QListWidget::itemChanged, main,
                     [] { ShowSpellingLanguages(); });
}

}  // namespace

// The translator must be installed before retranslate(), because each caption is looked up through
// the installed translators. A throwing LangSwitchStart does not stop the switch.
void SwitchInterfaceLanguage(int code) {
  TForm1* main = Form1();
  try {
    LangSwitchStart();
  } catch (...) {
  }
  loadTranslator(InterfaceLanguageOf(code));
  if (main) retranslate(main);
  LangSwitched(code);
}

// Refills the thesaurus combo and the model's entry lists, then picks a default. The default comes
// from the previous choice and from whether a legacy thesaurus file is set.
void FillThesaurusList() {
  auto* list = control<QComboBox>("ThesaurusList");
  if (!list) return;
  // An index of 0 or less does not count as a user choice, so the model's stored name is used
  // instead.
  const QString previous =
      list->currentIndex() > 0 ? list->currentText() : currentModel().ThesaurusList;
  const QStringList entries = ThesaurusEntries();
  TCategorizationModel& model = currentModel();
  // Both thesaurus entry lists of the model get the same entries.
  model.entries.ThesaurusList = entries;
  model.entries.ThesaurusList2 = entries;
  {
    // Signals are blocked so that clearing and refilling do not write transient texts into the
    // model.
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(entries);
  }
  const int chosen = DefaultThesaurusIndex(entries, previous, !LegacyThesaurusFile().isEmpty());
  // The change handlers (the secondary list among them) follow the choice.
  list->setCurrentIndex(-1);
  // After the blocked refill the combo sits at index 0, so without the -1 step a chosen index of 0
  // would emit no change signal.
  list->setCurrentIndex(chosen);
  // If the chosen index is -1, the model's thesaurus name becomes empty.
  model.ThesaurusList = list->currentText();
}

// Refills the lemmatization combo. The selection KeptSelection returns is applied with signals
// blocked, and the chosen name is stored back in the text settings, or an empty name when none is
// kept.
void FillLemmatizationList() {
  auto* list = control<QComboBox>("LemmatizationList");
  if (!list) return;
  TextProcessingSettings& t = textSettings();
  const QStringList names = LemmatizationNames();
  const int kept = KeptSelection(names, t.LemmatizationList);
  {
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(names);
    list->setCurrentIndex(kept);
  }
  t.LemmatizationList = kept >= 0 ? names[kept] : QString();
  if (auto* active = control<QAbstractButton>("LemmatizationActive")) {
    // With no lemmatizers, the option is switched off both in the settings and on the checkbox,
    // without firing its handler, and the checkbox is disabled.
    if (names.isEmpty()) {
      t.LemmatizationActive = false;
      const QSignalBlocker block(active);
      active->setChecked(false);
    }
    active->setEnabled(!names.isEmpty());
  }
}

void UpdateLangList() {
  if (auto* list = control<QPlainTextEdit>("LangList"))
    list->setPlainText(AvailableLanguagesText());
}

// Adds the resource controls, installs the menu and switch hooks, and chains the Language tab
// refills. It does nothing when main is null.
void InstallInterfaceLanguage(TForm1* main) {
  if (!main) return;
  addResourceControls(main);
  MainWindowHooks& h = mainWindowHooks();
  h.FillLanguageMenu = [] {
    TForm1* w = Form1();
    // A menu that already has entries is left as it is, so calling the hook again adds no
    // duplicates.
    if (!w || !w->LanguageMnu || !w->LanguageMnu->isEmpty()) return;
    // The action group makes the language entries mutually exclusive.
    auto* group = new QActionGroup(w->LanguageMnu);
    for (const InterfaceLanguageEntry& entry : InterfaceLanguages()) {
      QAction* a = w->LanguageMnu->addAction(entry.name);
      a->setObjectName(QStringLiteral("Language_") + QString::number(entry.code));
      a->setCheckable(true);
      // The code stored as data is what LangSwitched later matches, and it is also why
      // retranslate() skips these actions.
      a->setData(entry.code);
      group->addAction(a);
      // The stored language is normalised through InterfaceLanguageOf before it is compared with
      // each entry's code.
      a->setChecked(InterfaceLanguageOf(mainState().InterfaceLanguage).code == entry.code);
      const int code = entry.code;
      QObject::connect(a, &QAction::triggered, w, [code] { SwitchInterfaceLanguage(code); });
    }
  };
  h.ApplyInterfaceLanguage = [](int code) { SwitchInterfaceLanguage(code); };
  // The window asked for its menu before this unit was installed.
  h.FillLanguageMenu();
  // The Language tab's lists at the first activation.
  std::function<void()> previous = h.LoadPreprocessinglist;
  // The earlier handler runs first, then the lemmatizer and thesaurus lists, the available
  // languages and the spelling languages, in that order.
  h.LoadPreprocessinglist = [previous] {
    if (previous) previous();
    FillLemmatizationList();
    FillThesaurusList();
    UpdateLangList();
    ShowSpellingLanguages();
  };
}

}  // namespace vx
