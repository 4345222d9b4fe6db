/*
 * Drives AI runs over the project's documents through the hub. RunDocTransform and RunExtraction
 * either send the current case's text once with Execute, or walk every case through gather into
 * DocumentBlocks, whose blocks the hub saves as data files before ExecuteMultiple runs over them.
 * After Wait, answersToProcess decides whether storeAnswers creates the target variable and fills
 * it from the response file, touching only the records that were sent. AllCasesScope wraps the
 * all-cases path, so the record position, data controls and progress window are restored on every
 * exit, exceptions included.
 */
#include "ai/AIDocRuns.h"

#include <QElapsedTimer>
#include <QFile>

#include "ai/AIHub.h"
#include "data/DataModule.h"
#include "services/DocumentText.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Lets GetDocumentText read a variable's type and value from the data module, so gather's per-case
// callback sees the record the walk stands on.
class CaseDocuments final : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return DM().GetFieldType(variable); }
  QString fieldAsString(const QString& variable) override {
    return DM().GetFieldAsString(variable);
  }
};

QString documentText(const QString& variable) {
  CaseDocuments source;
  return GetDocumentText(source, variable);
}

// Strips characters of code 32 or below (spaces, tabs, CR, LF, other controls) from both ends
// only; "\r\n text \t" becomes "text", and an all-blank string becomes empty.
QString trimControls(const QString& s) {
  int from = 0, to = s.size();
  while (from < to && s[from].unicode() <= 32) ++from;
  while (to > from && s[to - 1].unicode() <= 32) --to;
  return s.mid(from, to - from);
}

void setSystemText(AiHub& hub, const ScriptType& task) {
  hub.SystemTxt.clear();
  // A task's own non-blank Role, after macro replacement, takes the place of whatever AddRole
  // would put in.
  if (!task.Role.trimmed().isEmpty())
    hub.SystemTxt = ReplaceMacros(task.Role);
  else
    hub.AddRole();
}

// Restores the cursor, the data controls and the progress window however the run ends.
class AllCasesScope {
 public:
  // The record position is taken before the controls are disabled, and the stop flag is reset so
  // an earlier Stop cannot end this walk at once.
  explicit AllCasesScope(AiHub& hub) : hub_(hub) {
    TDM& dm = DM();
    record_ = dm.GetRecordNum();
    dm.DisableDataControls();
    stopFlag() = false;
  }
  ~AllCasesScope() {
    try {
      TDM& dm = DM();
      dm.EnableDataControls();
      // A record number of 0 or less is not moved to.
      if (record_ > 0) dm.GoToRecord(record_);
    } catch (...) {
      // The table may be gone after a failed restructure; nothing left to restore.
    }
    // These steps sit outside the try, so the progress window and hub state are reset even when
    // restoring the table threw.
    ShowProgress(QString(), false, 0);
    hub_.SetInfo(true);
    hub_.DataScriptMode = false;
  }

 private:
  AiHub& hub_;
  int record_ = 0;
};

// Walks the cases (inside the case filter) into blocks; Stop ends the walk, the cases
// gathered so far are still sent.
template <class CaseText>
void gather(DocumentBlocks& blocks, CaseText caseText) {
  TDM& dm = DM();
  // The share of 100 percent per case; max keeps an empty table from dividing by zero. 400 records
  // give 0.25, so case 200 shows 50.
  const double step = 100.0 / std::max(1, dm.GetRecordCount());
  QElapsedTimer progress;
  progress.start();
  int count = 0;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    ++count;
    // Progress and the stop check run at most every half second, not per case; a Stop seen here
    // breaks before add, so that case is not sent.
    if (progress.elapsed() > 500) {
      ShowProgress(QStringLiteral("AI Processing"), true, count * step);
      progress.restart();
      if (StopRequested()) break;
    }
    blocks.add(dm.GetRecordNum(), caseText());
  }
  // Writes the last, partly filled block, so cases gathered before a Stop still go out.
  blocks.finish();
}

// False when nothing is to be done with the answers.
bool answersToProcess(bool completed) {
  // A completed run always goes on; an interrupted one only when a response file exists and the
  // user agrees.
  if (completed) return true;
  if (!QFile::exists(AiHub::ResponseFileName())) return false;
  return AskYesNo(QStringLiteral("Do you want to process results so far?"));
}

void reportSkipped(const AnswerRun& run) {
  // Nothing is shown unless some answers were skipped or cut.
  if (run.unknownCases == 0 && run.cutLines == 0) return;
  QString text = QStringLiteral("%1 answers stored.").arg(run.stored);
  if (run.unknownCases > 0)
    text += QStringLiteral("\r\n%1 answers named cases that were not sent and were skipped.")
                .arg(run.unknownCases);
  if (run.cutLines > 0)
    text += QStringLiteral("\r\n%1 overlong answer lines were cut.").arg(run.cutLines);
  ShowMessageText(text);
}

RunReport storeAnswers(AiHub& hub, const QString& source, const QString& newName,
                       const ScriptType& task, const QSet<int>& sent) {
  RunReport report;
  QString name = newName;
  const QString file = AiHub::ResponseFileName();
  // `name` may be changed by the call; 1 means the name was refused, so BadName reopens the dialog
  // on it.
  const int created = CreateAnswerVariable(source, name, task, file);
  if (created == 1) {
    report.end = RunEnd::BadName;
    return report;
  }
  // 2 means the target is the source variable, so the answers go into the source.
  if (created == 2) name = source;
  // Any negative result ends with Finished and nothing stored.
  if (created < 0) return report;
  report.createdName = name;
  report.answers =
      StoreAnswersInVariable(name, task, file, sent, hub.RuleName + " - " + hub.LastServiceModel);
  reportSkipped(report.answers);
  return report;
}

QString readResponse() {
  QFile f(AiHub::ResponseFileName());
  if (!f.open(QIODevice::ReadOnly)) return QString();
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace

RunReport RunDocTransform(AiHub& hub, const DocTransformChoice& c) {
  RunReport report;
  const ScriptType& task = c.task;
  // True for Store and for Both.
  const bool store = c.output != DocOutput::Show;
  if (c.allCases) {
    // Wrapping both the list and the name in commas matches whole names only: ",Notes,Text,"
    // contains ",Text," but not ",Tex,"; letter case counts.
    const QString ticked = QLatin1Char(',') + c.variables.join(QLatin1Char(',')) + QLatin1Char(',');
    if (store && ticked.contains(QLatin1Char(',') + c.newName + QLatin1Char(','))) {
      ShowMessageText(QStringLiteral("Cannot overwrite a selected text variable!"));
      report.end = RunEnd::Refused;
      return report;
    }
    if (store && DM().FieldExists(c.newName) &&
        !AskYesNo(QStringLiteral("Do you want to overwrite ") + c.newName)) {
      report.end = RunEnd::Refused;
      return report;
    }
  }
  hub.DeleteAIData();
  hub.DataScriptMode = true;
  hub.Prepare();
  // On the single-case path nothing is stored, whatever the output choice; each ticked variable's
  // text is followed by CR LF.
  if (!c.allCases) {
    QString data;
    for (const QString& v : c.variables) data += documentText(v) + QStringLiteral("\r\n");
    hub.DataTxt = data;
    setSystemText(hub, task);
    hub.UserTxt = ReplaceMacros(task.SingleTask);
    hub.Execute(10, task.Name);
    hub.Wait();
    hub.SetInfo(false);
    hub.DataScriptMode = false;
    return report;
  }
  try {
    AllCasesScope scope(hub);
    // The data-file counters must be zero before the first block is saved.
    hub.DataFileCount = hub.MaxDataTokens = hub.TotalDataTokens = 0;
    // checkAfter false, so a case that would push a block past the task's Blocksize starts a new
    // block.
    DocumentBlocks blocks(task.Blocksize, false, [&hub](QStringList& l) { hub.SaveDataFile(l); });
    gather(blocks, [&] {
      QStringList texts;
      // One trimmed text per ticked variable, in list order.
      for (const QString& v : c.variables) texts << trimControls(documentText(v));
      return texts;
    });
    setSystemText(hub, task);
    hub.UserTxt = ReplaceMacros(task.MultipleTask);
    // False when the run did not finish every block.
    const bool completed = hub.ExecuteMultiple(blocks.blocks(), task.TypeNo, task.Name);
    hub.Wait();
    hub.SetInfo(true);
    if (!answersToProcess(completed)) return report;
    if (store) report = storeAnswers(hub, c.source, c.newName, task, blocks.sent());
    // Show and Both display the response file, and only when a showText hook is set.
    if (c.output != DocOutput::Store && QFile::exists(AiHub::ResponseFileName()) &&
        hub.hooks.showText)
      hub.hooks.showText(readResponse(), hub.QueryInfo(true));
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
  }
  return report;
}

QString ExtractPromptFor(const ExtractChoice& c) {
  return c.summary ? SummaryPrompt(c.topic) : ExtractionPrompt(c.topic);
}

RunReport RunExtraction(AiHub& hub, const ExtractChoice& c) {
  RunReport report;
  // Unlike RunDocTransform, there is no check that the new name differs from the document
  // variable.
  if (c.allCases && DM().FieldExists(c.newName) &&
      !AskYesNo(QStringLiteral("Do you want to overwrite ") + c.newName)) {
    report.end = RunEnd::Refused;
    return report;
  }
  hub.DeleteAIData();
  const QString prompt = ExtractPromptFor(c);
  // The system text is always the hub's role; the user text is the hub's topic followed by the
  // prompt.
  const auto setTexts = [&] {
    hub.SystemTxt.clear();
    hub.AddRole();
    hub.UserTxt.clear();
    hub.AddTopic();
    hub.UserTxt += prompt;
  };
  if (!c.allCases) {
    setTexts();
    hub.DataTxt = documentText(c.document);
    hub.Execute(10, QStringLiteral("Extraction"));
    hub.Wait();
    hub.SetInfo(false);
    return report;
  }
  try {
    AllCasesScope scope(hub);
    hub.DataFileCount = hub.MaxDataTokens = hub.TotalDataTokens = 0;
    // A fixed 30000 limit with checkAfter true: a block closes only after a case pushes it past
    // 30000, so one block can exceed it by a whole case.
    DocumentBlocks blocks(30000, true, [&hub](QStringList& l) { hub.SaveDataFile(l); });
    gather(blocks, [&] { return QStringList{documentText(c.document)}; });
    setTexts();
    const bool completed = hub.ExecuteMultiple(blocks.blocks(), 100, QStringLiteral("Extraction"));
    hub.Wait();
    hub.SetInfo(true);
    if (!answersToProcess(completed)) return report;
    // A bare task keeps the default Variable "Document", so the answers get a document-type
    // variable.
    ScriptType task;
    task.Name = QStringLiteral("Extraction");
    report = storeAnswers(hub, c.document, c.newName, task, blocks.sent());
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
  }
  return report;
}

}  // namespace vx
