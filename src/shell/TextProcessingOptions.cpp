/*
 * Turns each change of a Text Processing option, reported by control name, into state marks that
 * make later work redo itself; nothing is recomputed here. TextOptionChanged looks the name up in
 * a table built on the first call and runs its handler. Most handlers end in SimplyReActivate,
 * either directly or through ChangeDic and CheckSettings. Afterwards it marks the model, and for
 * options the project file also keeps the project, as modified, unless a model is loading or the
 * program is starting up. Other windows take part only through the optional hooks of
 * textOptionHooks(), so each call tolerates an empty hook.
 */
#include "shell/TextProcessingOptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "data/CaseCountStatus.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/Preprocess.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/StringRoutines.h"
#include "services/Translate.h"
#include "shell/MainHelpers.h"
#include "shell/MainPages.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"

namespace vx {
namespace {

constexpr Translator trTextProcessingOptions{"TextProcessingOptions"};

// Calls a hook only if it holds a target, so an unset std::function is skipped instead of throwing
// bad_function_call.
template <class F, class... A>
void call(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

// Recount is enabled first. An installed notifyDictionaryChanged hook replaces the model's own
// notification rather than adding to it.
void notifyDictionaryChanged() {
  const TextOptionHooks& hooks = textOptionHooks();
  call(hooks.enableRecount);
  if (hooks.notifyDictionaryChanged)
    hooks.notifyDictionaryChanged();
  else
    currentModel().NotifyDictionaryChanged();
}

// A handler elsewhere in the program that ends with SimplyReActivate; without it the
// change is marked all the same.
void viaHook(const std::function<void()>& hook) {
  if (hook)
    hook();
  else
    SimplyReActivate();
}

}  // namespace

// One hook set for the whole run, empty until other windows fill it.
TextOptionHooks& textOptionHooks() {
  static TextOptionHooks hooks;
  return hooks;
}

void SimplyReActivate() {
  ProgramState& ps = programState();
  // Returns before touching anything while a model loads, so values read from the model file are
  // not marked as changes.
  if (ps.LoadingModel) return;
  const TextProcessingSettings& s = textSettings();
  const TextOptionHooks& hooks = textOptionHooks();
  ActivePreprocessing().IsActive = s.PreprocessingActive;
  call(hooks.showModelFile, QFileInfo(ps.CurrentModelFile).fileName(), ps.CurrentModelFile);
  call(hooks.refreshEnabledStates);
  notifyDictionaryChanged();
  call(hooks.adjustKwicMemo);
  // These clears drop the crosstab counts, the items set aside and the work-table signature, so
  // the next use rebuilds them from the new options.
  ps.CrosstabNeedsRecount = true;
  ps.TemporarilyRemovedItems.clear();
  call(hooks.adjustMinFreq);
  call(hooks.refreshStatusText);
  ps.LastWorkTableSignature.clear();
}

void InstallTextOptionHandlers() {
  ProgramSettingsHooks& hooks = programSettingsHooks();
  hooks.CheckStemmingConflicts = [] { CheckStemmingConflicts(); };
  hooks.SimplyReActivate = [] { SimplyReActivate(); };
}

void ResetTextProcessingSettings() {
  TextProcessingSettings& t = textSettings();
  // Only these flags are cleared; settings outside this list keep their values.
  for (bool* flag :
       {&t.SampleOnly, &t.InBraces, &t.InBracket, &t.isConvertEmojis, &t.IgnoreBracket,
        &t.ProcessNumeric, &t.PreprocessingActive, &t.StemmingActive, &t.LemmatizationActive,
        &t.CaseSensitive, &t.RemoveDuplicates, &t.isRemoveURL, &t.isStripping, &t.ForceExclude,
        &t.ForceExclude2, &t.CategorizationActive, &t.SubstitutionActive})
    *flag = false;
  TCategorizationModel& model = currentModel();
  model.clearLists();
  model.setModified(false);
  ProgramState& ps = programState();
  ps.CurrentModelFile.clear();
  ps.ModelChanged = false;
  // Runs last, so ChangeDic and CheckSettings see the cleared flags and the empty model file name.
  ResetTemporaryFile();
}

void ChangeDic() {
  ProgramState& ps = programState();
  // Emptying the signature makes the documents be prepared again on the next run.
  ps.LastWorkTableSignature.clear();
  call(textOptionHooks().refreshEnabledStates);
  ps.WordVectorsOutOfDate = true;
  CheckSettings();
}

void ResetTemporaryFile() {
  ChangeDic();
  const TextProcessingSettings& s = textSettings();
  // When no routine file is found, the hint is cleared rather than left over from the previous
  // routine.
  const QString file = LocateRoutineFile(s.PreprocessingList);
  call(textOptionHooks().setPreprocessingHint,
       file.isEmpty() ? QString() : ReadRoutineDescription(file));
  programState().PhrasesUpToDate = false;
  programState().WordVectorsOutOfDate = true;
}

void CaseSensitiveClick() {
  // The global case mode is the inverse of the tick: ticking Case sensitive turns case-insensitive
  // matching off.
  CaseInsensitiveMode() = !textSettings().CaseSensitive;
  programState().ModelChanged = true;
  SimplyReActivate();
}

void InBracketClick() {
  TextProcessingSettings& s = textSettings();
  // InBracket and IgnoreBracket exclude each other, and the one just ticked wins. This handler
  // also serves isConvertEmojis; there, IgnoreBracket is cleared only when InBracket is already
  // set.
  if (s.InBracket && s.IgnoreBracket) s.IgnoreBracket = false;
  SimplyReActivate();
  call(textOptionHooks().adjustKwicMemo);
  programState().ModelChanged = true;
}

void IgnoreBracketClick() {
  TextProcessingSettings& s = textSettings();
  if (s.InBracket && s.IgnoreBracket) s.InBracket = false;
  SimplyReActivate();
  call(textOptionHooks().adjustKwicMemo);
  programState().ModelChanged = true;
}

void CanSelectClick() {
  call(textOptionHooks().showTreeCheckBoxes, textSettings().CanSelect);
  SimplyReActivate();
}

void isTextFilterClick() {
  TextProcessingSettings& s = textSettings();
  const TextOptionHooks& hooks = textOptionHooks();
  if (hooks.textFilterDescription) s.TextFilterLbl = hooks.textFilterDescription();
  SimplyReActivate();
  programState().LastWorkTableSignature.clear();
  // Ticking the filter opens the filter dialog at once; unticking only marks the change.
  if (s.isTextFilter) FilterTextClick();
}

void FilterTextClick() {
  const TextOptionHooks& hooks = textOptionHooks();
  call(hooks.showTextFilterDialog);
  if (hooks.textFilterDescription) textSettings().TextFilterLbl = hooks.textFilterDescription();
  SimplyReActivate();
  programState().LastWorkTableSignature.clear();
}

void WeightVarListChange() {
  // During a model load these two handlers skip the notification and never reactivate.
  if (!programState().LoadingModel) notifyDictionaryChanged();
}

void OldIncludeMissingClick() {
  if (!programState().LoadingModel) notifyDictionaryChanged();
}

void SpellerOptionClick() { programState().ModelChanged = true; }

void ForceIncludeClick() {
  TextProcessingSettings& s = textSettings();
  // With categorization inactive, ForceInclude is set to 2 and nothing is reactivated.
  if (s.CategorizationActive)
    SimplyReActivate();
  else
    s.ForceInclude = 2;
}

void TextOptionChanged(const QString& control) {
  using Handler = void (*)();
  // Built once, on the first call. Names match exactly and are case-sensitive.
  static const QHash<QString, Handler> handlers = [] {
    QHash<QString, Handler> h;
    // Options that change what the documents contain reset the temporary file, which also runs
    // ChangeDic.
    for (const char* name :
         {"PreprocessingActive", "PreprocessingList", "RemoveDuplicates", "isDuplicateDocuments",
          "isDuplicateParagraphs", "isStripping", "StripToParagraph", "SampleOnly", "SkipPCT"})
      h.insert(QLatin1String(name), &ResetTemporaryFile);
    for (const char* name :
         {"StemmingLanguage", "ValidChar2", "ValidChar3", "ProcessNumeric", "StripNbWords"})
      h.insert(QLatin1String(name), &ChangeDic);
    // Stemming goes straight to CheckSettings, without emptying the work-table signature.
    h.insert(QStringLiteral("StemmingActive"), [] { CheckSettings(); });
    for (const char* name : {"InBraces",
                             "isRemoveURL",
                             "isRemoveSpeechTurn",
                             "SkipSize",
                             "SubstitutionActive",
                             "ExclusionActive",
                             "Overlap",
                             "isShowWarnings",
                             "CatOnly",
                             "Collapse",
                             "MaxItems",
                             "NMaxItem",
                             "PredictingVar",
                             "MinStatF",
                             "MinStatR",
                             "MinStat",
                             "ForceExclude",
                             "MinStatF2",
                             "MinStatR2",
                             "MinStat2",
                             "ForceExclude2",
                             "MaxPct",
                             "ExcludeCName",
                             "LeaveZero",
                             "isAutospellcheck",
                             "IsAddToSubstitution",
                             "IsKeepAutospellCheck"})
      h.insert(QLatin1String(name), &SimplyReActivate);
    h.insert(QStringLiteral("CaseSensitive"), &CaseSensitiveClick);
    h.insert(QStringLiteral("InBracket"), &InBracketClick);
    h.insert(QStringLiteral("isConvertEmojis"), &InBracketClick);
    h.insert(QStringLiteral("IgnoreBracket"), &IgnoreBracketClick);
    h.insert(QStringLiteral("isTextFilter"), &isTextFilterClick);
    h.insert(QStringLiteral("TextFilterLbl"), &FilterTextClick);
    h.insert(QStringLiteral("WeightVarList"), &WeightVarListChange);
    h.insert(QStringLiteral("NewIncludeMissing"), &OldIncludeMissingClick);
    h.insert(QStringLiteral("CanSelect"), &CanSelectClick);
    h.insert(QStringLiteral("ForceInclude"), &ForceIncludeClick);
    for (const char* name : {"ConfirmAdd", "IgnoreNumbers", "IgnoreUppercase"})
      h.insert(QLatin1String(name), &SpellerOptionClick);
    // These four rely on handlers elsewhere; with none installed, SimplyReActivate still marks the
    // change.
    h.insert(QStringLiteral("LemmatizationActive"),
             [] { viaHook(textOptionHooks().lemmatizationActiveClick); });
    h.insert(QStringLiteral("LemmatizationList"),
             [] { viaHook(textOptionHooks().lemmatizationListChange); });
    h.insert(QStringLiteral("CategorizationActive"),
             [] { viaHook(textOptionHooks().categorizationActiveClick); });
    h.insert(QStringLiteral("MaxItemCriteria"),
             [] { viaHook(textOptionHooks().maxItemCriteriaChange); });
    // Handlers elsewhere that do not mark the results by themselves.
    h.insert(QStringLiteral("AsShown"), [] { call(textOptionHooks().asShownChange); });
    h.insert(QStringLiteral("IncludeLevel"), [] { call(textOptionHooks().includeLevelChange); });
    h.insert(QStringLiteral("DictionaryList"),
             [] { call(textOptionHooks().dictionaryListClickCheck); });
    h.insert(QStringLiteral("DragDrop"), [] { call(textOptionHooks().dragDropClick); });
    h.insert(QStringLiteral("ViewDef"), [] { call(textOptionHooks().viewDefinitionClick); });
    return h;
  }();
  const auto it = handlers.find(control);
  // An unknown name returns before any mark is set.
  if (it == handlers.end()) return;
  // The options belong to the categorization process: a change is a change of the model,
  // so that closing asks to save it instead of dropping it (the model file would bring the
  // old value back at the next start). A model being loaded changes nothing of its own.
  static const QSet<QString> notOfTheModel = {"isTextFilter",   "TextFilterLbl",
                                              "WeightVarList",  "NewIncludeMissing",
                                              "DictionaryList", "ViewDef"};
  // The project's options file keeps these too and is read after the model at the next
  // opening: unless the project is saved as well, its old value would win.
  static const QSet<QString> ofTheProject = {
      "InBraces",      "InBracket",          "isConvertEmojis", "RemoveDuplicates",
      "isRemoveURL",   "isRemoveSpeechTurn", "IgnoreBracket",   "SkipSize",
      "SampleOnly",    "NewIncludeMissing",  "MinStat",         "MinStatF",
      "MinStatR",      "ForceInclude",       "MinStat2",        "MinStatF2",
      "MinStatR2",     "ForceExclude",       "ExcludeCName",    "MaxPct",
      "ForceExclude2", "MaxItems",           "NMaxItem",        "MaxItemCriteria",
      "Overlap"};
  const ProgramState& ps = programState();
  // Read before the handler runs, so a handler that changes LoadingModel or StartingUp does not
  // change how this change is marked.
  const bool byUser = !ps.LoadingModel && !ps.StartingUp;
  // For example, StemmingActive changed by the user sets ModelChanged, while ViewDef never does.
  // NewIncludeMissing marks only the project.
  const bool marks = byUser && !notOfTheModel.contains(control);
  (*it)();
  if (marks) programState().ModelChanged = true;
  // The project mark also needs an open project; with none, only the model mark can be set.
  if (byUser && ofTheProject.contains(control) && ProjectIsOpen())
    programState().ProjectModified = true;
}

void ValidCharKeyPress(QChar& key, const QString& otherField) {
  // Blanks, parentheses and ASCII letters are swallowed by turning the key into character 0; other
  // characters, digits included, pass.
  const char16_t c = key.unicode();
  if (c == u' ' || c == u'(' || c == u')' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
    key = QChar(0);
  // Only a key that survived is checked against the other field, and a duplicate only draws a
  // warning.
  if (key.unicode() != 0 && otherField.contains(key))
    ShowMessageText(trTextProcessingOptions("Character already in the other list of characters!"));
  // Runs for every key, whether swallowed or not.
  notifyDictionaryChanged();
}

bool LeaveZeroEnabled() { return !textSettings().ForceExclude; }
bool StripToParagraphEnabled() { return textSettings().isStripping; }

QStringList MaxItemCriteriaEntries(bool withIndependentVariables) {
  QStringList entries{trTextProcessingOptions("Frequency"),
                      trTextProcessingOptions("Case occurrence"),
                      trTextProcessingOptions("TF*IDF")};
  if (withIndependentVariables) {
    for (const char* statistic :
         {"Chi-square", "Likelihood ratio", "F test", "Tau-a", "Tau-b", "Tau-c", "Somers' D",
          "Somers' Dxy", "Somers' Dyx", "Gamma", "Spearman's Rho", "Pearson's R"})
      entries << trTextProcessingOptions(statistic);
  }
  return entries;
}

void AdjustSelectionVar(QStringList& entries) {
  const bool chosen = !programState().ChosenIndependentVariables.isEmpty();
  // With a variable chosen, a three-entry list grows to the fifteen-entry one, and a list of any
  // other size is left as it is. With none chosen, every entry after TF*IDF is dropped.
  if (chosen && entries.size() == 3) {
    entries = MaxItemCriteriaEntries(true);
  } else if (!chosen) {
    while (entries.size() > 3) entries.removeLast();
  }
  currentModel().entries.MaxItemCriteriaCount = static_cast<int>(entries.size());
  TextProcessingSettings& s = textSettings();
  // A selection past the end falls back to Frequency: Gamma at index 12 becomes index 0 once the
  // list is cut to three.
  if (s.MaxItemCriteria >= entries.size()) s.MaxItemCriteria = 0;
}

QStringList FilterCodeEntries() {
  // The first entry is empty, so each list can show that no code is chosen.
  QStringList entries{QString()};
  const FastStringList& included = runState().IncludedItems;
  for (int i = 0; i < included.Count(); ++i) entries << included.Strings(i);
  return entries;
}

void CaseFilterDialogClosed(int activePage) {
  ProgramState& p = programState();
  p.ProjectModified = true;
  // The model is rebuilt here only when the results are out of date and neither the Data nor the
  // Dictionaries page is shown.
  if (p.ResultsOutOfDate && activePage != PageData && activePage != PageDictionaries)
    BuildActiveCategorizationModel();
  notifyDictionaryChanged();
  ShowCaseCount();
  // Filtering changes which cases are read, so the work table, phrases and word vectors are all
  // marked for rebuilding.
  p.LastWorkTableSignature.clear();
  p.PhrasesUpToDate = false;
  p.WordVectorsOutOfDate = true;
}

QStringList SplitDelimitedNames(const QString& text) {
  QStringList names;
  QString current;
  bool quoted = false;
  // Splits on commas outside double quotes, drops the quotes and trims each piece. For example, a,
  // "b, c", "d""e" gives the three names 'a', 'b, c' and 'd"e'.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'"') {
      // A doubled quote inside quotes stands for one.
      if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
        current += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == u',' && !quoted) {
      names << current.trimmed();
      current.clear();
    } else {
      current += c;
    }
  }
  // The last piece has no comma after it. Empty pieces, such as those from a,,b or a trailing
  // comma, are removed.
  names << current.trimmed();
  names.removeAll(QString());
  return names;
}

bool RestoreVariableChoice() {
  const QStringList text = SplitDelimitedNames(
      ReadProjectString(QStringLiteral("VARIABLES"), QStringLiteral("DEPENDENT")));
  const QStringList independent = SplitDelimitedNames(
      ReadProjectString(QStringLiteral("VARIABLES"), QStringLiteral("INDEPENDENT")));
  TDM& dm = DM();
  // Keeps, in stored order, each name whose field exists after OriginalToFieldName, and keeps each
  // name only once.
  auto existing = [&dm](const QStringList& names) {
    QStringList kept;
    for (const QString& name : names)
      if (dm.FieldExists(dm.OriginalToFieldName(name)) && !kept.contains(name)) kept << name;
    return kept;
  };
  const QStringList chosen = existing(text);
  // Returns before touching the program state, so the current choice stays; an empty independent
  // list is accepted.
  if (chosen.isEmpty()) return false;
  ProgramState& p = programState();
  p.ChosenTextVariables = chosen;
  p.ChosenIndependentVariables = existing(independent);
  SimplyReActivate();
  return true;
}

int ForceEnglishStemmer(const QStringList& languages) {
  TextProcessingSettings& s = textSettings();
  int chosen = -1;
  for (int i = 0; i < languages.size(); ++i) {
    // The match is case-sensitive, and the first entry holding Porter wins.
    if (languages[i].contains(QStringLiteral("Porter"), Qt::CaseSensitive)) {
      chosen = i;
      break;
    }
  }
  // Without such an entry, index 8 is taken only when the list has more than eight entries. With
  // eight or fewer, stemming is switched off and -1 is returned.
  if (chosen < 0 && languages.size() > 8) chosen = 8;
  if (chosen < 0) {
    s.StemmingActive = false;
    return -1;
  }
  // The stored language is the entry's full text, not its index.
  s.StemmingLanguage = languages[chosen];
  return chosen;
}

}  // namespace vx
