#pragma once
// Runs of an AI task over the project's documents through the query hub: the
// current case alone, or every case (inside the case filter) in numbered
// blocks whose answers are shown, stored in a new variable, or both.
#include <QString>
#include <QStringList>

#include "ai/AIDocTasks.h"

namespace vx {

class AiHub;

enum class DocOutput { Show = 1, Store = 2, Both = 3 };

struct DocTransformChoice {
  ScriptType task;        // "$QUESTION$" already put in
  QStringList variables;  // the ticked text variables, in list order
  bool allCases = false;
  DocOutput output = DocOutput::Store;
  QString newName;  // the variable that receives the answers
  QString source;   // the project window's current variable
};

enum class RunEnd {
  Finished,  // ran (or ended after a question); the dialog closes
  Refused,   // nothing sent; the dialog is shown again
  BadName,   // the new name was refused; the dialog is shown again on the name
};

struct RunReport {
  RunEnd end = RunEnd::Finished;
  QString createdName;  // the name the answers went under
  AnswerRun answers;
};

RunReport RunDocTransform(AiHub& hub, const DocTransformChoice& choice);

struct ExtractChoice {
  bool summary = false;
  QString topic;     // as typed
  QString document;  // the document variable
  bool allCases = true;
  QString newName;
};
QString ExtractPromptFor(const ExtractChoice& choice);
RunReport RunExtraction(AiHub& hub, const ExtractChoice& choice);

}  // namespace vx
