/*
 * Implements the AI script files and the storing of answers. RetrieveScriptInfo and
 * WriteScriptFile read and write key=value script files whose multi-line values travel on one line
 * with "</n>" markers; ListScripts and ApplyScriptChoice move scripts between the scripts folder
 * and its "others" folder. ReplaceMacros, OwnQuestionTask, PutQuestion and the prompt builders
 * make the instruction texts. DocumentBlocks packs "<n>"-numbered case texts into size-limited
 * blocks handed to a save callback, noting each record sent. CreateAnswerVariable runs before
 * StoreAnswersInVariable, which writes each sent record's answer according to the field's type.
 */
#include "ai/AIDocTasks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

#include "ai/AIAnswerFile.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/MissingValues.h"
#include "services/Progress.h"
#include "services/Settings.h"

namespace vx {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Trims characters of code 32 or below from both ends; inner ones stay.
QString aiDocTasksTrimControls(const QString& s) {
  int from = 0, to = s.size();
  while (from < to && s[from].unicode() <= 32) ++from;
  while (to > from && s[to - 1].unicode() <= 32) --to;
  return s.mid(from, to - from);
}

// "</n>" in any letter case becomes CR LF; the reverse of toLineValue.
QString fromLineValue(QString value) {
  static const QRegularExpression marker(QStringLiteral("</n>"),
                                         QRegularExpression::CaseInsensitiveOption);
  return value.replace(marker, kCrLf);
}

// CR LF is replaced first so the pair becomes one marker, then lone LF; a lone CR is dropped.
// "a\r\nb\nc\rd" becomes "a</n>b</n>cd".
QString toLineValue(QString text) {
  text.replace(kCrLf, QStringLiteral("</n>"));
  text.replace(QLatin1Char('\n'), QStringLiteral("</n>"));
  text.remove(QLatin1Char('\r'));
  return text;
}

QString replaceNoCase(QString text, const QString& macro, const QString& value) {
  return text.replace(macro, value, Qt::CaseInsensitive);
}

QString projectValue(const QString& key) {
  return ReadProjectString(QStringLiteral("GenAI"), key).trimmed();
}

// A "<record>" line, then each text as its own list entry.
void appendCase(QStringList& lines, int record, const QStringList& texts) {
  lines << QStringLiteral("<%1>").arg(record);
  lines << texts;
}

// Each text plus 2 for its CR LF: {"abc","de"} gives 9.
qsizetype lengthOf(const QStringList& texts) {
  qsizetype n = 0;
  for (const QString& t : texts) n += t.size() + 2;
  return n;
}

}  // namespace

const QStringList& EnglishVariableTypes() {
  static const QStringList types{
      QStringLiteral("Document"), QStringLiteral("Short string"), QStringLiteral("Nominal/Ordinal"),
      QStringLiteral("Integer number"), QStringLiteral("Floating point number")};
  return types;
}

bool RetrieveScriptInfo(const QString& file, ScriptType& script) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Cannot open " + file + ": " + f.errorString()).toStdString());
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QHash<QString, QString> values;
  // Lines without '=' or starting with it are skipped; the key before the first '=' is kept as it
  // is, letter case included, and a repeated key keeps its last value.
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    values.insert(line.left(eq), aiDocTasksTrimControls(line.mid(eq + 1)));
  }
  // The file name without its last suffix: "Notes.v2.aiscrt" gives "Notes.v2".
  script.PublicName = QFileInfo(file).completeBaseName();
  // A missing key sets `absent` and returns false; `lines` turns "</n>" markers back into CR LF.
  const auto take = [&](const char* key, QString& into, bool lines, const QString& absent) {
    const auto it = values.constFind(QString::fromLatin1(key));
    if (it == values.constEnd()) {
      into = absent;
      return false;
    }
    into = lines ? fromLineValue(*it) : *it;
    return true;
  };
  // Returns early; fields read before stay filled.
  if (!take("Name", script.Name, false, QString())) return false;
  take("Description", script.Description, true, QString());
  if (!take("SingleTask", script.SingleTask, true, QString())) return false;
  if (!take("MultipleTask", script.MultipleTask, true, QString())) return false;
  take("Role", script.Role, true, QString());
  take("Variable", script.Variable, false, QStringLiteral("Document"));
  // Variable must match one English type whole, in any letter case; escaping keeps its text
  // literal. An unknown type is shown as written.
  const int type = EnglishVariableTypes().indexOf(QRegularExpression(
      QStringLiteral("^") + QRegularExpression::escape(script.Variable) + QStringLiteral("$"),
      QRegularExpression::CaseInsensitiveOption));
  script.TranslateVariable =
      type >= 0 ? QObject::tr(EnglishVariableTypes()[type].toUtf8().constData()) : script.Variable;
  take("VariableName", script.VariableName, false, QString());
  take("Warning", script.Warning, true, QString());
  QString number;
  // A missing Type gives 100; a present value that is not a whole number fails the read.
  if (take("Type", number, false, QString())) {
    bool ok = false;
    script.TypeNo = number.toInt(&ok);
    if (!ok) return false;
  } else {
    script.TypeNo = 100;
  }
  bool ok = false;
  // A missing or non-numeric Blocksize gives 10000; an explicit number, even 0, is kept.
  script.Blocksize = take("Blocksize", number, false, QString()) ? number.toInt(&ok) : 0;
  if (!ok) script.Blocksize = 10000;
  take("Value labels", script.ValueLabels, true, QString());
  take("Single line", number, false, QString());
  // Only the exact text "True" turns it on.
  script.SingleLine = number == QLatin1String("True");
  return true;
}

void WriteScriptFile(const QString& file, const ScriptType& s) {
  // Type is always written as 100, whatever TypeNo holds; Name, Variable and VariableName are
  // written without "</n>" markers.
  const QStringList lines{QStringLiteral("Name=") + s.Name,
                          QStringLiteral("Type=100"),
                          QStringLiteral("Description=") + toLineValue(s.Description),
                          QStringLiteral("Role=") + toLineValue(s.Role),
                          QStringLiteral("MultipleTask=") + toLineValue(s.MultipleTask),
                          QStringLiteral("SingleTask=") + toLineValue(s.SingleTask),
                          QStringLiteral("Warning=") + toLineValue(s.Warning),
                          QStringLiteral("Single line=") +
                              (s.SingleLine ? QStringLiteral("True") : QStringLiteral("False")),
                          QStringLiteral("Blocksize=") + QString::number(s.Blocksize),
                          QStringLiteral("Variable=") + s.Variable,
                          QStringLiteral("VariableName=") + s.VariableName,
                          QStringLiteral("Value labels=") + toLineValue(s.ValueLabels)};
  // QSaveFile replaces the file only on commit, so a failed write leaves any earlier file as it
  // was.
  QSaveFile f(file);
  // The three bytes are the UTF-8 byte-order mark; every line, the last included, ends in CR LF.
  const QByteArray bytes = "\xEF\xBB\xBF" + (lines.join(kCrLf) + kCrLf).toUtf8();
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error(("Cannot write " + file + ": " + f.errorString()).toStdString());
}

// An existing subfolder named "others" in any letter case is reused under its own spelling; the
// path comes back ending in '/'.
QString OthersFolder(const QString& scriptsFolder) {
  QDir folder(scriptsFolder);
  for (const QString& d : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (d.compare(QLatin1String("others"), Qt::CaseInsensitive) == 0)
      return folder.filePath(d) + QLatin1Char('/');
  folder.mkpath(QStringLiteral("others"));
  return folder.filePath(QStringLiteral("others")) + QLatin1Char('/');
}

namespace {
QStringList scriptNames(const QString& folder) {
  QStringList names;
  for (const QFileInfo& f :
       QDir(folder).entryInfoList({QStringLiteral("*") + ScriptExtension}, QDir::Files))
    names << f.completeBaseName();
  return names;
}
QByteArray contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// scriptsFolder is joined straight to file names, so it must end in a separator.
QList<ScriptEntry> ListScripts(const QString& scriptsFolder,
                               const std::function<bool(const QString& name)>& removeOther) {
  const QString others = OthersFolder(scriptsFolder);
  const QStringList active = scriptNames(scriptsFolder);
  for (const QString& name : active) {
    const QString other = others + name + ScriptExtension;
    if (!QFile::exists(other)) continue;
    const bool same = contents(other) == contents(scriptsFolder + name + ScriptExtension);
    // removeOther is asked only when the copies differ and a callback is given; write permission
    // is added first so a read-only copy can be removed too.
    if (same || (removeOther && removeOther(name))) {
      QFile::setPermissions(other, QFile::permissions(other) | QFileDevice::WriteOwner);
      QFile::remove(other);
    }
  }
  QList<ScriptEntry> entries;
  // Built after the removals; a name in both folders is listed once, as active.
  for (const QString& name : active) entries.append({name, true});
  for (const QString& name : scriptNames(others))
    if (!active.contains(name)) entries.append({name, false});
  // All entries are sorted together by name, letter case ignored, so active and switched-off
  // scripts interleave.
  std::sort(entries.begin(), entries.end(), [](const ScriptEntry& a, const ScriptEntry& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  return entries;
}

// QFile::rename does not overwrite, so a move onto an existing file or from a missing one fails
// and changes nothing.
void ApplyScriptChoice(const QString& scriptsFolder, const QList<ScriptEntry>& entries) {
  const QString others = OthersFolder(scriptsFolder);
  for (const ScriptEntry& e : entries) {
    const QString file = e.name + ScriptExtension;
    const bool inFolder = QFile::exists(scriptsFolder + file);
    if (e.active && !inFolder)
      QFile::rename(others + file, scriptsFolder + file);
    else if (!e.active && inFolder)
      QFile::rename(scriptsFolder + file, others + file);
  }
}

// About and Role shorter than 5 characters after trimming count as absent, so their macros are
// removed: Role "nurse" gives "You are nurse", "cook" gives nothing. Language falls back to
// English.
QString ReplaceMacros(const QString& text) {
  const QString about = projectValue(QStringLiteral("About"));
  const QString topic =
      about.size() >= 5 ? QStringLiteral("The data consist of ") + about : QString();
  QString language = projectValue(QStringLiteral("Language"));
  if (language.isEmpty()) language = QStringLiteral("English");
  const QString roleText = projectValue(QStringLiteral("Role"));
  const QString role = roleText.size() >= 5 ? QStringLiteral("You are ") + roleText : QString();
  QString out = replaceNoCase(text, QStringLiteral("$TOPIC$"), topic);
  out = replaceNoCase(out, QStringLiteral("$LANG$"), language);
  return replaceNoCase(out, QStringLiteral("$ROLE$"), role);
}

// $TOPIC$ and $QUESTION$ stay in both texts for ReplaceMacros and PutQuestion; the multiple-case
// text asks for "<n>" lines followed by each result.
ScriptType OwnQuestionTask() {
  ScriptType t;
  t.PublicName = OwnQuestionItem;
  t.Name = QObject::tr("Custom");
  t.Variable = QStringLiteral("DOCUMENT");
  t.TranslateVariable = QObject::tr("Document");
  t.SingleTask = QStringLiteral("$TOPIC$\r\n$QUESTION$");
  t.MultipleTask =
      QStringLiteral("$TOPIC$\r\n") +
      QObject::tr(
          "For each of the following documents identified with a \"<n>\" line where n is "
          "the document number, $QUESTION$") +
      kCrLf +
      QObject::tr(
          "Do not explain or comment, report only the document number and the result "
          "using a format like:\r\n<1>") +
      kCrLf + QObject::tr("Response");
  return t;
}

// When the question is put in before ReplaceMacros runs, any "$TOPIC$", "$LANG$" or "$ROLE$" typed
// in the question is replaced too.
void PutQuestion(ScriptType& task, const QString& question) {
  task.SingleTask = replaceNoCase(task.SingleTask, QStringLiteral("$QUESTION$"), question);
  task.MultipleTask = replaceNoCase(task.MultipleTask, QStringLiteral("$QUESTION$"), question);
}

namespace {
const QString kOpening = QStringLiteral(
    "You will find below documents identified by a \"<n>\"  where n represents the document "
    "number. ");
}

QString ExtractionPrompt(const QString& topic) {
  return kOpening + QStringLiteral("Please extract from those documents ") + topic +
         QStringLiteral(".") + kCrLf +
         QStringLiteral("Do not summarize the text, only put together relevant text segments.") +
         kCrLf +
         QStringLiteral(
             "Your response should consist of the document number <n> followed by the "
             "extracted text like the following example::") +
         kCrLf + kCrLf + QStringLiteral("<n>") + kCrLf + QStringLiteral("the extracted text");
}

// The topic is added only when longer than 5 characters after trimming; without it no line break
// follows, and the next sentence continues the same line.
QString SummaryPrompt(const QString& topic) {
  QString p = kOpening + QStringLiteral("Please create for each document a comprehensive summary ");
  const QString subject = topic.trimmed();
  if (subject.size() > 5) p += QStringLiteral(" on ") + subject + QStringLiteral(".") + kCrLf;
  return p +
         QStringLiteral(
             "Your response should consist of the document number <n> followed by the "
             "text summary like the following example:") +
         kCrLf + kCrLf + QStringLiteral("<n>") + kCrLf + QStringLiteral("the text summary");
}

// --- Blocks ------------------------------------------------------------------------------

DocumentBlocks::DocumentBlocks(int limit, bool checkAfter, std::function<void(QStringList&)> save)
    : limit_(limit), checkAfter_(checkAfter), save_(std::move(save)) {}

// With checkAfter false the test before adding leaves out the header and separator, so a block can
// end a few characters past the limit: limit 100, chars_ 90, record 7 with size 8 passes (98),
// then chars_ becomes 90 + 2 + 8 + 1 + 4 = 105. The first case of a block always goes in, however
// large.
void DocumentBlocks::add(int record, const QStringList& texts) {
  const qsizetype size = lengthOf(texts);
  if (!checkAfter_) {
    if (!lines_.isEmpty() && chars_ + size > limit_) write();
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) {
      lines_ << QString();
      chars_ += 2;
    }
    appendCase(lines_, record, texts);
  } else {
    appendCase(lines_, record, texts);
    // After each case a blank line is added unless its last line is already blank; with no texts
    // the "<n>" line itself counts as the last.
    if (!lines_.last().trimmed().isEmpty()) {
      lines_ << QString();
      chars_ += 2;
    }
  }
  // Adds 4 for "<", ">" and the line's CR LF: record 12 with texts {"abc"} adds 5 + 2 + 4 = 11.
  chars_ += size + QString::number(record).size() + 4;
  sent_.insert(record);
  if (checkAfter_ && chars_ > limit_) write();
}

void DocumentBlocks::finish() { write(); }

// An empty block is neither saved nor counted; the lines are cleared only after save_ returns.
void DocumentBlocks::write() {
  if (lines_.isEmpty()) return;
  ++blocks_;
  save_(lines_);
  lines_.clear();
  chars_ = 0;
}

// --- Answers into a variable ----------------------------------------------------------------

namespace {

// Text goes to a character field as text, to a memo field in the document encoding.
enum class StorageKind { None, Text, Document, Whole, Decimal, Category };

// Integer fields become categories only when the task's Variable contains "Nominal", letter case
// counting; fields of other types receive nothing.
StorageKind storageKind(const QString& name, const ScriptType& task) {
  switch (DM().GetFieldType(name)) {
    case ftString:
    case ftWideString:
      return StorageKind::Text;
    case ftBlob:
    case ftMemo:
      return StorageKind::Document;
    case ftSmallint:
    case ftInteger:
      return task.Variable.contains(QLatin1String("Nominal")) ? StorageKind::Category
                                                              : StorageKind::Whole;
    case ftFloat:
      return StorageKind::Decimal;
    default:
      return StorageKind::None;
  }
}

// Split on LF only, with blank lines skipped, so codes count from 1 over the non-blank labels.
QStringList categoryLabels(const ScriptType& task) {
  QStringList labels;
  for (const QString& l : task.ValueLabels.split(QLatin1Char('\n')))
    if (!l.trimmed().isEmpty()) labels << aiDocTasksTrimControls(l);
  return labels;
}

// Existing labels are replaced, the first label getting code 1; a variable without info is left
// alone and no file is saved.
void setAnswerValueLabels(const QString& name, const QStringList& labels) {
  VariableInfo* info = FindVariableInfo(name);
  if (!info) return;
  info->ValueLabels.clear();
  info->LinkTo = -1;
  for (int i = 0; i < labels.size(); ++i) info->ValueLabels.add(i + 1, labels[i]);
  SaveValueLabelFile();
}

// One case's answer into the field of the record in edit mode.
void storeCaseAnswer(TDM& dm, const QString& name, int field, const QString& answer,
                     StorageKind kind, const QStringList& labels) {
  // A number that does not parse, or an answer matching no label (code 0), clears the field
  // instead of keeping an earlier value.
  switch (kind) {
    case StorageKind::Text:
      dm.SetFieldAsStringByIndex(field, answer);
      break;
    case StorageKind::Document:
      dm.SetFieldAsDocument(name, answer);
      break;
    case StorageKind::Whole: {
      const int v = ParseWholeNumber(answer);
      if (v == IntegerMissingCode)
        dm.ClearFieldByIndex(field);
      else
        dm.SetFieldAsIntegerByIndex(field, v);
      break;
    }
    case StorageKind::Decimal: {
      const double v = ParseDecimalNumber(answer);
      if (v == SystemMissingValue)
        dm.ClearFieldByIndex(field);
      else
        dm.SetFieldAsFloatByIndex(field, v);
      break;
    }
    case StorageKind::Category: {
      const int code = MatchCategory(labels, aiDocTasksTrimControls(answer));
      if (code == 0)
        dm.ClearFieldByIndex(field);
      else
        dm.SetFieldAsIntegerByIndex(field, code);
      break;
    }
    case StorageKind::None:
      break;
  }
}

}  // namespace

int CreateAnswerVariable(const QString& source, QString& name, const ScriptType& task,
                         const QString& answerFile) {
  // 3 is the width for non-string types; only types whose name contains "STRING" in any letter
  // case read the answer file to measure the longest answer, and an unreadable file then throws.
  int width = 3;
  if (task.Variable.toUpper().contains(QLatin1String("STRING"))) {
    QFile f(answerFile);
    if (!f.open(QIODevice::ReadOnly))
      throw std::runtime_error(
          ("Cannot read " + answerFile + ": " + f.errorString()).toStdString());
    QStringList lines;
    QByteArray buffer;
    while (!f.atEnd()) {
      QString line = QString::fromUtf8(ReadLineUpTo(f, 1 << 22, buffer));
      if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
      lines << line;
    }
    width = LongestAnswerWidth(lines);
  }
  const QString definition =
      AnswerVariableSpec(task.Variable, width, projectState().StringFieldType);
  TDM& dm = DM();
  const int result = dm.AddTargetVariable(source, name, false, definition);
  // Only a new variable (0) is emptied across all records and added to the variable list when it
  // is not there yet; other results come back unchanged.
  if (result == 0) {
    dm.ClearFieldsInAllRecords({name});
    if (!FindVariableInfo(name)) ReloadVariableListFromDM();
  }
  return result;
}

AnswerRun StoreAnswersInVariable(const QString& name, const ScriptType& task,
                                 const QString& answerFile, const QSet<int>& sent,
                                 const QString& label) {
  AnswerRun run;
  const StorageKind kind = storageKind(name, task);
  QStringList labels;
  // Value labels are set before the answers are read, so a category variable gets its labels even
  // when no answer arrives.
  if (kind == StorageKind::Category) {
    labels = categoryLabels(task);
    setAnswerValueLabels(name, labels);
  }
  // Only answers for records in `sent` are kept; the others are counted as unknown cases.
  const CaseAnswers answers = ReadCaseAnswers(answerFile, sent);
  run.unknownCases = answers.unknownCases;
  run.cutLines = answers.cutLines;
  if (kind != StorageKind::None && !answers.answers.isEmpty()) {
    TDM& dm = DM();
    const int field = dm.GetFieldIndex(name);
    const int n = std::max(1, dm.GetRecordCount());
    // One sweep over the table in record order instead of a move and a post per case.
    const std::vector<int> records(answers.answers.keyBegin(), answers.answers.keyEnd());
    QElapsedTimer progress;
    progress.start();
    dm.UpdateRecords(records, [&](int record) {
      storeCaseAnswer(dm, name, field, answers.answers.value(record), kind, labels);
      ++run.stored;
      if (progress.elapsed() > 500) {
        // The share is of all records in the table, not of the answers, so with few answers the
        // bar ends well below 100.
        ShowProgress(QStringLiteral("Saving data"), false, run.stored * 100.0 / n);
        progress.restart();
      }
    });
  }
  // The label and variable list are saved even when nothing was stored.
  SetVariableLabel(name, label);
  SaveVariableList();
  return run;
}

}  // namespace vx
