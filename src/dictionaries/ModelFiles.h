#pragma once
// The model bar of the Text Processing page without its widgets: the list of
// model files of one folder, Open, Save, Save as, New, Delete, Publish, the
// merging of another model, dictionary or codebook into the category tree, and
// the work copy that windows with a model of their own take of the user's one.
//
// Windows and services above this folder plug in through modelFileHooks();
// a hook left empty leaves its step out (a dialog that does not exist yet
// counts as "everything chosen").
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "dictionaries/ChangeJournal.h"

namespace vx {

class TCategorizationModel;
class CategoryTree;
struct CategorizationInfoInput;

// Work files, in the work folder.
inline const QString kMergeWorkFile = QStringLiteral("TEMP.CAT");
inline const QString kWorkCopyFile = QStringLiteral("current.vmodel");
inline const QString kTemporaryModelFile = QStringLiteral("temporary.vmodel");

struct ModelFileState {
  QStringList models;  // file names (with extension) shown in CategorizationList
  int selected = -1;
  QString InitialDictionariesFolder;
  QString LexiconFolder;
  // Folders the file dialogs start in; empty until first used.
  QString saveFolder;
  QString publishFolder;
  QString importFolder;
  QString normsFolder;  // SaveNormsDlg and OpenNormsDlg follow the opened model
  bool DropPanelLoaded = false;
  bool MatchingWordsStale = false;
  bool ReloadCategoryChoice = false;  // TSelectCategoryDlg.ReloadTree
  // The work copy.
  QString SavedModelFile;
  std::vector<JournalEntry> SavedChangeJournal;

  QString selectedText() const { return selected >= 0 ? models.value(selected) : QString(); }
};
ModelFileState& modelFileState();

// The counts the "Keep items in:" dialog shows, and the lists the user keeps.
struct KeepItemsChoice {
  int exclusionCount = 0;
  int itemCount = 0;
  int categoryCount = 0;
  int substitutionCount = 0;
  bool exclusion = false;
  bool categorization = false;
  bool substitution = false;
};

struct ModelFileHooks {
  std::function<void()> listChanged;  // the model bar shows modelFileState() again
  std::function<void()> modelShown;   // a model was loaded or emptied: lists, tree, buttons
  std::function<void()> addToRecent;  // AddModelToRecentList
  std::function<bool()> languageSwitching;
  std::function<bool()> exportAllowed;
  std::function<void()> processDocuments;  // ProcessDocumentsForAnalysis
  std::function<QString()> settingsSignature;
  std::function<QString()> settingsDescription;
  // The last run's case count, processed tokens and included items.
  std::function<void(CategorizationInfoInput& input)> runFigures;
  // "Keep items in:": false on Cancel.
  std::function<bool(KeepItemsChoice& choice)> keepItems;
  // "Select categories": the chosen category paths of the dictionary text;
  // nothing on Cancel.
  std::function<std::optional<QStringList>(const QStringList& dictionaryLines)> selectCategories;
  std::function<void()> hideSuggestions;
  std::function<void()> reloadDropPanel;
  // Table files and SKOS vocabularies into a dictionary text file; the file
  // name, or empty when nothing was made.
  std::function<QString(const QString& file)> importTableFile;
  std::function<QString(const QString& file)> importSkos;
};
ModelFileHooks& modelFileHooks();

// Counts of a tree: items (texts with " (") and categories.
std::pair<int, int> TreeItemCounts(const CategoryTree& tree);

// --- Commands on the main window's model -------------------------------------------------

void FillCategorizationList(const QString& fileName);
// Opens the model chosen in the list (`selected`); fromList: the user chose it there.
void CategorizationListChange();
// Asks for a model file; startFolder overrides the usual start (recent-models menu).
void OpenCategorizationBtnClick(const QString& startFolder = QString());
void OpenModelFile(const QString& file);
void SaveCategorizationDlgClick();
void SaveCategorizationAsBtnClick();
void NewCategorizationBtnClick();
void DeleteCategorizationDlgClick();
// Publish: writes the model archive (".vcat").
void ContentAnalysisModel1Click();
void MergeBtnClick();

// The file filter of the merge dialog: the model and codebook entries, then
// table files and SKOS vocabularies while their importers exist.
QString MergeFileFilter();

// Merges a file into the tree of `model`. With `ask` the user chooses the
// categories. Returns false when nothing could be merged (message shown).
struct MergeReport {
  int items = 0;
  int categories = 0;
  int duplicates = 0;
};
MergeReport MergeDictionaryLines(CategoryTree& tree, const QStringList& lines,
                                 const std::optional<QStringList>& chosenPaths, bool overlap);
void MergeCategorizationFiles(const QString& fileName, bool ask);

// The sibling program's codebook (".QCB", options file ".vpj", or a project
// package) as dictionary text lines.
QStringList ConvertCodebookToDictionary(const QString& fileName, const QString& workFolder);

// Keeps the user's model while another window loads one of its own.
void SaveCurrentDict();
void RestoreCurrentDict();

// The model file and its companions ".~at" and ".chg".
QStringList ModelCompanionFiles(const QString& modelFile);

// Both change marks (program state and model).
void SetModelChanged(bool changed);

}  // namespace vx
