// AI tasks over the project's documents: script files, macros, blocks, prompts,
// answers stored into case variables, and the two dialogs driven from the
// project window's AI menu against a fake service on 127.0.0.1.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "FakeServer.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "ai/AIDocRuns.h"
#include "ai/AIDocTasks.h"
#include "ai/AIDocTransformFrm.h"
#include "ai/AIEngines.h"
#include "ai/AIExtractFrm.h"
#include "ai/AIHub.h"
#include "ai/AIMenuFrm.h"
#include "ai/AIScriptEditorFrm.h"
#include "ai/AIScriptSelectionFrm.h"
#include "ai/AISettings.h"
#include "ai/AIUsage.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "services/Folders.h"
#include "services/MissingValues.h"
#include "services/Progress.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// --- Script files ---------------------------------------------------------------------

QString scriptFile(const QString& folder, const QString& name, const QByteArray& text) {
  // The file name without the .aiscrt extension becomes the script's public name.
  const QString path = folder + "/" + name + ".aiscrt";
  test::writeAll(path, text);
  return path;
}

TEST(AIScripts, WrittenAndReadBack) {
  const QString folder = test::freshFolder("aiscript");
  ScriptType s;
  s.Name = "Tone";
  s.Description = "Finds the tone.\r\nSecond line";
  s.Role = "$ROLE$\r\nCareful";
  s.MultipleTask = "For each <n> give\r\nthe tone";
  s.SingleTask = "Give the tone of this document.";
  s.Warning = "Slow on small models";
  s.SingleLine = true;
  s.Blocksize = 2000;
  s.Variable = "Nominal/Ordinal";
  s.VariableName = "TONE";
  s.ValueLabels = "Negative\r\nNeutral\r\nPositive";
  s.TypeNo = 7;
  const QString path = folder + "/Tone check.aiscrt";
  // Writing uses CRLF lines after a UTF-8 byte-order mark, stores Type as 100 whatever TypeNo
  // holds, and joins multi-line values with a </n> marker.
  WriteScriptFile(path, s);
  const QByteArray bytes = test::readAll(path);
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFName=Tone\r\nType=100\r\n"));
  EXPECT_TRUE(bytes.endsWith("Value labels=Negative</n>Neutral</n>Positive\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), 12);
  ScriptType r;
  ASSERT_TRUE(RetrieveScriptInfo(path, r));
  EXPECT_EQ(r.PublicName, "Tone check");
  EXPECT_EQ(r.TypeNo, 100);
  for (auto f : {&ScriptType::Name, &ScriptType::Description, &ScriptType::Role,
                 &ScriptType::MultipleTask, &ScriptType::SingleTask, &ScriptType::Warning,
                 &ScriptType::Variable, &ScriptType::VariableName, &ScriptType::ValueLabels})
    EXPECT_EQ(r.*f, s.*f);
  EXPECT_TRUE(r.SingleLine);
  EXPECT_EQ(r.Blocksize, 2000);
  // Reading fills TranslateVariable with the same text as Variable.
  EXPECT_EQ(r.TranslateVariable, "Nominal/Ordinal");
}

TEST(AIScripts, ReadingRules) {
  const QString folder = test::freshFolder("aiscriptrules");
  const QByteArray tasks = "SingleTask=one\r\nMultipleTask=many\r\n";
  struct Case {
    const char* what;
    QByteArray text;
    bool valid;
  };
  // A blank before "=", a non-numeric Type or a missing SingleTask make the file invalid; a
  // non-numeric Blocksize only falls back to a default.
  const std::vector<Case> cases{
      {"marker in capitals", "Name=A\r\nRole=x</N>y\r\n" + tasks, true},
      {"key with a blank", "Name =A\r\n" + tasks, false},
      {"two role lines", "Name=A\r\nRole=first\r\nRole=second\r\n" + tasks, true},
      {"lower-case true", "Name=A\r\nSingle line=true\r\n" + tasks, true},
      {"block size not a number", "Name=A\r\nBlocksize=ten\r\n" + tasks, true},
      {"type not a number", "Name=A\r\nType=x\r\n" + tasks, false},
      {"no single task", "Name=A\r\nMultipleTask=many\r\n", false},
      {"no byte-order mark, LF lines", "Name=A\nSingleTask=s\nMultipleTask=m\n", true},
  };
  for (const Case& c : cases) {
    ScriptType s;
    EXPECT_EQ(RetrieveScriptInfo(scriptFile(folder, "s", c.text), s), c.valid) << c.what;
  }
  ScriptType s;
  RetrieveScriptInfo(scriptFile(folder, "a", cases[0].text), s);
  // The marker splits lines in capitals too, and a script without a Variable key reads as
  // Document.
  EXPECT_EQ(s.Role, "x\r\ny");
  EXPECT_EQ(s.Variable, "Document");
  RetrieveScriptInfo(scriptFile(folder, "b", cases[2].text), s);
  // A repeated key keeps its last value.
  EXPECT_EQ(s.Role, "second");
  RetrieveScriptInfo(scriptFile(folder, "c", cases[3].text), s);
  // Lower-case "true" leaves SingleLine off although the file stays valid.
  EXPECT_FALSE(s.SingleLine);
  RetrieveScriptInfo(scriptFile(folder, "d", cases[4].text), s);
  EXPECT_EQ(s.Blocksize, 10000);
  // A missing file throws rather than returning false.
  EXPECT_THROW(RetrieveScriptInfo(folder + "/missing.aiscrt", s), std::exception);
}

// --- Macros, prompts, blocks ------------------------------------------------------------

TEST(AIDocTasks, MacrosFromTheProjectOptions) {
  const QString folder = test::freshFolder("aimacros");
  // Macros read the GenAI section of the options file named here.
  OptionsFileName() = folder + "/HLDProj.vpj";
  WriteProjectString("GenAI", "About", "abc");
  WriteProjectString("GenAI", "Role", "a careful reader");
  // Macro names match in any case; a three-letter About gives an empty $TOPIC$, no Language gives
  // English, and $ROLE$ gets a "You are" prefix.
  EXPECT_EQ(ReplaceMacros("[$topic$] [$LANG$] [$Role$]"),
            "[] [English] [You are a careful reader]");
  WriteProjectString("GenAI", "About", "  speeches of 1990  ");
  WriteProjectString("GenAI", "Language", "French");
  // A longer About is trimmed and placed in a sentence.
  EXPECT_EQ(ReplaceMacros("$TOPIC$ in $LANG$"), "The data consist of speeches of 1990 in French");
  OptionsFileName().clear();
  // Both prompts of the own-question task start with $TOPIC$ left unexpanded; the multiple-case
  // form asks for "<n>" answer lines.
  ScriptType own = OwnQuestionTask();
  PutQuestion(own, "is it kind?");
  EXPECT_EQ(own.SingleTask, "$TOPIC$\r\nis it kind?");
  EXPECT_EQ(own.MultipleTask,
            "$TOPIC$\r\nFor each of the following documents identified with a \"<n>\" line where "
            "n is the document number, is it kind?\r\nDo not explain or comment, report only the "
            "document number and the result using a format like:\r\n<1>\r\nResponse");
}

TEST(AIDocTasks, ExtractionAndSummaryPrompts) {
  const QString opening =
      "You will find below documents identified by a \"<n>\"  where n represents the document "
      "number. ";
  // The prompts are compared as exact strings, doubled blanks included.
  EXPECT_EQ(ExtractionPrompt("taxes"),
            opening +
                "Please extract from those documents taxes.\r\nDo not summarize the text, only "
                "put together relevant text segments.\r\nYour response should consist of the "
                "document number <n> followed by the extracted text like the following "
                "example::\r\n\r\n<n>\r\nthe extracted text");
  const QString tail =
      "Your response should consist of the document number <n> followed by the text summary "
      "like the following example:\r\n\r\n<n>\r\nthe text summary";
  // The subject is trimmed into an "on ..." clause, while "trade" alone adds no clause.
  EXPECT_EQ(SummaryPrompt("  trade policy "),
            opening +
                "Please create for each document a comprehensive summary  on trade "
                "policy.\r\n" +
                tail);
  EXPECT_EQ(SummaryPrompt("trade"),
            opening + "Please create for each document a comprehensive summary " + tail);
}

// Records each block handed to the callback and empties the handed list.
struct Blocks {
  QList<QStringList> written;
  DocumentBlocks make(int limit, bool after) {
    return DocumentBlocks(limit, after, [this](QStringList& l) {
      written << l;
      l.clear();
    });
  }
};

TEST(AIDocTasks, BlocksForTheTransformation) {
  Blocks b;
  // With a limit of 30 and no closing after the limit, a case joins the current block only when it
  // fits, and a blank entry separates cases.
  DocumentBlocks blocks = b.make(30, false);
  blocks.add(1, {"aaaaaaaaaa"});      // 12 characters
  blocks.add(2, {"bbbbbbbbbb"});      // fits: 12 + 2 + 12 + "<2>"
  blocks.add(3, {QString(50, 'c')});  // longer than the limit: alone
  blocks.add(4, {"d", "e"});          // two variables
  blocks.finish();
  blocks.finish();  // nothing left: no empty block
  ASSERT_EQ(b.written.size(), 3);
  EXPECT_EQ(b.written[0], (QStringList{"<1>", "aaaaaaaaaa", "", "<2>", "bbbbbbbbbb"}));
  EXPECT_EQ(b.written[1], (QStringList{"<3>", QString(50, 'c')}));
  EXPECT_EQ(b.written[2], (QStringList{"<4>", "d", "e"}));
  EXPECT_EQ(blocks.blocks(), 3);
  // Every case added counts as sent, the oversized one included.
  EXPECT_EQ(blocks.sent(), (QSet<int>{1, 2, 3, 4}));
}

TEST(AIDocTasks, BlocksForExtractionCloseAfterTheCaseThatPassesTheLimit) {
  Blocks b;
  // With `after` true, a block closes once a case has pushed it past the limit, and each case ends
  // with a blank entry.
  DocumentBlocks blocks = b.make(30000, true);
  blocks.add(1, {QString(20000, 'a')});
  blocks.add(2, {QString(20000, 'b')});  // passes 30000: written with this case
  blocks.add(3, {"c"});
  blocks.finish();
  ASSERT_EQ(b.written.size(), 2);
  // Six entries: marker, text and blank for each of cases 1 and 2.
  EXPECT_EQ(b.written[0].size(), 6);
  EXPECT_EQ(b.written[0][3], "<2>");
  EXPECT_EQ(b.written[1], (QStringList{"<3>", "c", ""}));
}

// --- A fixture project ------------------------------------------------------------------

// Four cases: R3C_N0, NAME (text 20), SPEECH (document), OLD (integer).
class DocProject : public ::testing::Test {
 protected:
  // Program folders, options file and project paths point into a fresh folder; TearDown restores
  // the folders and clears the paths.
  void SetUp() override {
    folder = test::freshFolder("aidocproject");
    ProgramFolders& f = programFolders();
    saved = f;
    f.WorkFolder = folder + "/work/";
    f.PublicMakerFolder = folder + "/public/";
    f.AILogFile = f.PublicMakerFolder + "AI.Log";
    f.AIScriptsFolder = folder + "/AI Scripts/";
    QDir().mkpath(f.WorkFolder);
    QDir().mkpath(f.PublicMakerFolder);
    QDir().mkpath(f.AIScriptsFolder);
    OptionsFileName() = folder + "/HLDProj.vpj";
    projectState().ProjectFileName = folder + "/Speeches.tprj";
    const QString path = f.WorkFolder + "HLDProj.dbf";
    projectState().DataFileName = path;
    ClearFieldList();
    PendingFieldList() = "R3C_N0,C,12;NAME,NVARCHAR,20,0,NULL;SPEECH,BINARY,10,0;OLD,I,4,0,NULL;";
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    TDM& dm = DM();
    dm.Table1.close();
    dm.Table1.setFilter(QString());
    dm.Table1.setFiltered(false);
    dm.DataBackend = 1;
    // Code that reopens the data file gets the same table and a reloaded variable list.
    dm.ReopenDatafile = [this, path] {
      DM().OpenDataFile(path);
      ReloadVariableListFromDM();
    };
    dm.OpenDataFile(path);
    const char* speeches[] = {"We will cut taxes.", "Trade must be free.", "Schools first.",
                              "Roads and bridges."};
    // Records 1 to 4 hold ID1 to ID4, Speaker 1 to 4, the speeches and OLD values 100 to 103.
    for (int i = 0; i < 4; ++i) {
      dm.AppendRecord();
      dm.SetFieldAsString("R3C_N0", QString("ID%1").arg(i + 1));
      dm.SetFieldAsString("NAME", QString("Speaker %1").arg(i + 1));
      dm.SetFieldAsDocument("SPEECH", speeches[i]);
      dm.SetFieldAsInteger("OLD", 100 + i);
      dm.PostRecord();
    }
    ReloadVariableListFromDM();
    // A stop left set by an earlier test would cancel the runs here.
    stopFlag() = false;
  }
  void TearDown() override {
    DM().Table1.close();
    DM().ReopenDatafile = nullptr;
    programFolders() = saved;
    OptionsFileName().clear();
    projectState().ProjectFileName.clear();
    projectState().DataFileName.clear();
    stopFlag() = false;
  }
  QString answers(const QByteArray& text) {
    // Every call overwrites the same answer file.
    const QString path = folder + "/answers.out";
    test::writeAll(path, text);
    return path;
  }
  QString value(int record, const QString& name) {
    // Moves the current record as a side effect.
    DM().GoToRecord(record);
    return DM().GetFieldAsString(name);
  }
  bool isNull(int record, const QString& name) {
    DM().GoToRecord(record);
    return DM().IsFieldNull(DM().GetFieldIndex(name));
  }

  QString folder;
  ProgramFolders saved;
};

TEST_F(DocProject, AnswersStoredByKind) {
  test::ScopedInteraction ui;
  const QString file = answers(
      "\xEF\xBB\xBFpreamble\r\n<1> about 1,250 words\r\n<2>\r\n-3 points\r\n<3> 7/10\r\n"
      "<9> 99\r\n<4> Yes, 5\r\n");
  const QSet<int> sent{1, 2, 3, 4};
  ScriptType whole;
  whole.Variable = "Integer number";
  QString name = "COUNT";
  ASSERT_EQ(CreateAnswerVariable("SPEECH", name, whole, file), 0);
  // Case 9 is in the file but unsent, so it counts as unknown; stored counts all four sent cases,
  // case 4 included although its answer gives no number and stays null.
  const AnswerRun run = StoreAnswersInVariable(name, whole, file, sent, "Count - gpt-x");
  EXPECT_EQ(DM().GetFieldType("COUNT"), ftInteger);
  EXPECT_EQ(value(1, "COUNT"), "1250");
  EXPECT_EQ(value(2, "COUNT"), "-3");
  EXPECT_EQ(value(3, "COUNT"), "7");
  EXPECT_TRUE(isNull(4, "COUNT"));
  EXPECT_EQ(run.stored, 4);
  EXPECT_EQ(run.unknownCases, 1);
  EXPECT_EQ(GetVariableLabel("COUNT", false), "Count - gpt-x");

  ScriptType decimal;
  decimal.Variable = "Floating point number";
  const QString file2 = answers("<1> score 7.5 of 10\r\n<2> 1,250.5\r\n<3> .5\r\n<4> none\r\n");
  name = "SCORE";
  ASSERT_EQ(CreateAnswerVariable("SPEECH", name, decimal, file2), 0);
  StoreAnswersInVariable(name, decimal, file2, sent, "x");
  DM().GoToRecord(1);
  EXPECT_DOUBLE_EQ(DM().GetFieldAsFloat("SCORE"), 7.5);
  DM().GoToRecord(2);
  // "1,250.5" stores 1 and ".5" stores 5, as the plain parser reads them.
  EXPECT_DOUBLE_EQ(DM().GetFieldAsFloat("SCORE"), 1);
  DM().GoToRecord(3);
  EXPECT_DOUBLE_EQ(DM().GetFieldAsFloat("SCORE"), 5);
  EXPECT_TRUE(isNull(4, "SCORE"));
}

TEST_F(DocProject, CategoriesGetCodesAndLabels) {
  test::ScopedInteraction ui;
  ScriptType task;
  task.Variable = "Nominal/Ordinal";
  // The empty label line takes no code: Neutral 1, Positive 2, Very positive 3.
  task.ValueLabels = "Neutral\r\n\r\nPositive\r\nVery positive";
  const QString file =
      answers("<1> very positive overall\r\n<2> POSITIVE\r\n<3> none\r\n<4> Neutral\r\n");
  QString name = "TONE";
  ASSERT_EQ(CreateAnswerVariable("SPEECH", name, task, file), 0);
  StoreAnswersInVariable(name, task, file, {1, 2, 3, 4}, "Tone - m");
  EXPECT_EQ(value(1, "TONE"), "3");
  EXPECT_EQ(value(2, "TONE"), "2");
  // "none" matches no label and leaves the case null.
  EXPECT_TRUE(isNull(3, "TONE"));
  EXPECT_EQ(value(4, "TONE"), "1");
  EXPECT_EQ(GetValueLabelByName("TONE", "3", false), "Very positive");
}

TEST_F(DocProject, ReplacedVariableIsEmptiedAndUnsentCasesStayEmpty) {
  test::ScopedInteraction ui;
  ScriptType task;  // document
  const QString file = answers("<2> Good\r\noverall\r\n<4> injected\r\n<2> Later\r\n");
  QString name = "OLD";  // an existing variable with values in every case
  // Replacing an existing variable makes it a document field and empties every case before the
  // answers go in.
  ASSERT_EQ(CreateAnswerVariable("SPEECH", name, task, file), 0);
  const AnswerRun run = StoreAnswersInVariable(name, task, file, {1, 2, 3}, "t - m");
  EXPECT_EQ(DM().GetFieldType("OLD"), ftBlob);
  EXPECT_TRUE(value(1, "OLD").isEmpty());
  EXPECT_EQ(value(2, "OLD"), "Later");     // a repeated case keeps the later answer
  EXPECT_TRUE(value(4, "OLD").isEmpty());  // never sent
  // Case 4 is in the file but unsent, so it counts as unknown.
  EXPECT_EQ(run.unknownCases, 1);

  // Text widths: 997 characters after ">" give a text variable of width 999.
  ScriptType text;
  text.Variable = "Short string";
  const QString wide = answers("<1> " + QByteArray(996, 'x') + "\r\n");
  name = "WIDE";
  ASSERT_EQ(CreateAnswerVariable("SPEECH", name, text, wide), 0);
  EXPECT_EQ(DM().GetFieldLength("WIDE"), 999);
  // 998 characters right after the marker exceed the text width, so a document field is made.
  const QString wider = answers("<1>" + QByteArray(998, 'x') + "\r\n");
  name = "WIDER";
  ASSERT_EQ(CreateAnswerVariable("SPEECH", name, text, wider), 0);
  EXPECT_EQ(DM().GetFieldType("WIDER"), ftBlob);
}

TEST_F(DocProject, AnswersGoUnderTheNameTheDataModuleCreated) {
  test::ScopedInteraction ui;
  ScriptType task;
  const QString file = answers("<1> fine\r\n");
  QString name = "NOTE__";
  // The data module's cleaned name is written back, NOTE__ becoming NOTE, and storing must use it.
  ASSERT_EQ(CreateAnswerVariable("SPEECH", name, task, file), 0);
  EXPECT_EQ(name, "NOTE");
  StoreAnswersInVariable(name, task, file, {1}, "t - m");
  EXPECT_EQ(value(1, "NOTE"), "fine");
  name = "_bad";
  // A name starting with an underscore is refused with 1.
  EXPECT_EQ(CreateAnswerVariable("SPEECH", name, task, file), 1);
}

// Answers into the source variable itself: nothing is emptied, so cases that were not sent
// keep their values; the answers come unsorted while a case filter and another current case
// are in force, and text goes into the character field as text.
TEST_F(DocProject, AnswersReachOnlySentCasesWhateverTheOrderAndFilter) {
  test::ScopedInteraction ui;
  TDM& dm = DM();
  // Cases 1 and 2 are filtered out and the current record is 3; both the filter and the position
  // must survive the run.
  dm.SetFilterText("OLD > 101");
  bool on = true;
  dm.SetFiltered(on);
  dm.GoToRecord(3);
  ScriptType task;
  task.Variable = "Short string";
  const QString file = answers(
      "<4> Grüße aus Köln\r\n<1> injected\r\n<3> Third\r\nsecond line\r\n");
  QString name = "NAME";
  // Writing into the source variable itself returns 2 and empties nothing.
  ASSERT_EQ(CreateAnswerVariable("NAME", name, task, file), 2);
  // Case 1 is in the file but unsent, so it keeps Speaker 1 and counts as unknown.
  const AnswerRun run = StoreAnswersInVariable(name, task, file, {3, 4}, "t - m");
  EXPECT_EQ(run.stored, 2);
  EXPECT_EQ(run.unknownCases, 1);
  EXPECT_TRUE(dm.IsFiltered());
  EXPECT_EQ(dm.GetRecordNum(), 3);
  EXPECT_EQ(value(1, "NAME"), "Speaker 1");
  EXPECT_EQ(value(2, "NAME"), "Speaker 2");
  EXPECT_EQ(value(3, "NAME"), "Third\r\nsecond line\r\n");
  // Non-ASCII text comes back unchanged.
  EXPECT_EQ(value(4, "NAME"), QString::fromUtf8("Grüße aus Köln"));
  // The other fields of the written cases stay as they were.
  EXPECT_EQ(value(4, "OLD"), "103");
  EXPECT_EQ(value(3, "SPEECH"), "Schools first.");
}

// --- The dialogs from the project window's AI menu ------------------------------------------

class AiDialogs : public DocProject {
 protected:
  void SetUp() override {
    DocProject::SetUp();
    AIEngineSettings& e = aiEngineSettings();
    // One configured engine with a key and a last model; the OpenAI base address is pointed at the
    // fake server below.
    e.ConfiguredEngines = {{"OpenAI", 0}};
    e.EngineKeys = {{"OpenAI", "sk-test-key-123"}};
    e.HardwareCheckDone = true;
    programFolders().ProgramIniFile = folder + "/verbolex.ini";
    WriteProjectString("GenAI", "Last Model", "OpenAI\tgpt-4o");
    WriteProjectString("GenAI", "About", "speeches of candidates");
    aiHub().LastModel = "OpenAI\tgpt-4o";
    aiHub().ListofModels = LoadOrCreateModelTable();
    aiHub().setTransport(MakeHttpAiTransport());
    ASSERT_TRUE(SetAIBaseAddressForTest("OpenAI", QUrl(QString::fromLatin1(server.base()))));
    // Each request records the last message's content and gets reply_(n), n being the requests so
    // far, plus token usage; the reply's model name shows up in variable labels.
    server.answer = [this](const test::RecordedRequest& r) {
      const QJsonArray messages = QJsonDocument::fromJson(r.body)["messages"].toArray();
      users << messages.last()["content"].toString();
      QJsonObject reply{
          {"model", "gpt-4o-2024"},
          {"choices", QJsonArray{QJsonObject{
                          {"message", QJsonObject{{"content", reply_(int(users.size()))}}}}}},
          {"usage",
           QJsonObject{{"prompt_tokens", 10}, {"completion_tokens", 3}, {"total_tokens", 13}}}};
      return test::CannedAnswer{200, QJsonDocument(reply).toJson()};
    };
  }
  void TearDown() override {
    // Undoes the address and engine changes and drops the hub's stored responses.
    ResetAIBaseAddresses();
    aiEngineSettings() = AIEngineSettings{};
    aiHub().ResponseList.clear();
    DocProject::TearDown();
  }
  // The project window's menu with the two commands as the program wires them.
  QAction* menuItem(QWidget& parent, const char* name, AIMenuCommands commands) {
    QMenu* menu = CreateAIMenu(&parent, std::move(commands));
    // The test emits aboutToShow itself and expects the action enabled afterwards.
    Q_EMIT menu->aboutToShow();
    QAction* a = menu->findChild<QAction*>(name);
    EXPECT_TRUE(a && a->isEnabled());
    return a;
  }

  test::FakeServer server;
  QStringList users;
  // By default every request gets an empty answer.
  std::function<QString(int)> reply_ = [](int) { return QString(); };
};

TEST_F(AiDialogs, TransformationStoresEachCaseAnswer) {
  test::ScopedInteraction ui;
  ScriptType s;
  s.Name = "Tone";
  s.MultipleTask = "Tone of each document $TOPIC$";
  s.SingleTask = "Tone of this document";
  s.Variable = "Nominal/Ordinal";
  s.ValueLabels = "Negative\r\nPositive";
  WriteScriptFile(programFolders().AIScriptsFolder + "Tone.aiscrt", s);
  reply_ = [](int) {
    // LF line ends; "negative, clearly" matches Negative by containment, "unsure" matches nothing,
    // and <77> was never sent.
    return QString("<1> Positive\n<2>\nnegative, clearly\n<3> unsure\n<77> Positive");
  };
  QWidget parent;
  TAIDocTransformDlg dlg(&parent);
  dlg.currentVariable = [] { return QString("SPEECH"); };
  AIMenuCommands commands;
  commands.Transform = [&] {
    // The checks run once Execute has started the dialog's event loop.
    QTimer::singleShot(0, &dlg, [&] {
      EXPECT_EQ(dlg.ScriptList->currentText(), "Tone");
      EXPECT_EQ(dlg.ScriptList->itemText(dlg.ScriptList->count() - 1), "ASK YOUR OWN QUESTION...");
      EXPECT_EQ(dlg.VarListText(), "[SPEECH]");
      EXPECT_TRUE(dlg.isAllCases->isChecked());  // the stored default
      EXPECT_FALSE(dlg.OKBtn->isEnabled());      // no name yet
      dlg.NewVarName->setText("TONE");
      // setText does not emit textEdited, so the signal is sent by hand to enable OK.
      Q_EMIT dlg.NewVarName->textEdited("TONE");
      ASSERT_TRUE(dlg.OKBtn->isEnabled());
      dlg.OKBtn->click();
      // Rejecting a dialog still open lets Execute return instead of hanging the test.
      if (dlg.isVisible()) dlg.reject();
    });
    dlg.Execute();
  };
  menuItem(parent, "Analyzetransform1", commands)->trigger();
  // All four speeches went in one request.
  ASSERT_EQ(users.size(), 1);
  EXPECT_TRUE(
      users[0].contains("Tone of each document The data consist of speeches of candidates"));
  EXPECT_TRUE(users[0].contains("<1>\r\nWe will cut taxes.\r\n<2>\r\nTrade must be free."));
  EXPECT_EQ(dlg.LastRun().createdName, "TONE");
  // Codes follow the label order, Negative 1 and Positive 2; case 3 stays null.
  EXPECT_EQ(value(1, "TONE"), "2");
  EXPECT_EQ(value(2, "TONE"), "1");
  EXPECT_TRUE(isNull(3, "TONE"));
  EXPECT_EQ(dlg.LastRun().answers.unknownCases, 1);  // <77> was never sent
  EXPECT_EQ(GetVariableLabel("TONE", false), "Tone - gpt-4o-2024");
  EXPECT_EQ(GetValueLabelByName("TONE", "2", false), "Positive");
}

TEST_F(AiDialogs, AFailedBlockAsksWhetherToStoreTheAnswersSoFar) {
  test::ScopedInteraction ui;
  ScriptType s;
  s.Name = "Gist";
  s.MultipleTask = "Gist of each document";
  s.SingleTask = "Gist of this document";
  s.Blocksize = 25;  // one case a block
  WriteScriptFile(programFolders().AIScriptsFolder + "Gist.aiscrt", s);
  // With one case per block, request n carries case n, so the reply can name it.
  reply_ = [](int n) { return QString("<%1> gist %1").arg(n); };
  const auto ok = server.answer;
  server.answer = [&](const test::RecordedRequest& r) {
    // Two requests answered so far, so the third block fails with HTTP 400.
    if (users.size() == 2) return test::CannedAnswer{400, "{}"};  // the third block
    return ok(r);
  };
  QWidget parent;
  TAIDocTransformDlg dlg(&parent);
  dlg.currentVariable = [] { return QString("SPEECH"); };
  // Answers go to the error message and then to the keep-results question, in that order.
  ui->answers = {mrOk, mrYes};  // the error message, then "process results so far?"
  QTimer::singleShot(0, &dlg, [&] {
    dlg.isAllCases->setChecked(true);
    dlg.NewVarName->setText("GIST");
    Q_EMIT dlg.NewVarName->textEdited("GIST");
    dlg.OKBtn->click();
    if (dlg.isVisible()) dlg.reject();
  });
  dlg.Execute();
  EXPECT_TRUE(ui->texts("question").contains("Do you want to process results so far?"));
  EXPECT_EQ(value(1, "GIST"), "gist 1");
  EXPECT_EQ(value(2, "GIST"), "gist 2");
  EXPECT_TRUE(value(3, "GIST").isEmpty());  // its block failed
  EXPECT_TRUE(value(4, "GIST").isEmpty());  // never sent
}

TEST_F(AiDialogs, ExtractionSendsTheFixedPromptAndFillsADocumentVariable) {
  test::ScopedInteraction ui;
  reply_ = [](int) { return QString("<1>\nWe will cut taxes.\n<3>\nnothing"); };
  QWidget parent;
  TAIExtractDlg dlg(&parent);
  AIMenuCommands commands;
  commands.Extract = [&] {
    QTimer::singleShot(0, &dlg, [&] {
      EXPECT_EQ(dlg.DocList->currentText(), "SPEECH");
      dlg.TopicText->setPlainText("tax");
      EXPECT_FALSE(dlg.OKBtn->isEnabled());  // 3 characters
      dlg.TopicText->setPlainText("taxes");
      dlg.Varname->setText("OLD");  // existing: asked, then replaced and emptied first
      Q_EMIT dlg.Varname->textEdited("OLD");
      dlg.OKBtn->click();
      if (dlg.isVisible()) dlg.reject();
    });
    dlg.Execute();
  };
  ui->answers.push_back(mrYes);
  menuItem(parent, "Extractsummarize1", commands)->trigger();
  // The overwrite question names the variable.
  EXPECT_EQ(ui->texts("question").value(0), "Do you want to overwrite OLD");
  ASSERT_EQ(users.size(), 1);
  // The About text comes first, then a blank line and the fixed prompt.
  EXPECT_TRUE(users[0].startsWith("The data consist of speeches of candidates\r\n\r\n" +
                                  ExtractionPrompt("taxes")));
  // Answers on the lines after a marker keep their CRLF; case 2 got none and the replaced variable
  // was emptied.
  EXPECT_EQ(value(1, "OLD"), "We will cut taxes.\r\n");
  EXPECT_TRUE(value(2, "OLD").isEmpty());
  EXPECT_EQ(value(3, "OLD"), "nothing\r\n");
  EXPECT_EQ(GetVariableLabel("OLD", false), "Extraction - gpt-4o-2024");
}

TEST_F(AiDialogs, SummaryOfTheCurrentCaseGoesThroughTheQueryHub) {
  test::ScopedInteraction ui;
  QString shown;
  // A current-case summary is shown through the hub's showText hook instead of being stored.
  aiHub().hooks.showText = [&](const QString& text, const QString&) { shown = text; };
  reply_ = [](int) { return QString("A short summary."); };
  TAIExtractDlg dlg;
  QTimer::singleShot(0, &dlg, [&] {
    dlg.isSummary->setChecked(true);
    dlg.isCurrentCase->setChecked(true);
    EXPECT_TRUE(dlg.OKBtn->isEnabled());  // empty subject and no name
    dlg.OKBtn->click();
    if (dlg.isVisible()) dlg.reject();
  });
  // The current record decides which speech is sent.
  DM().GoToRecord(2);
  dlg.Execute();
  // The hook captures locals, so it is cleared before they go out of scope.
  aiHub().hooks.showText = nullptr;
  ASSERT_EQ(users.size(), 1);
  EXPECT_TRUE(users[0].contains(SummaryPrompt("")));
  EXPECT_TRUE(users[0].endsWith("Trade must be free.\r\n") ||
              users[0].contains("Trade must be free."));
  EXPECT_EQ(shown, "A short summary.");
}

// --- Scripts: the selection dialog and the editor ---------------------------------------

class ScriptDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder("aiscripts") + "/AI Scripts/";
    saved = programFolders();
    // The scripts folder points into a fresh folder; TearDown restores all program folders.
    programFolders().AIScriptsFolder = folder;
    QDir().mkpath(folder);
  }
  void TearDown() override { programFolders() = saved; }
  void put(const QString& where, const QString& name, const QByteArray& extra = {}) {
    // A minimal valid script: name, single and multiple task, then any extra lines.
    test::writeAll(where + name + ".aiscrt",
                   "Name=" + name.toUtf8() + "\r\nSingleTask=s\r\nMultipleTask=m\r\n" + extra);
  }
  QString folder;
  ProgramFolders saved;
};

TEST_F(ScriptDialogs, SelectionListsTicksAndMovesScripts) {
  test::ScopedInteraction ui;
  put(folder, "Tone");
  put(folder, "Topics");
  // OthersFolder makes the folder when it is missing.
  const QString others = OthersFolder(folder);  // created when missing
  EXPECT_TRUE(QDir(others).exists());
  put(others, "Tone");                    // byte-identical copy: removed without a question
  put(others, "Topics", "Role=old\r\n");  // differs: the user is asked (No keeps it)
  put(others, "Archive");
  // No to the only question, about the differing Topics copy, keeps that copy.
  ui->answers.push_back(mrNo);
  QWidget parent;
  AIMenuCommands commands;
  bool opened = false;
  commands.Scripts = [&] {
    TAIScriptSelectionDlg dlg(&parent);
    QTimer::singleShot(0, &dlg, [&] {
      opened = true;
      // Three scripts, each listed once though Topics is in both folders; Archive, only in the
      // others folder, starts unticked.
      ASSERT_EQ(dlg.ScriptList->count(), 3);
      EXPECT_EQ(dlg.ScriptList->item(0)->text(), "Archive");
      EXPECT_EQ(dlg.ScriptList->item(0)->checkState(), Qt::Unchecked);
      EXPECT_EQ(dlg.ScriptList->item(1)->checkState(), Qt::Checked);
      // On OK, ticking moves a script into the scripts folder and unticking moves it to the others
      // folder.
      dlg.ScriptList->item(0)->setCheckState(Qt::Checked);
      dlg.ScriptList->item(1)->setCheckState(Qt::Unchecked);
      dlg.OKBtn->click();
    });
    dlg.Execute();
  };
  QMenu* menu = CreateAIMenu(&parent, commands);
  Q_EMIT menu->aboutToShow();
  menu->findChild<QAction*>("Scripts1")->trigger();
  EXPECT_TRUE(opened);
  // The identical Tone copy was removed without asking; Tone itself then moved there when
  // unticked.
  EXPECT_EQ(ui->texts("question").size(), 1);
  EXPECT_TRUE(QFile::exists(folder + "Archive.aiscrt"));
  EXPECT_TRUE(QFile::exists(others + "Tone.aiscrt"));
  EXPECT_FALSE(QFile::exists(folder + "Tone.aiscrt"));
  EXPECT_TRUE(QFile::exists(others + "Topics.aiscrt"));
}

TEST_F(ScriptDialogs, NewScriptFromTheEditor) {
  test::ScopedInteraction ui;
  TAIScriptSelectionDlg dlg;
  dlg.onEditor = [](TAIScriptEditorDlg& e) {
    QTimer::singleShot(0, &e, [&e] {
      // Save stays disabled until both names and both tasks are filled.
      EXPECT_FALSE(e.SaveBtn->isEnabled());
      e.PublicName->setText("Tone check");
      e.ShortName->setText("Tone");
      e.MultipleTask->setPlainText("For each document <n> give the tone");
      e.SingleTask->setPlainText("Give the tone of this document");
      EXPECT_TRUE(e.SaveBtn->isEnabled());
      e.DocumentType->setCurrentIndex(2);  // Nominal/Ordinal needs two labels
      EXPECT_FALSE(e.SaveBtn->isEnabled());
      e.LabelList->setPlainText("Negative\nPositive");
      EXPECT_TRUE(e.SaveBtn->isEnabled());
      e.SaveBtn->click();
      e.reject();
    });
  };
  QTimer::singleShot(0, &dlg, [&] {
    dlg.NewBtn->click();
    EXPECT_EQ(dlg.ScriptList->count(), 1);
    dlg.reject();
  });
  dlg.Execute();
  ScriptType s;
  ASSERT_TRUE(RetrieveScriptInfo(folder + "Tone check.aiscrt", s));
  EXPECT_EQ(s.Variable, "Nominal/Ordinal");
  // Labels typed with LF come back with CRLF, the file takes the public name, and the block size
  // gets its default of 10000.
  EXPECT_EQ(s.ValueLabels, "Negative\r\nPositive");
  EXPECT_EQ(s.Blocksize, 10000);

  TAIScriptEditorDlg editor;
  put(folder, "Broken", "Type=x\r\n");
  // A non-numeric Type makes loading fail with a message.
  EXPECT_FALSE(editor.LoadScript(folder + "Broken.aiscrt"));
  EXPECT_EQ(ui->texts("message").value(0), "This script cannot be loaded!");
}

}  // namespace
