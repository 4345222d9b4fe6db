#pragma once
// AI tasks over the project's documents: the ".aiscrt" script files, the
// macros of their texts, the numbered data blocks, the extraction prompts and
// the storing of the answers into a case variable.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

class AiHub;

struct ScriptType {
  QString PublicName;
  QString Name;
  int TypeNo = 100;
  QString Description, Role, MultipleTask, SingleTask, Warning;
  bool SingleLine = false;
  QString Variable = QStringLiteral("Document");
  QString TranslateVariable;
  QString VariableName;
  QString ValueLabels;
  int Blocksize = 10000;
};

// "Document", "Short string", "Nominal/Ordinal", "Integer number", "Floating point number".
const QStringList& EnglishVariableTypes();
inline const QString ScriptExtension = QStringLiteral(".aiscrt");

// Reads a script file; false when "Name", "SingleTask" or "MultipleTask" is missing or "Type"
// is not a whole number. A file that cannot be opened throws.
bool RetrieveScriptInfo(const QString& file, ScriptType& script);
// The twelve lines of a script, UTF-8 with a byte-order mark, CR LF; throws when not written.
void WriteScriptFile(const QString& file, const ScriptType& script);

// The scripts folder's "others" subfolder (switched-off scripts), letter case ignored; created
// when missing.
QString OthersFolder(const QString& scriptsFolder);
struct ScriptEntry {
  QString name;  // file name without ".aiscrt"
  bool active = false;
};
// Active scripts, then switched-off ones, sorted by name. A script in both folders loses its
// "others" copy when the two files are byte-identical; otherwise `removeOther` decides.
QList<ScriptEntry> ListScripts(const QString& scriptsFolder,
                               const std::function<bool(const QString& name)>& removeOther);
// Moves each script to where its tick says; failed moves are left as they are.
void ApplyScriptChoice(const QString& scriptsFolder, const QList<ScriptEntry>& entries);

// "$TOPIC$", "$LANG$" and "$ROLE$" from the open project's AI options, letter case ignored.
QString ReplaceMacros(const QString& text);
// The built-in "ASK YOUR OWN QUESTION..." task, before its question is put in.
ScriptType OwnQuestionTask();
inline const QString OwnQuestionItem = QStringLiteral("ASK YOUR OWN QUESTION...");
// Every "$QUESTION$" of both instructions, letter case ignored.
void PutQuestion(ScriptType& task, const QString& question);

// Extraction and summary instructions; `topic` as typed.
QString ExtractionPrompt(const QString& topic);
QString SummaryPrompt(const QString& topic);

// Cases gathered into numbered blocks: a "<n>" line, the case's text, blank lines between
// cases. Blocks go out through `save` (the hub's SaveDataFile); an empty one never does.
class DocumentBlocks {
 public:
  // checkAfter false: a case that would take the block beyond `limit` starts a new one.
  // checkAfter true: the block is written once the case just added took it beyond `limit`.
  DocumentBlocks(int limit, bool checkAfter, std::function<void(QStringList&)> save);
  void add(int record, const QStringList& texts);
  void finish();
  int blocks() const { return blocks_; }
  // Record numbers of every case put into a block: the only ones an answer may reach.
  const QSet<int>& sent() const { return sent_; }

 private:
  void write();
  int limit_;
  bool checkAfter_;
  std::function<void(QStringList&)> save_;
  QStringList lines_;
  qsizetype chars_ = 0;
  int blocks_ = 0;
  QSet<int> sent_;
};

struct AnswerRun {
  int stored = 0;        // cases that received an answer
  int unknownCases = 0;  // case lines naming a record that was not sent, skipped
  int cutLines = 0;
};

// Creates or replaces the variable for the task's answer type over the data module and
// empties it. 0 done (`name` is the name created), 1 invalid name, 2 the source variable
// itself (kept as it is).
int CreateAnswerVariable(const QString& source, QString& name, const ScriptType& task,
                         const QString& answerFile);
// Reads the answer file into the variable, case by case; only `sent` records are touched.
// The variable's label becomes "<rule> - <model>".
AnswerRun StoreAnswersInVariable(const QString& name, const ScriptType& task,
                                 const QString& answerFile, const QSet<int>& sent,
                                 const QString& label);

}  // namespace vx
