#pragma once
// What a change of a Text Processing option does: it only marks state. The
// results become out of date (the Frequencies page recounts when shown), the
// work-table signature is emptied when the documents must be prepared again,
// and phrases and word vectors are marked for rebuilding. Nothing recounts here.
//
// The main window binds its controls to textSettings() and reports each change
// by the control's name:
//   mainWindowHooks().OptionChanged = vx::TextOptionChanged;
//   // the user ticked "Stemming:" -> settings.StemmingActive = true;
//   TextOptionChanged("StemmingActive");   // conflict check, then SimplyReActivate
//
// While programState().LoadingModel is set (a model is read at start-up) the
// handlers leave the change marks alone.
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// Reactions of windows that are not the options' own; each may stay empty.
struct TextOptionHooks {
  // The Recount buttons of the main and crosstab windows are enabled.
  std::function<void()> enableRecount;
  // CategorizationList shows the model file's name (hint: the full path).
  std::function<void(const QString& fileName, const QString& fullPath)> showModelFile;
  // NotifyDictionaryChanged of the categorization model (the default when empty).
  std::function<void()> notifyDictionaryChanged;
  // The keyword-in-context window re-applies its bracket and brace display.
  std::function<void()> adjustKwicMemo;
  // Postprocessing minimums re-checked; status text of the Text Processing page.
  std::function<void()> adjustMinFreq;
  std::function<void()> refreshStatusText;
  // The hint of the preprocessing list (the routine's "#DESC" lines).
  std::function<void(const QString& hint)> setPreprocessingHint;
  // Controls whose enabled state follows other options (LeaveZero, StripToParagraph).
  std::function<void()> refreshEnabledStates;
  // Text filter dialog (modal) and its one-line description for TextFilterLbl.
  std::function<void()> showTextFilterDialog;
  std::function<QString()> textFilterDescription;
  // Every category tree item gets a check box; the tree shows them when `on`.
  std::function<void(bool on)> showTreeCheckBoxes;
  // Handlers of other windows that end with SimplyReActivate.
  std::function<void()> lemmatizationActiveClick;
  std::function<void()> lemmatizationListChange;
  std::function<void()> categorizationActiveClick;
  std::function<void()> maxItemCriteriaChange;
  std::function<void()> asShownChange;
  std::function<void()> includeLevelChange;
  std::function<void()> dictionaryListClickCheck;
  std::function<void()> dragDropClick;
  std::function<void()> viewDefinitionClick;
};
TextOptionHooks& textOptionHooks();

// The common handler of option changes (steps 1 to 9). Nothing while a model loads.
// CheckSettings (ProcessOptions.h) runs the conflict check and then this; both
// are plugged into programSettingsHooks() by InstallTextOptionHandlers().
void SimplyReActivate();
// The documents must be prepared again: signature emptied, word vectors out of
// date, then CheckSettings.
void ChangeDic();
// ChangeDic, then the preprocessing hint refreshed and phrases out of date.
void ResetTemporaryFile();

// Handlers of single options.
void CaseSensitiveClick();
void InBracketClick();  // also isConvertEmojis
void IgnoreBracketClick();
void CanSelectClick();
void isTextFilterClick();
void FilterTextClick();
void WeightVarListChange();
void OldIncludeMissingClick();
void SpellerOptionClick();  // ConfirmAdd, IgnoreNumbers, IgnoreUppercase
void ForceIncludeClick();

// Plugs the conflict check and SimplyReActivate into the program settings' hooks.
void InstallTextOptionHandlers();

// A new project starts with empty lists and the text options unticked. The model
// keeps no file name, so that a later save cannot overwrite the former project's model.
void ResetTextProcessingSettings();

// Dispatches the change of the named control to its handler (the table of
// the Text Processing options). Unknown names do nothing.
void TextOptionChanged(const QString& control);

// Key filter of "Embedded in words:" (ValidChar2, otherField = ValidChar3) and
// "Anywhere:" (ValidChar3): blanks, brackets and ASCII letters become character
// 0 (nothing is typed); a character the other field holds is warned about and
// still typed. The text change that follows runs ChangeDic.
void ValidCharKeyPress(QChar& key, const QString& otherField);

// Whether "Leave categories equal to zero" and "Up to the end of the
// paragraph" can be used with the current options.
bool LeaveZeroEnabled();
bool StripToParagraphEnabled();

// The postprocessing criteria: "Frequency", "Case occurrence", "TF*IDF", and
// the twelve association statistics while an independent variable is chosen.
QStringList MaxItemCriteriaEntries(bool withIndependentVariables);
// AdjustSelectionVar: the entries for the chosen variables; a chosen statistic
// that no longer exists falls back to "Frequency".
void AdjustSelectionVar(QStringList& entries);

// "Filter Cases...": the entries of the dialog's two code lists (an empty
// entry, then the included items of the last run), and what follows the
// dialog whatever it answered: project modified, the model rebuilt when the
// results are out of date and the Data or Text Processing page is not shown,
// results, work table, phrases and word vectors out of date, the case count.
QStringList FilterCodeEntries();
void CaseFilterDialogClosed(int activePage);

// The variables last chosen for analysis, kept in the project's options file
// ([VARIABLES] "DEPENDENT" and "INDEPENDENT": names separated by commas, a name
// holding a blank or a comma in double quotes), become the chosen text and
// independent variables; names that are no variable of the open data are left
// out. False (nothing changed) when no text variable is stored.
bool RestoreVariableChoice();
QStringList SplitDelimitedNames(const QString& text);

// ForceEnglishStemmer: the first language holding "Porter", else entry 8;
// -1 (and stemming off) for an empty list. Returns the chosen entry.
int ForceEnglishStemmer(const QStringList& languages);

}  // namespace vx
