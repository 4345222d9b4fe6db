#pragma once
// The categorization model: exclusion list, substitution list, category tree and
// model information. Its processing options live in the Text Processing settings
// (shell/ProgramState.h); the main window's controls bind to both.
#include <QString>
#include <QStringList>
#include <bitset>
#include <functional>
#include <vector>

#include "dictionaries/CategoryTree.h"
#include "dictionaries/ModelInformation.h"
#include "services/ProgramState.h"

namespace vx {

// One row of the substitution grid: the word and its replacement.
struct SubstitutionRow {
  QString word;
  QString replacement;
  bool operator==(const SubstitutionRow&) const = default;
};

// Entries of the main window's combo boxes that a model file may name. A text
// value that is not an entry leaves its combo box unchanged (or, for routines,
// stemming and lemmatization, switches the option off).
struct OptionEntries {
  QStringList PreprocessingList;
  QStringList StemmingLanguage;
  QStringList LemmatizationList;
  QStringList ThesaurusList;
  QStringList ThesaurusList2;
  QStringList PredictingVar;
  int AsShownCount = 2;          // "Up to level", "As shown"
  int MaxItemCriteriaCount = 3;  // "Frequency", "Case occurrence", "TF*IDF", then statistics
};

// Character sets (codes 0..255) that cut texts into words.
struct CharacterSets {
  std::bitset<256> letters;     // A-Z, a-z, and 0-9 when numbers are processed
  std::bitset<256> valid;       // the additional word characters (ValidChar2)
  std::bitset<256> embedded;    // characters accepted inside words only (ValidChar3)
  std::bitset<256> wordChars;   // valid and embedded
  std::bitset<256> tokenChars;  // letters of every alphabet up to 255, word characters, digits
};

// Outside reactions to model events; each may be left empty. The main window and
// the change journal plug in here.
struct ModelHooks {
  std::function<void()> beforeLoad;                    // drop panel: empty its undo list
  std::function<void()> afterLoad;                     // re-evaluate Text Processing settings
  std::function<void(const QString& file)> afterSave;  // change journal
  std::function<void()> dictionaryChanged;             // topic count, page images
  std::function<void(const QString& word)> appendProcessInfo;
};
ModelHooks& modelHooks();

class TCategorizationModel {
 public:
  explicit TCategorizationModel(TextProcessingSettings& settings = textSettings());

  TextProcessingSettings& settings() const { return *settings_; }

  QStringList exclusionList;                   // one word, phrase or pattern per line
  std::vector<SubstitutionRow> substitutions;  // never empty: an empty grid holds one empty row
  CategoryTree tree;
  ModelInformation info;
  QString ThesaurusList;   // shown text of the thesaurus choice
  QString ThesaurusList2;  // second thesaurus choice
  OptionEntries entries;
  // Raised while an analysis works on a temporary copy of the model.
  bool workingOnTemporaryCopy = false;
  // A model description waiting for the main window's first paint.
  QString pendingDescription;

  bool isModified() const { return modified_; }
  void setModified(bool on) { modified_ = on; }

  // Empties the lists and the tree (the information stays).
  void clearLists();
  void clearSubstitutions();

  // After every edit of the lists or the tree: results out of date, "As shown"
  // falls back to "Up to level" for an empty tree, observers told.
  void NotifyDictionaryChanged();

  CharacterSets BuildValidCharSets() const;
  // Upper-cased unless the model is case sensitive.
  QString ApplyCaseSensitivity(const QString& text) const;
  // Categorization active and some tree item's text equal to `text`.
  bool IsCategoryName(const QString& text) const;
  // An entry made identifier-like for the model description.
  QString SanitizeEntryName(const QString& text) const;
  // The substitution lines ("word" separator "replacement") joined by CR LF,
  // rows whose line would begin with "=" left out, no final line break.
  QString SubstitutionsToText(QChar separator) const;
  QStringList SubstitutionLines(QChar separator) const;
  // Merges lines "from" + character 30 + "to"; with `overwrite` an existing word
  // takes the new replacement. Re-sorts the grid; returns rows added or changed.
  int MergeSubstitutions(const QStringList& lines, bool overwrite);
  // Maximum of the level box: deepest level + 1, at least 2. Clamps IncludeLevel.
  int AdjustMaxLevel();

  // Comments on the tree (see ModelInformation); the edits mark the model modified.
  void LoadComments() { info.LoadComments(tree); }
  void RefreshComments();
  void ApplyItemComment(CategoryItem& item, const QString& comment);
  void RenameCommentPaths(const QString& oldPrefix, const QString& newPrefix);
  void RecolourCategoryTree() { vx::RecolourCategoryTree(tree); }

 private:
  TextProcessingSettings* settings_;
  bool modified_ = false;
};

// The main window's model, for the run.
TCategorizationModel& currentModel();

// Number of TABs + 1.
int CountTabFields(const QString& line);
// TAB and every printable ASCII character that is neither letter nor digit nor
// an accepted word character.
QString BuildSeparatorChars(const TCategorizationModel& model);

}  // namespace vx
