/*
 * Keeps the table of application forms in creation order, the factories that build forms by class
 * name, and the forms built so far under their variable names. Callers register factories first;
 * CreateRegisteredForms then walks the table, builds each registered form with the main window as
 * argument and records it with KeepForm. FormVariable and CreatedFormVariables look those records
 * up, and DestroyForms deletes the owned ones in reverse. Both registries are function-local
 * statics, built on first use and shared by every caller.
 */
#include "shell/FormRegistry.h"

#include <QHash>
#include <QStringList>
#include <map>

#include "shell/MainLifecycle.h"

namespace vx {
namespace {

// A factory together with whether the forms it makes are deleted by DestroyForms.
struct Factory {
  FormFactory make;
  bool owned = true;
};

// Keyed by class name; registering a name again replaces its factory and ownership flag.
std::map<QString, Factory>& factories() {
  static std::map<QString, Factory> map;
  return map;
}

struct KeptForm {
  QString variable;
  // A guarded pointer, so a form deleted elsewhere reads as null instead of dangling.
  QPointer<QWidget> form;
  bool owned = true;
};

std::vector<KeptForm>& keptForms() {
  static std::vector<KeptForm> forms;
  return forms;
}

}  // namespace

// Order numbers run from 1 in table order; CreateRegisteredForms builds forms in exactly this
// sequence.
const std::vector<FormEntry>& FormCreationOrder() {
  static const std::vector<FormEntry> order = {
      {1, "TDM", "DM", ""},
      {2, "TForm1", "Form1", "Verbolex 2024"},
      {3, "TForm2", "Form2", "Form2"},
      {4, "TAskTopicDlg", "AskTopicDlg", ""},
      {5, "TIntro", "Intro", "Verbolex"},
      {6, "TAIDocTransformDlg", "AIDocTransformDlg", "Text Transformation"},
      {7, "TTextEditorDlg", "TextEditorDlg", "Text Editor Tutorial"},
      {8, "TAIQuestionsDlg", "AIQuestionsDlg", "AI Custom Questions"},
      {9, "TAITimeOut", "AITimeOut", "Timeout value"},
      {10, "TFrmImportPST", "FrmImportPST", "Import from Outlook"},
      {11, "TTextFilterDlg", "TextFilterDlg", "Text Filter"},
      {12, "TGridIO", "GridIO", "GridIO"},
      {13, "TMatchWords", "MatchWords", ""},
      {14, "TWordFreqDlg", "WordFreqDlg", "Word frequency analysis"},
      {15, "TGetScriptOptionsDlg", "GetScriptOptionsDlg", "Options"},
      {16, "TScriptOptionsDlg", "ScriptOptionsDlg",
       "Script Options (with punctuations & paragraphs)"},
      {17, "TUserLogDlg", "UserLogDlg", "Name and password"},
      {18, "TProjectProp", "ProjectProp", "Project properties"},
      {19, "TNewUserDlg", "NewUserDlg", "Name and password"},
      {20, "TProgramSettingsDlg", "ProgramSettingsDlg", "Program Settings"},
      {21, "TPhraseDlg", "PhraseDlg", "PhraseDlg"},
      {22, "TClusterPaletteDlg", "ClusterPaletteDlg", ""},
      {23, "TChooseVarDlg", "ChooseVarDlg", "Choose Variables"},
      {24, "TMonitorDlg", "MonitorDlg", "Monitoring Settings"},
      {25, "TDataDlg", "DataDlg", "DataDlg"},
      {26, "TImportOptionsDlg", "ImportOptionsDlg", "Importation Options"},
      {27, "TProgress2", "Progress2", "Execute"},
      {28, "TCrosstabDlg", "CrosstabDlg", "Crosstabulation"},
      {29, "TChartPanel", "ChartPanel", "ChartPanel"},
      {30, "TConfigurationWizardDlg", "ConfigurationWizardDlg", "Project configuration"},
      {31, "TProgressDlg", "ProgressDlg", "ProgressDlg"},
      {32, "TExtractionSettings", "ExtractionSettings", "Extraction Settings"},
      {33, "TAddSubstitutionDlg", "AddSubstitutionDlg", "Substitution"},
      {34, "TRunEFADlg", "RunEFADlg", "Topic Modeling"},
      {35, "TTagOptionsDlg", "TagOptionsDlg", "Tag Cloud Options"},
      {36, "TBarChartDlg", "BarChartDlg", ""},
      {37, "TGISMappingDlg", "GISMappingDlg", "Mapping"},
      {38, "TGISSelectVarDlg", "GISSelectVarDlg", "Geographic information"},
      {39, "TGISGeocodingDlg", "GISGeocodingDlg", "Geocoding"},
      {40, "TDateTransformDlg", "DateTransformDlg", ""},
      {41, "TColorPaletteDlg", "ColorPaletteDlg", ""},
      {42, "TMyQuery", "MyQuery", "MyQuery"},
      {43, "TKwicDlg", "KwicDlg", "Keyword-in-Context"},
      {44, "TNewWord", "NewWord", "Add new words"},
      {45, "TChangeToDlg", "ChangeToDlg", "Add Words / Categories"},
      {46, "TSaveInfoDlg", "SaveInfoDlg", "Export to data file"},
      {47, "TSelectCloseDlg", "SelectCloseDlg", "Item Selection"},
      {48, "TDendrogram", "Dendrogram", "Cooccurrences"},
      {49, "TDefWindow", "DefWindow", "Definitions"},
      {50, "TKWICwindow", "KWICwindow", "Window definition"},
      {51, "TDictInfo", "DictInfo", "Information"},
      {52, "TSelectCategoryDlg", "SelectCategoryDlg", "Select category"},
      {53, "TReplaceWithDlg", "ReplaceWithDlg", "Replace Word"},
      {54, "TKeywordRetrieveDlg", "KeywordRetrieveDlg", "Keyword Retrieval"},
      {55, "TFindDialog", "FindDialog", "Find"},
      {56, "TPhraseComparisonDlg", "PhraseComparisonDlg", "Phrase Comparison"},
      {57, "TEditDescDlg", "EditDescDlg", ""},
      {58, "TCaseDescDlg", "CaseDescDlg", "Case description"},
      {59, "TSimpleQuery", "SimpleQuery", "Filter Cases"},
      {60, "TChooseIndepDlg", "ChooseIndepDlg", "Independent variables"},
      {61, "TUnknownDlg", "UnknownDlg", "Unknown Words"},
      {62, "TUndoDlg", "UndoDlg", "List of Dictionary Changes"},
      {63, "TClusterPhraseDlg", "ClusterPhraseDlg", "Options"},
      {64, "TDropDlg", "DropDlg", "DropDlg"},
      {65, "TTopicModelingDlg", "TopicModelingDlg", "Topic Modeling"},
      {66, "TTopicOptionsDlg", "TopicOptionsDlg", "Topic Modeling Options"},
      {67, "TCustomPaletteDlg", "CustomPaletteDlg", "Custom Palette"},
      {68, "TCircularDendrogram", "CircularDendrogram", ""},
      {69, "TTopicMDS", "TopicMDS", "TopicMDS"},
      {70, "TOpChartDlg", "OpChartDlg", "Chart Options"},
      {71, "TAPIKeySettings", "APIKeySettings", "AI Engine Settings"},
      {72, "TAIPromptDlg", "AIPromptDlg", "AI Query"},
      {73, "TAIProjectSettingsDlg", "AIProjectSettingsDlg", "Project AI Settings"},
  };
  return order;
}

void RegisterFormFactory(const QString& className, FormFactory factory, bool owned) {
  factories()[className] = Factory{std::move(factory), owned};
}

bool HasFormFactory(const QString& className) { return factories().count(className) > 0; }

void ClearFormFactories() { factories().clear(); }

// Appends without checking for duplicates; FormVariable then finds the first form kept under a
// name.
void KeepForm(const QString& variable, QWidget* form, bool owned) {
  keptForms().push_back({variable, form, owned});
}

void CreateRegisteredForms(QWidget* mainWindow,
                           const std::function<void(const FormEntry&, QWidget*)>& created) {
  for (const FormEntry& entry : FormCreationOrder()) {
    if (entry.order <= 2) continue;  // the data module and the main window come first
    auto it = factories().find(QString::fromLatin1(entry.className));
    // Classes without a factory are skipped, as are factories returning null; neither is kept.
    if (it == factories().end()) continue;
    // The trace receives the entry's order number before its factory runs.
    StartupTrace(QString::number(entry.order));
    QWidget* form = it->second.make(mainWindow);
    if (!form) continue;
    // An unnamed form is named after its variable, which also becomes its section name for the
    // stored form controls.
    if (form->objectName().isEmpty()) form->setObjectName(QString::fromLatin1(entry.variable));
    KeepForm(QString::fromLatin1(entry.variable), form, it->second.owned);
    // The optional callback sees each form right after it is kept.
    if (created) created(entry, form);
  }
}

QWidget* FormVariable(const QString& variable) {
  for (const KeptForm& kept : keptForms())
    if (kept.variable == variable) return kept.form;
  return nullptr;
}

QStringList CreatedFormVariables() {
  QStringList names;
  // Names come in keeping order, including those whose form has since been deleted.
  for (const KeptForm& kept : keptForms()) names << kept.variable;
  return names;
}

// Forms go in reverse order of keeping, each record popped before its form is deleted. Only owned
// forms are deleted; a form already gone is a null pointer, which delete ignores.
void DestroyForms() {
  std::vector<KeptForm>& forms = keptForms();
  while (!forms.empty()) {
    const KeptForm kept = forms.back();
    forms.pop_back();
    if (kept.owned) delete kept.form.data();
  }
}

}  // namespace vx
