#pragma once
// Post-processing scripts: Python or R programs kept as "<name>.vscr" in the
// Scripts folder that run on the results of the last analysis. This unit holds
// the script file format, the model of the run-time option form, the remembered
// option values ("Scripts.ini"), the script text handed to the runner, the data
// files a run writes, and the run itself.
//
// Option values reach a script as literals only: texts are escaped for the
// script's language, numbers and Booleans are checked, and a project variable
// must name an existing variable. Scripts come from a folder that other users
// may share, so a script file that others can change is never run.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vx {

// Thrown when an option value cannot become a literal of the script.
class ScriptValueError : public std::runtime_error {
 public:
  explicit ScriptValueError(const QString& message);
};

enum ScriptVarKind : int {
  svInteger = 0,
  svFloat = 1,
  svString = 2,
  svBoolean = 3,
  svList = 4,
  svSection = 5,
  svProjectVariable = 6,
};
// "Integer", "Floating point", "String", "Boolean", "List of options", "Section",
// "Project variable".
const QStringList& ScriptVarTypeNames();
// The kind of a grid type text: a number 0..6, a type name, the French and
// Spanish names of the run-time form, or a text containing "Boo", "Lis" or
// " var"; -1 when none of these.
int ScriptVarKindOf(const QString& typeText);
// "Any type", "Numeric", "String or Nominal/Ordinal", "Date/Time".
const QStringList& ScriptDataTypeNames();

// One row of the variables grid.
struct ScriptVariable {
  QString name, type, prompt, description, options, returned;
  bool operator==(const ScriptVariable&) const = default;
};

struct ScriptFile {
  QString name;
  QString type = QStringLiteral("Python");
  QString description;  // lines each followed by CR LF
  QString dataCode;     // 7 characters (see ScriptDataRequest)
  std::vector<ScriptVariable> variables;
  QString body;
};

// The Scripts folder (shared maker folder + "Scripts/") and "<name>.vscr" in it;
// any folder and extension given with the name are replaced.
QString ScriptsFolder();
QString ScriptFilePath(const QString& name);
// Names of the "*.vscr" files of the Scripts folder, without extension, sorted.
QStringList ListScriptNames();
// A name that can become a file name of the Scripts folder: no separators,
// control characters, "..", a leading "." or the characters * / : < > ? \ |.
bool IsPlainScriptName(const QString& name);

// The text of a ".vscr" file: a byte-order mark decides its encoding, else ANSI.
QString DecodeScriptBytes(const QByteArray& bytes);
ScriptFile ParseScriptText(const QString& text);
// Throws std::runtime_error when the file cannot be read.
ScriptFile ReadScriptFile(const QString& path);
// UTF-8 with a byte-order mark, CR LF line ends.
QByteArray ScriptFileBytes(const ScriptFile& script);
// Through a temporary file; throws when the file cannot be written.
void WriteScriptFile(const QString& path, const ScriptFile& script);
// The "#DESC" lines of a script file; "" when it cannot be read.
QString ReadScriptDescription(const QString& path);

// --- Options column of a definition -----------------------------------------------------------

struct NumericRange {
  bool hasMin = false, hasMax = false, hasDefault = false;
  double min = 0, max = 0, def = 0;
};
// "Min=1  Max=5  Def=3" (each part only when set; the whole trimmed).
QString RangeOptionsText(const NumericRange& range, bool integer);
NumericRange ParseRangeOptions(const QString& options);
// Options joined by ";"; one with a blank, ";" or a double quote is quoted.
QString JoinListOptions(const QStringList& options);
QStringList SplitListOptions(const QString& text);

// --- Data request (the data code) -------------------------------------------------------------

// Input.tab statistic codes 1..4.
const QStringList& ScriptStatisticNames();  // "Frequencies", ...
struct ScriptDataRequest {
  std::vector<int> offeredStatistics;  // codes whose character is "T", in code order
  bool sources = false;
  bool tokens = false;
  int tokensMode = 1;  // 1 documents, 2 paragraphs, 3 sentences
};
ScriptDataRequest ParseDataCode(const QString& dataCode);
// Six "T"/"F" and the segmentation number.
QString MakeDataCode(const bool boxes[6], int segmentation);

// --- Run-time option form ---------------------------------------------------------------------

struct ProjectVariableInfo {
  QString name;
  int fieldType = 0;
  bool hasLabels = false;
};
// Variables a project-variable option with this data type offers (the record
// identifier, the first field, is never offered).
QStringList OfferedProjectVariables(const std::vector<ProjectVariableInfo>& fields,
                                    const QString& dataType);

struct OptionField {
  int row = 0;  // index into ScriptFile::variables
  int kind = svString;
  QString label;  // with ":" appended as the form shows it (sections without)
  QString hint;   // description with "^n" as line breaks
  QStringList items;
  QString value;         // initial text (numbers, edits, lists)
  bool checked = false;  // Boolean
  bool hasMin = false, hasMax = false;
  double min = -2147483647, max = 2147483647;
};
struct OptionForm {
  QStringList statisticCaptions;  // two or more: the "Quantified data" list
  std::vector<int> statisticCodes;
  int statistic = 0;  // the one statistic when no list is shown, 0 none
  std::vector<OptionField> fields;
  bool hasSection = false;
  bool needsDialog() const { return !fields.empty() || statisticCaptions.size() > 1; }
};
OptionForm BuildOptionForm(const ScriptFile& script, const QHash<QString, QString>& remembered,
                           const std::vector<ProjectVariableInfo>& projectFields);
// Text of a Boolean option for the script's language.
QString BooleanValueText(bool value, bool python);
bool IsPythonType(const QString& type);  // "" and anything starting with "P"

// "Scripts.ini": section = script name, key = variable name.
QString RememberedValuesFile();
QHash<QString, QString> ReadRememberedValues(const QString& scriptName);
void WriteRememberedValues(const ScriptFile& script);
void DeleteRememberedValues();

// --- Script text ------------------------------------------------------------------------------

// A text as a string literal of the language, in the given quote character.
QString PythonLiteral(const QString& text);
QString RLiteral(const QString& text, QChar quote);

struct ScriptText {
  QString assignments;  // the assignment lines (reverse row order), then the empty line
  QStringList requestedVariables;
};
// The assignments and the body; throws ScriptValueError for a value that is no
// valid literal of its kind or a project variable not in `projectVariables`.
ScriptText BuildScriptText(const ScriptFile& script, bool python,
                           const QStringList& projectVariables);
QString DataRowsLine(int rows, bool python);

// --- Data files -------------------------------------------------------------------------------

// What a run reads from the last analysis and the project.
class ScriptDataSource {
 public:
  virtual ~ScriptDataSource() = default;
  // Record numbers of the processed cases, ascending.
  virtual std::vector<int> cases() = 0;
  virtual QStringList items() = 0;
  // Cases of the run holding each item.
  virtual std::vector<double> itemCases() = 0;
  virtual std::vector<double> itemFrequencies(int record) = 0;
  virtual double wordCount(int record) = 0;
  // Value of a project variable as written (value labels in place of codes).
  virtual QString variableValue(int record, const QString& variable) = 0;
  virtual QStringList documentVariables() = 0;
  virtual QString documentText(int record, const QString& variable) = 0;
  // Tokenized text with the unit letter "D", "P" or "S".
  virtual QString tokens(int record, QChar unit) = 0;
};

// The files of a run, all UTF-8; `decimal` formats rates and TF*IDF values.
// Each returns the number of case lines written.
int WriteInputTab(const QString& path, ScriptDataSource& source, int statistic,
                  const QStringList& requested, QChar decimal = QChar(u'.'));
int WriteSourcesTab(const QString& path, ScriptDataSource& source, const QStringList& requested);
int WriteTokensTab(const QString& path, ScriptDataSource& source, const QStringList& requested,
                   int mode);
QChar TokensUnit(int mode);  // "D", "P", "S"; documents for any other mode

// --- The run ----------------------------------------------------------------------------------

// The run folder: work folder + "Scripts/".
QString ScriptRunFolder();

struct ScriptRunEnvironment {
  ScriptDataSource* source = nullptr;
  std::vector<ProjectVariableInfo> projectFields;
  // The option form; false when cancelled. Fills the "returned" values and the statistic.
  std::function<bool(ScriptFile&, int& statistic)> askOptions;
  // The pause of the script wait (default: one second with events).
  std::function<void()> pause;
  // Opens the report program on the session store after an import (may be empty).
  std::function<void()> openReports;
  QChar decimal = QChar(u'.');
};

// TScriptEditor.RunTheScript: true when the options were confirmed (also when
// the script then failed), false when nothing ran.
bool RunTheScript(ScriptFile& script, const QString& title, ScriptRunEnvironment& env);

// --- Functions on one text --------------------------------------------------------------------

struct TextRunResult {
  QString text;
  bool ran = false;        // an interpreter was found and the script started
  bool succeeded = false;  // exit code 0 and "TextOut.txt" written
  QString error;
};
// Runs `script` (reads "TextIn.txt", writes "TextOut.txt") on `text`. Without a
// result the input comes back unchanged; the text goes through byte for byte.
TextRunResult RunScriptOnText(const QString& script, bool python, const QString& text);

// Template of a new function.
QString FunctionTemplate(bool python);
// "[PYTHON]" or "[R]" and the function's lines, UTF-8; a file aimed at the
// program's "Proof/" folder goes to the shared one. False when not written.
bool SaveFunctionFile(QString fileName, const QString& function, bool python);

// Batch lines of a document transform: TAB, LF and CR become the characters
// 31, 30 and 29, and back.
QString EncodeBatchLine(const QString& text);
QString DecodeBatchLine(const QString& line);

}  // namespace vx
