#pragma once
// Starting a categorization model without the dialogs' widgets: the guess of a
// default exclusion list from the language of the project's documents, the
// button rules of "Create Categorization", the creation of the new model with
// its exclusion list, and the captions of the "Keep items in:" question.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace vx {

struct KeepItemsChoice;

// The project's cases as the guess reads them.
class CaseTextSource {
 public:
  virtual ~CaseTextSource() = default;
  virtual int caseCount() = 0;
  // Variable names with their field type codes, in table order.
  virtual QList<std::pair<QString, int>> variables() = 0;
  // The plain text of a variable for a case (numbered from 1).
  virtual QString text(int caseNumber, const QString& variable) = 0;
};

// The variables the guess reads: the document variables (type 15), else the
// text variables (types 1 and 24).
QStringList LanguageSampleVariables(CaseTextSource& source);
// The non-empty texts from the first case on, until the cases end or the
// texts hold more than 1,000 characters and are more than 10.
QString LanguageSample(CaseTextSource& source);

// The language detector: "name\tcode" of the first maxChars characters of a
// text, empty when it cannot tell. Defaults to the engine's detector with the
// program's Proof folder; tests replace it.
using LanguageDetector = std::function<QString(const QString& text, int maxChars)>;
LanguageDetector& languageDetector();

// The entry of `stopLists` named after the documents' language (its name and
// ".stop", in any case); empty when nothing can be told or it is not offered.
QString GuessDefaultExclusionList(CaseTextSource& source, const QStringList& stopLists);

// The "*.stop" file names of a folder, sorted without regard to case.
QStringList StopListFiles(const QString& folder);

// The entry of `models` named after the project file with ".vmodel"; -1 when none.
int ProjectModelEntry(const QStringList& models, const QString& projectFile);

struct EmptyCategorizationButtons {
  bool processList = false;  // ProcessList and OpenCategorizationBtn
  bool exclusion = false;    // DefaultExclusion and OpenExclusionBtn
  bool ok = false;
};
EmptyCategorizationButtons EmptyCategorizationButtonStates(bool isExisting, bool modelSelected,
                                                           bool exclusionSelected);

// "Default.vmodel" in the Dictionaries folder.
QString DefaultModelFile();

// Makes the main window's model a new one saved as `modelFile`, its exclusion
// list the words of `stopListFile` (none when empty) recorded as one change;
// exclusion on, categorization off. `englishQuotes`: "english.stop" makes "'"
// the embedded characters. Any failure is reported and leaves the model, its
// file name and the change list as they were; false then.
bool StartNewModel(const QString& modelFile, const QString& stopListFile, bool englishQuotes);

// "Keep items in:": the captions of the three boxes (exclusion, substitution,
// categorization) and which are enabled (a list that is not empty).
QStringList KeepItemsCaptions(const KeepItemsChoice& choice);
struct KeepItemsBoxes {
  bool exclusion = false;
  bool substitution = false;
  bool categorization = false;
  bool any() const { return exclusion || substitution || categorization; }
};
KeepItemsBoxes KeepItemsEnabled(const KeepItemsChoice& choice);

}  // namespace vx
