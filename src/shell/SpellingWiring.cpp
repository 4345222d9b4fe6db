/*
 * Ties the choice of spelling dictionaries to the main window. A flat button on the page options
 * shows the checked dictionaries, and clicking it opens the choice dialog, which on acceptance
 * stores the list in textSettings and rebuilds the spell checker. The language resource tool in
 * the program folder may add or remove dictionaries; the list is then re-read from disk and the
 * checked list trimmed to what remains. Replacement prompts take their suggestions from the ready
 * speller and may add a substitution. The widgets appear only if WireSpelling runs after the main
 * window exists.
 */
#include "shell/SpellingWiring.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "dictionaries/SpellerSetup.h"
#include "dictionaries/SpellingDialogsFrm.h"
#include "dictionaries/SubstitutionEdits.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "platform/IniFile.h"
#include "run/AutoCorrect.h"
#include "run/RunState.h"
#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Translate.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/InterfaceLanguageFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

constexpr Translator trSpellingWiring{"Spelling"};

// Null before WireSpelling has added the button or when there is no main window, and then
// ShowSpellingLanguages does nothing.
QPushButton* languageLabel() {
  TForm1* main = Form1();
  return main ? main->findChild<QPushButton*>(QStringLiteral("LangLbl")) : nullptr;
}

// The address of the dictionary download page; the link stays hidden while it is empty.
QString downloadAddress() {
  // Read from the program ini file each time the dialog opens, trimmed, and empty when the key is
  // missing.
  const TIniFile ini(programFolders().ProgramIniFile);
  return ini.ReadString(QStringLiteral("Web"), QStringLiteral("Dictionary downloads"), QString())
      .trimmed();
}

void dictionaryChoiceChanged() {
  spellerState().needsRebuild = true;
  ShowSpellingLanguages();
}

}  // namespace

// Checked dictionaries found on disk come first, in disk order, followed by checked names that are
// missing. With disk [en, de, fr] and checked [fr, en, xx] the text is " en,  fr,  xx": each name
// is preceded by a space and the final ", " is chopped. When nothing is checked the text is empty.
QString SpellingLanguagesText() {
  QString text;
  const QStringList& checked = textSettings().DictionaryList;
  for (const QString& name : mainState().SpellingDictionaries)
    if (checked.contains(name)) text += u' ' + name + QStringLiteral(", ");
  // Names checked in the settings but not found on disk are shown too.
  for (const QString& name : checked)
    if (!mainState().SpellingDictionaries.contains(name))
      text += u' ' + name + QStringLiteral(", ");
  text.chop(2);
  return text;
}

void ShowSpellingLanguages() {
  if (QPushButton* label = languageLabel()) label->setText(SpellingLanguagesText());
}

std::optional<QString> AskReplacementForWord(const QString& word, const QString& proposed) {
  TReplaceWithDlg dialog(Form1());
  dialog.FromStr->setText(word);
  try {
    // A failure to get suggestions is reported, but the dialog still opens with an empty list.
    dialog.Suggested->addItems(ReadySpeller().Suggestions(word));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (!proposed.isEmpty()) dialog.ToStr->setText(proposed);
  dialog.Refreshbuttons();
  // A cancelled dialog and a blank replacement both give nullopt.
  if (dialogRunner()(dialog) != QDialog::Accepted) return std::nullopt;
  const QString to = dialog.ToStr->text().trimmed();
  if (to.isEmpty()) return std::nullopt;
  return to;
}

bool AskSubstitutionForWord(const QString& word, const QString& proposed) {
  const std::optional<QString> to = AskReplacementForWord(word, proposed);
  // False when no replacement was given or when the substitution editor refused it.
  return to && substitutionEditor().AddGridSubstitution(word, *to, 0, true, false);
}

void AddRemoveLanguages() {
  // The flag is set from the Disable Internet access box in Program Settings.
  if (windowSettings().program.InternetDisabled) {
    ShowMessageText(trSpellingWiring("Internet connection forbidden!"));
    return;
  }
  // A copy is taken before the tool runs, because the checked list is rebuilt from it afterwards.
  const QStringList checked = textSettings().DictionaryList;
  const QDir folder(programFolders().ProgramFolder);
  QString program;
  for (const QString& name : folder.entryList(QDir::Files))
    if (name.compare(QStringLiteral("VXTools.exe"), Qt::CaseInsensitive) == 0)
      program = folder.filePath(name);
  if (program.isEmpty())
    ShowMessageText(
        trSpellingWiring("The language resource tool VXTools.exe is not installed in the program "
                         "folder."));
  else
    RunProgram(program, {QStringLiteral("/L9")}, folder.path(), true, false, true);

  // The dictionary list is re-read even when the tool could not be found.
  SetSpellingDictionaryFolders();
  mainState().SpellingDictionaries = ListSpellingDictionaries();
  QStringList kept;
  // Keeps the checked dictionaries that are still on disk, in disk order: checked [de, fr] with fr
  // removed gives [de].
  for (const QString& name : mainState().SpellingDictionaries)
    if (checked.contains(name)) kept << name;
  textSettings().DictionaryList = kept;
  // The Language tab lists what the tool may have added or removed.
  FillThesaurusList();
  UpdateLangList();
  FillLemmatizationList();
  if (TForm1* main = Form1()) main->RefreshOptionControls();
  dictionaryChoiceChanged();
}

void LangLblClick() {
  TChooseDictionaryDlg dialog(Form1());
  // Captures the dialog by reference. It is also called after the tool button, so the list shows
  // what the tool changed.
  auto fill = [&dialog] {
    dialog.setEntries(mainState().SpellingDictionaries, textSettings().DictionaryList);
  };
  fill();
  dialog.setDownloadAddress(downloadAddress());
  QObject::connect(dialog.BitBtn1, &QPushButton::clicked, &dialog, [fill] {
    AddRemoveLanguages();
    fill();
  });
  if (dialogRunner()(dialog) == QDialog::Accepted) {
    textSettings().DictionaryList = dialog.checkedEntries();
    if (TForm1* main = Form1()) main->RefreshOptionControls();
    SpellerState& state = spellerState();
    // The old speller is dropped and a new one built from the new list; a failure in the build is
    // shown and not passed on.
    state.speller.reset();
    state.needsRebuild = true;
    try {
      CreateSpellChecker(state.speller);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    // The hook is optional and is called only when it is set.
    if (clearUnknownWordsHook()) clearUnknownWordsHook()();
  }
  // Runs whether or not the dialog was accepted.
  ShowSpellingLanguages();
  SimplyReActivate();
}

void WireSpelling() {
  // Done first, so the dictionary folders are set even when there is no main window to add widgets
  // to.
  SetSpellingDictionaryFolders();
  runHooks().autoCorrectSpelling = [] { AutoCorrectSpelling(); };
  chooseSpellingDictionaryHook() = [] { LangLblClick(); };
  TForm1* main = Form1();
  if (!main) return;

  if (QWidget* post = main->findChild<QWidget*>(QStringLiteral("NewPageOptions"))) {
    if (auto* layout = qobject_cast<QBoxLayout*>(post->layout())) {
      auto* row = new QHBoxLayout;
      auto* caption = new QLabel(trSpellingWiring("Current language(s):"), post);
      caption->setObjectName(QStringLiteral("CurrLangLbl"));
      auto* label = new QPushButton(post);
      label->setObjectName(QStringLiteral("LangLbl"));
      label->setFlat(true);
      label->setCursor(Qt::PointingHandCursor);
      label->setToolTip(trSpellingWiring("Choose the spelling dictionaries"));
      QObject::connect(label, &QPushButton::clicked, label, [] { LangLblClick(); });
      row->addWidget(caption);
      row->addWidget(label);
      row->addStretch();
      // Inserted before the last item of the layout; std::max keeps the index at 0 when the layout
      // is empty.
      layout->insertLayout(std::max(0, layout->count() - 1), row);
    }
  }
  if (QWidget* language = main->findChild<QWidget*>(QStringLiteral("PageLanguage"))) {
    if (auto* form = qobject_cast<QFormLayout*>(language->layout())) {
      auto* button =
          new QPushButton(trSpellingWiring("Add or Remove Language Resources"), language);
      button->setObjectName(QStringLiteral("BitBtn1"));
      QObject::connect(button, &QPushButton::clicked, button, [] { AddRemoveLanguages(); });
      form->addRow(button);
    }
  }
  // A dictionary checked or unchecked on the Language tab.
  textOptionHooks().dictionaryListClickCheck = [] { dictionaryChoiceChanged(); };
  // Switching tabs refreshes the label text.
  if (main->DictNotebook)
    QObject::connect(main->DictNotebook, &QTabWidget::currentChanged, main->DictNotebook,
                     [] { ShowSpellingLanguages(); });
  ShowSpellingLanguages();
}

}  // namespace vx
