// The AI query hub: prompts, single requests and batches, answers, errors and
// back-off, prices and the usage log, custom questions and the answer window.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "FakeServer.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "ai/AIAnswers.h"
#include "ai/AICustomQfrm.h"
#include "ai/AIHub.h"
#include "ai/AIMenuFrm.h"
#include "ai/AIPhraseQueries.h"
#include "ai/AIPromptFrm.h"
#include "ai/AIQuestions.h"
#include "ai/AISettings.h"
#include "ai/AIUsage.h"
#include "ai/AIUsageFrm.h"
#include "ai/AIWordQueries.h"
#include "ai/TextEditor.h"
#include "data/ProjectState.h"
#include "services/Folders.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

using namespace vx;
using vx::test::ScopedInteraction;

namespace {

// Answers come back through the event loop, as the real client's do.
class FakeTransport final : public IAiTransport {
 public:
  // Every request passed to send, in call order; tests clear it between rows and read the model,
  // prompt, data and key that the hub filled in.
  std::vector<AIRequest> sent;
  // Status < 0: the request stays pending.
  std::function<AIAnswer(const AIRequest&, int count)> reply = [](const AIRequest&, int) {
    // The default reply is a 200 answer with one line "ok" and 10/5/15 tokens, so any test that
    // does not set its own reply still gets a successful answer.
    AIAnswer a;
    a.status = 200;
    a.lines = {"ok"};
    a.promptTokens = 10;
    a.completionTokens = 5;
    a.totalTokens = 15;
    a.serviceModel = "svc";
    return a;
  };
  // Called at the end of each send with the 1-based request count, after the answer (if any) has
  // been queued, so anything it queues runs after that answer.
  std::function<void(int count)> onSend;
  // True from send until the queued answer is delivered or cancel is called; busy() reports it to
  // the hub.
  bool pending = false;
  // Counts cancel calls, so a test can check that a stop reached the transport.
  int cancels = 0;

  // Records the request, asks reply for the answer with the 1-based count, and hands the answer
  // back through a zero-delay timer. So done never runs inside send, only once the hub returns to
  // the event loop. send always returns true and never writes the error string.
  bool send(const AIRequest& request, std::function<void(const AIAnswer&)> done,
            QString*) override {
    sent.push_back(request);
    const int count = int(sent.size());
    const AIAnswer a = reply(request, count);
    pending = true;
    // Each send and each cancel raises the generation; a queued answer whose generation no longer
    // matches is dropped. This lets cancel discard an answer already on its way, and a newer send
    // supersede an older one.
    const int generation = ++generation_;
    // A negative status queues nothing, so the request stays pending until cancel is called.
    if (a.status >= 0)
      QTimer::singleShot(0, &context_, [this, generation, done, a] {
        if (generation != generation_) return;
        pending = false;
        done(a);
      });
    if (onSend) onSend(count);
    return true;
  }
  bool busy() const override { return pending; }
  // Cancel bumps the generation so any queued answer is ignored, clears pending and counts the
  // call.
  void cancel() override {
    ++generation_;
    pending = false;
    ++cancels;
  }

 private:
  // The timers are bound to this object, so answers still queued when the transport is destroyed
  // are not delivered.
  QObject context_;
  int generation_ = 0;
};

// Time moves only when pause is called: each pause records its length, reports ticks at 0 and at
// the full length, then jumps the clock forward. It never blocks and ignores the stop predicate,
// so back-off and delay tests run instantly and read the waits from pauses.
class FakeClock final : public AiClock {
 public:
  // A fixed start time, so elapsed seconds and progress text depend only on the pauses and on what
  // tests add.
  QDateTime t{QDate(2026, 3, 2), QTime(12, 0)};
  std::vector<int> pauses;
  QDateTime now() const override { return t; }
  void pause(int ms, const std::function<bool()>&, const std::function<void(int)>& tick) override {
    pauses.push_back(ms);
    if (tick) tick(0);
    t = t.addMSecs(ms);
    if (tick) tick(ms);
  }
};

// Builds an answer with the given status, lines and raw text. Only status 200 gets token counts
// (100/20/120) and a service model; every other status has zero tokens.
AIAnswer answer(int status, QStringList lines = {}, QString raw = {}) {
  AIAnswer a;
  a.status = status;
  a.lines = std::move(lines);
  a.rawText = std::move(raw);
  if (status == 200) {
    a.promptTokens = 100;
    a.completionTokens = 20;
    a.totalTokens = 120;
    a.serviceModel = "svc-model";
  }
  return a;
}

// Each test gets a fresh folder for work files, the model table, the usage log and the ini files,
// three configured engines with keys, and a hub wired to the fake transport and clock.
class Hub : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder("hub");
    ProgramFolders& f = programFolders();
    // Kept so TearDown can put the program's folders back for later tests.
    saved = f;
    f.WorkFolder = folder + "/work/";
    f.PublicMakerFolder = folder + "/public/";
    f.AILogFile = f.PublicMakerFolder + "AI.Log";
    f.ProgramIniFile = folder + "/verbolex.ini";
    f.MakerIniFile = folder + "/tarnwick.ini";
    QDir().mkpath(f.WorkFolder);
    QDir().mkpath(f.PublicMakerFolder);
    OptionsFileName() = folder + "/HLDProj.vpj";
    projectState().ProjectFileName = folder + "/Speeches.tprj";
    AIEngineSettings& e = aiEngineSettings();
    // Ollama has an empty key, and its model comes from the local model list below.
    e.ConfiguredEngines = {{"OpenAI", 0}, {"Claude", 2}, {"Ollama", 6}};
    e.EngineKeys = {{"OpenAI", "sk-test-key-123"}, {"Claude", "cl-key-456"}, {"Ollama", ""}};
    // The local models as CRLF-terminated lines; "llama3:8b" is chosen by name in the model tests.
    e.LocalModelList = "llama3:8b\r\n";
    e.HardwareCheckDone = true;
    hub = std::make_unique<AiHub>();
    auto t = std::make_unique<FakeTransport>();
    // The raw pointers stay valid because the hub owns both objects until TearDown resets it.
    transport = t.get();
    hub->setTransport(std::move(t));
    auto c = std::make_unique<FakeClock>();
    clock = c.get();
    hub->setClock(std::move(c));
    // Loads the model table from the public folder, creating the file first when it is absent; one
    // test reads that file back.
    hub->ListofModels = LoadOrCreateModelTable();
    // Several error tests leave the stop flag set; each test starts with it cleared.
    stopFlag() = false;
  }
  void TearDown() override {
    // The hub goes first, so its transport and clock die before the folders and settings they used
    // are restored.
    hub.reset();
    programFolders() = saved;
    OptionsFileName().clear();
    projectState().ProjectFileName.clear();
    aiEngineSettings() = AIEngineSettings{};
    stopFlag() = false;
    // Several tests change the default locale for decimal parsing and formatting; it is reset here
    // even when they fail early.
    QLocale::setDefault(QLocale::c());
  }
  // Writes the choice to the project file and to the hub, so both places name the same engine and
  // model.
  void useEngine(const QString& engineAndModel) {
    WriteProjectString("GenAI", "Last Model", engineAndModel);
    hub->LastModel = engineAndModel;
  }
  // Clears the block counters, then saves each list as a data file numbered from 1; DataFileCount
  // ends equal to the number of blocks.
  void writeBlocks(const QList<QStringList>& blocks) {
    hub->DataFileCount = hub->TotalDataTokens = hub->MaxDataTokens = 0;
    for (QStringList b : blocks) hub->SaveDataFile(b);
  }
  // Reads the usage log as CRLF lines, skipping empty ones; the first line is the header when the
  // file exists.
  QStringList logLines() {
    return QString::fromUtf8(test::readAll(programFolders().AILogFile))
        .split("\r\n", Qt::SkipEmptyParts);
  }

  QString folder;
  ProgramFolders saved;
  std::unique_ptr<AiHub> hub;
  FakeTransport* transport = nullptr;
  FakeClock* clock = nullptr;
};

// --- Prompt assembly ------------------------------------------------------------------

TEST(AIText, TokenEstimateByCodeRange) {
  struct Row {
    QString text;
    int tokens;
  } rows[] = {
      {"abc", 1},                       // 0.75
      {QString("\x01\x02\t\r\n"), 0},   // control characters count nothing
      {"abcd", 1},                      // 1.0
      {"abcdef", 2},                    // 1.5 to the even 2
      {"abcdefghij", 2},                // 2.5 to the even 2
      {QString(5, QChar(0x00E9)), 2},   // 5 x 0.3 = 1.5
      {QString(10, QChar(0x00E9)), 3},  // 3.0
      {QString(10, QChar(0x0627)), 4},  // 10 x 0.35 = 3.5 to the even 4
      {QString(5, QChar(0x4E2D)), 2},   // 5 x 0.5 = 2.5 to the even 2
      {QString(3, QChar(0x4E2D)), 2},   // 1.5
  };
  // Each row's text sums per-character weights by code range and rounds half to even, as the row
  // comments show.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.toStdString());
    EXPECT_EQ(EstimateTokenCount(r.text), r.tokens);
  }
}

// A role or topic shorter than six characters adds nothing ("12345" and "abcde"); the role is
// trimmed before use. "English" with a capital adds no language line, while "english" adds one.
TEST_F(Hub, RoleTopicAndLanguageLinesNeedEnoughText) {
  struct Row {
    QString role, about, language;
    QString system, user;
  } rows[] = {
      {"12345", "abcde", "English", "", ""},
      {"123456", "abcdef", "english", "You are 123456\r\n",
       "The data consist of abcdef\r\n\r\n\r\nPlease answer in english\r\n"},
      {"  a historian  ", "", "", "You are a historian\r\n", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.role.toStdString());
    WriteProjectString("GenAI", "Role", r.role);
    WriteProjectString("GenAI", "About", r.about);
    WriteProjectString("GenAI", "Language", r.language);
    WriteProjectBool("GenAI", "Edit prompt", true);
    // Prepare clears and starts the texts; AddTopic and AddLanguage then append to UserTxt in that
    // order, so the topic comes before the language line.
    hub->Prepare();
    hub->AddTopic();
    hub->AddLanguage();
    EXPECT_EQ(hub->SystemTxt, r.system);
    EXPECT_EQ(hub->UserTxt, r.user);
  }
}

// When the model is not fixed ("Same model" off), the engine group is always shown and the prompt
// group follows "Edit prompt". With a fixed model, rules 0 and 101 open no window, while rules 10,
// 100 and any edited prompt show only the prompt group.
TEST(AIText, WindowLayoutBySettingsAndRuleType) {
  struct Row {
    bool sameModel, editPrompt;
    int rule;
    bool engine, prompt;
  } rows[] = {
      {false, false, 0, true, false},   {false, true, 0, true, true},
      {true, false, 0, false, false},  // no window: sent at once
      {true, false, 101, false, false}, {true, false, 10, false, true},
      {true, false, 100, false, true},  {true, true, 2, false, true},
  };
  for (const Row& r : rows) {
    // Layout depends only on the two settings and the rule type; no hub is needed.
    const AiPromptLayout l = PromptLayoutFor(r.sameModel, r.editPrompt, r.rule);
    EXPECT_EQ(l.engineGroup, r.engine) << r.rule;
    EXPECT_EQ(l.promptGroup, r.prompt) << r.rule;
  }
}

// With "Same model" on and the model taken from the "Model" setting, rule 2 needs no window and
// sends at once. Rule 10 needs one, and nothing is sent unless it ends with OK.
TEST_F(Hub, NoWindowSendsAtOnceAndWindowWaitsForOk) {
  ScopedInteraction ui;
  WriteProjectBool("GenAI", "Same model", true);
  WriteProjectString("GenAI", "Model", "OpenAI\tgpt-4o-mini");
  int shown = 0;
  hub->hooks.showWindow = [&] { ++shown; };
  // The answer arrives through the event loop, so ResponseList being filled shows Execute waits
  // for it before returning.
  hub->Execute(2, "Select phrases");
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].model, "gpt-4o-mini");
  EXPECT_EQ(hub->ResponseList, QStringList{"ok"});

  // This hook only counts; the window is never closed with OK, so the request count stays at one.
  hub->hooks.showWindow = [&] { ++shown; };  // closed without OK
  hub->Execute(10, "Explanation");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(transport->sent.size(), 1u);
}

TEST_F(Hub, ModelChoiceAndTemperature) {
  ScopedInteraction ui;
  struct Row {
    QString engineModel;
    double temperature;
    QString model;
  } rows[] = {
      {"OpenAI\to4-mini", 1.0, "o4-mini"},
      {"OpenAI\tgpt-4o-mini", 0.2, "gpt-4o-mini"},
      {"OpenAI\tDefault", 0.2, "gpt-4o-mini"},  // the model set earlier in the run
      // Claude's list has six entries, no seventh: its default model.
      {"Claude\tDefault", 0.2, "claude-3-5-sonnet-latest"},
      {"Ollama\tllama3:8b", 0.2, "llama3:8b"},
  };
  // "o4-mini" is not in the table; give it a row so it can be chosen.
  hub->ListofModels << "OpenAI\to4-mini\t200\t1.1\t4.4\tN";
  // Each row sets the engine and model directly on the hub. "o4-mini" is the one row expecting
  // temperature 1.0; the rest expect 0.2. No role is set in this test, so every request has an
  // empty system role.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.engineModel.toStdString());
    hub->LastModel = r.engineModel;
    hub->Execute(2, "x");
    ASSERT_FALSE(transport->sent.empty());
    EXPECT_EQ(transport->sent.back().model, r.model);
    EXPECT_DOUBLE_EQ(transport->sent.back().temperature, r.temperature);
    EXPECT_TRUE(transport->sent.back().systemRole.isEmpty());
  }
  // With a seventh entry, "Default" for Claude sends that one.
  hub->ListofModels << "Claude\tclaude-x\t200\t1\t1\tN";
  // With the extra Claude row added, "Default" now resolves to it.
  hub->LastModel = "Claude\tDefault";
  hub->Execute(2, "x");
  EXPECT_EQ(transport->sent.back().model, "claude-x");
}

// --- Batches --------------------------------------------------------------------------

TEST_F(Hub, BatchSendsEachBlockAndCollectsTheAnswers) {
  // The prompt's $LANG$ becomes "English" when no language is set. The blocks test empty-line
  // handling: block 1 has a single empty line, and block 2 has a single one and a run of two.
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  hub->Prepare();
  hub->UserTxt = "Name the themes in $LANG$.";
  writeBlocks({{"a1", "", "a2"}, {"b1", "", "b2", "", "", "b3"}, {"c1"}});
  EXPECT_EQ(hub->DataFileCount, 3);
  // Data files are written with a UTF-8 mark and CRLF line ends, one line per entry, empty lines
  // included.
  EXPECT_EQ(QFile::exists(AiHub::DataFileName(3)), true);
  EXPECT_TRUE(test::readAll(AiHub::DataFileName(1))
                  .startsWith("\xEF\xBB\xBF"
                              "a1\r\n\r\na2\r\n"));
  // Numbers each answer by request count and echoes the first data line, so the response file and
  // ResponseDict show which block gave which answer.
  transport->reply = [](const AIRequest& r, int n) {
    return answer(200, {QString("%1) answer to %2").arg(n).arg(r.data.section("\r\n", 0, 0))});
  };
  // Three blocks, rule 102: answers go to the response file and also to the numbered dictionary.
  EXPECT_TRUE(hub->ExecuteMultiple(3, 102, "Custom selection"));
  ASSERT_EQ(transport->sent.size(), 3u);
  EXPECT_EQ(transport->sent[0].data, "a1\r\na2\r\n") << "block 1 loses single empty lines";
  // The run of two empty lines in block 2 arrives as one.
  EXPECT_EQ(transport->sent[1].data, "b1\r\n\r\nb2\r\n\r\nb3\r\n") << "later ones keep them";
  EXPECT_EQ(transport->sent[0].prompt, "Name the themes in English.");
  EXPECT_EQ(QString::fromUtf8(test::readAll(AiHub::ResponseFileName())),
            "1) answer to a1\r\n2) answer to b1\r\n3) answer to c1\r\n");
  // "2) answer to b1" is stored under key 2 with the number and bracket removed.
  EXPECT_EQ(hub->ResponseDict.value(2), "answer to b1");
  EXPECT_EQ(hub->ResponseDict.size(), 3);
  // Data files are deleted after a batch finishes.
  EXPECT_FALSE(QFile::exists(AiHub::DataFileName(1)));
  // A 100 ms pause comes between blocks only: two pauses for three blocks.
  EXPECT_EQ(clock->pauses, (std::vector<int>{100, 100}));
  // Progress of block 2: one block took no time on the fake clock.
  bool eta = false;
  for (const auto& p : ui->progress)
    eta |= p.first == "Running OpenAI - gpt-4o (2 of 3)    Estimated time left: 0s";
  EXPECT_TRUE(eta);
  // The whole batch writes one usage line after the header, with the three requests' tokens
  // summed.
  const QStringList log = logLines();
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0], UsageLogHeader);
  // Fields as UsageLogLine writes them: project name from the project file, date, engine, model,
  // rule name, prompt, completion and total tokens, seconds, estimate and cost.
  const QStringList f = log[1].split('\t');
  EXPECT_EQ(f[0], "Speeches");
  EXPECT_EQ(f[2], "OpenAI");
  EXPECT_EQ(f[4], "Custom selection");
  // Three answers of 100/20/120 tokens give 300/60/360.
  EXPECT_EQ(f.mid(5, 3), (QStringList{"300", "60", "360"}));
  EXPECT_EQ(f[10], "0.00135");  // 300 x 2.5 + 60 x 10 per million
}

// Cancelling the prompt window ends the batch before any request. The data files stay, and a usage
// line with zero tokens is still written.
TEST_F(Hub, CancelledWindowEndsTheBatchAndKeepsTheBlocks) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  WriteProjectBool("GenAI", "Edit prompt", true);
  // The window hook stands in for the user pressing Cancel in the prompt window.
  hub->hooks.showWindow = [&] { hub->CancelBtnClick(); };
  writeBlocks({{"a"}, {"b"}});
  EXPECT_FALSE(hub->ExecuteMultiple(2, 100, "Extraction"));
  EXPECT_TRUE(transport->sent.empty());
  EXPECT_TRUE(QFile::exists(AiHub::DataFileName(2)));
  const QStringList log = logLines();
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[1].split('\t').mid(5, 3), (QStringList{"0", "0", "0"}));
}

// Block 2 never gets an answer. While the hub waits for it, the Stop flag and a timer tick cancel
// the request. The batch returns false, sends no third block, removes the data files and ends not
// busy.
TEST_F(Hub, StopDuringABatchCancelsThePendingRequest) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  writeBlocks({{"a"}, {"b"}, {"c"}});
  transport->reply = [](const AIRequest&, int n) {
    return n == 2 ? answer(-1) : answer(200, {"x"});
  };
  transport->onSend = [&](int n) {
    if (n != 2) return;
    // The Stop button, then the next tick of the progress timer.
    QTimer::singleShot(0, hub.get(), [&] {
      stopFlag() = true;
      hub->Timer1Timer();
    });
  };
  EXPECT_FALSE(hub->ExecuteMultiple(3, 100, "Extraction"));
  EXPECT_EQ(transport->sent.size(), 2u) << "no block after the stop";
  EXPECT_EQ(transport->cancels, 1);
  EXPECT_FALSE(QFile::exists(AiHub::DataFileName(3)));
  EXPECT_FALSE(hub->QueryBusy);
}

// A count of zero returns false and sends nothing.
TEST_F(Hub, NothingToSendIsNoBatch) {
  ScopedInteraction ui;
  EXPECT_FALSE(hub->ExecuteMultiple(0, 102, "Related phrases"));
  EXPECT_TRUE(transport->sent.empty());
}

// --- Answers --------------------------------------------------------------------------

TEST_F(Hub, TokenCountsAreMendedPerService) {
  ScopedInteraction ui;
  struct Row {
    QString engineModel;
    int prompt, completion, total;
    QString raw;
    int wantPrompt, wantCompletion, wantTotal;
  } rows[] = {
      {"Claude\tDefault", 30, 0, 120, "", 30, 120, 150},
      {"Claude\tDefault", 30, 40, 70, "", 30, 40, 70},
      {"Ollama\tllama3:8b", 0, 0, 0,
       R"({"model":"llama3","prompt_eval_count":26,"eval_count":290,"done":true})", 26, 290, 316},
      {"OpenAI\tgpt-4o", 11, 4, 15, "", 11, 4, 15},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.engineModel.toStdString());
    hub->LastModel = r.engineModel;
    // Captured by reference; the reply is replaced before the row goes out of scope.
    transport->reply = [&](const AIRequest&, int) {
      AIAnswer a = answer(200, {"x"}, r.raw);
      a.promptTokens = r.prompt;
      a.completionTokens = r.completion;
      a.totalTokens = r.total;
      return a;
    };
    hub->Execute(2, "x");
    EXPECT_EQ(hub->LastPromptTokens, r.wantPrompt);
    EXPECT_EQ(hub->LastCompletionTokens, r.wantCompletion);
    EXPECT_EQ(hub->LastTotalTokens, r.wantTotal);
  }
}

// Rule 10 shows the text with an info line. At 100 × 2.5 + 20 × 10 = 450 per million the cost
// prints as "$0.000". Rule 1 calls the handler registered for it. Rules 101 and 102 append to the
// response file, and 102 also fills ResponseDict. An unknown rule (7) shows its number and the
// text in a message.
TEST_F(Hub, AnswersGoWhereTheRuleTypeSays) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  QString shownText, shownInfo;
  hub->hooks.showText = [&](const QString& t, const QString& i) {
    shownText = t;
    shownInfo = i;
  };
  int topicNames = 0;
  // A handler registered for rule type 1; Execute with that rule calls it instead of showing text.
  hub->setAnswerHandler(1, [&] { ++topicNames; });
  transport->reply = [](const AIRequest&, int) { return answer(200, {"1. Red", "2) Blue: "}); };

  hub->Execute(10, "Explanation");
  EXPECT_EQ(shownText, "1. Red\r\n2) Blue: ");
  EXPECT_TRUE(
      shownInfo.startsWith("MODEL: OpenAI - svc-model    TOKENS prompt: 100    Response: 20"
                           "    Total: 120    COST: $0.000 "));
  hub->Execute(1, "Name Topics");
  EXPECT_EQ(topicNames, 1);
  hub->Execute(101, "Custom");
  hub->Execute(102, "Custom selection");
  EXPECT_EQ(QString::fromUtf8(test::readAll(AiHub::ResponseFileName())),
            "1. Red\r\n2) Blue: \r\n1. Red\r\n2) Blue: \r\n");
  // The trailing colon and blanks of "2) Blue: " are removed in the dictionary, though the
  // response file keeps the raw line.
  EXPECT_EQ(hub->ResponseDict.value(2), "Blue");
  ui->clear();
  // Earlier messages are cleared, so only the rule-7 message is checked.
  hub->Execute(7, "odd");
  EXPECT_EQ(ui->texts("message"), QStringList{"7\r\r1. Red\r\n2) Blue: "});
  // Single answers with tokens are logged one by one.
  EXPECT_EQ(logLines().size(), 1 + 5);
}

// Each status maps to one message. Status 400 appends the raw answer. Rows marked as questions add
// a 5-second retry offer. Refusing sets the stop flag after one request; accepting waits five
// one-second pauses and sends the same request again.
TEST_F(Hub, ServiceErrorsStopOrRetry) {
  const QString tooLong =
      "The system took too long to respond. You can try again\r\nor make some of the following "
      "adjustments:\r\n  - Increase the maximum waiting time.\r\n  - Simplify or shorten your "
      "request.\r\n  - Select a smaller or faster model.";
  struct Row {
    int status;
    QString message;
    bool question;  // AskRetry
  } rows[] = {
      {0, tooLong, true},
      {400, "Bad request!\r\n\r\n{\"error\":\"key ****\"}", false},
      {401, "Authorization failure! Check API Key.", false},
      {403, "Forbidden! Verify your API key or account permission.", false},
      {404, "Not found!", false},
      {409, "A Conflict occurs", false},
      {413, "The request exceeds the maximum size", false},
      {500, "Internal Server Error!", true},
      {502, "Temporary server issue! Do you want to retry?", true},
      {503, "Server Unavailable! Do you want to retry?", true},
      {504, "Gateway timeout! Do you want to retry?", true},
      {529, "Rate of requests exceeded! Wait!", true},
      {418, "Unhandled server response #418", false},
  };
  useEngine("OpenAI\tgpt-4o");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.status);
    // Refused retry: stop, one request only.
    {
      // No answers are queued, so the retry question is refused; the test expects the stop flag
      // set and a single request.
      ScopedInteraction ui;
      transport->sent.clear();
      transport->reply = [&](const AIRequest&, int) {
        return answer(r.status, {}, "{\"error\":\"key ****\"}");
      };
      hub->Execute(2, "x");
      EXPECT_EQ(transport->sent.size(), 1u);
      EXPECT_TRUE(stopFlag());
      const QString kind = r.question ? "question" : "message";
      ASSERT_EQ(ui->texts(kind).size(), 1);
      EXPECT_EQ(ui->texts(kind)[0],
                r.question ? r.message + " Do you want to retry in 5 seconds?" : r.message);
    }
    if (!r.question) continue;
    // Accepted retry: 5 one-second waits, then the same request again.
    ScopedInteraction ui;
    // Yes to the retry question.
    ui->answers = {mrYes};
    transport->sent.clear();
    clock->pauses.clear();
    transport->reply = [&](const AIRequest&, int n) {
      return n == 1 ? answer(r.status) : answer(200, {"fine"});
    };
    hub->Execute(2, "x");
    EXPECT_EQ(transport->sent.size(), 2u);
    // The 5-second wait is five one-second pauses, as the retry message says.
    EXPECT_EQ(clock->pauses, (std::vector<int>(5, 1000)));
    EXPECT_EQ(hub->ResponseList, QStringList{"fine"});
  }
}

// A 401 in a batch ends it after the first block; no later block is sent.
TEST_F(Hub, UnauthorisedStopsTheBatch) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  writeBlocks({{"a"}, {"b"}, {"c"}});
  transport->reply = [](const AIRequest&, int) { return answer(401); };
  EXPECT_FALSE(hub->ExecuteMultiple(3, 100, "Extraction"));
  EXPECT_EQ(transport->sent.size(), 1u);
}

// Each Claude 429 shows a "429b" message with the raw text, waits 10 s and raises the delay
// between requests. At the 30-second cap the user is asked once whether to stop; No lets the batch
// go on. So 15 limited sends, block 1's success and block 2 make 17.
TEST_F(Hub, RateLimitsBackOffAndAskOnceAtTheCap) {
  ScopedInteraction ui;
  ui->answers = {mrNo};  // keep going at 30 seconds
  useEngine("Claude\tclaude-3-opus-latest");
  writeBlocks({{"a"}, {"b"}});
  // Block 1 is rate-limited 15 times before it gets through.
  transport->reply = [](const AIRequest&, int n) {
    return n <= 15 ? answer(429, {}, "slow down") : answer(200, {"x"});
  };
  EXPECT_TRUE(hub->ExecuteMultiple(2, 100, "Extraction")) << "the limited block was sent again";
  EXPECT_EQ(transport->sent.size(), 17u);
  // Leaves only the delay paused before block 2, which the limits raised to 30000 ms.
  std::vector<int> delays;
  for (int p : clock->pauses)
    if (p != 10000) delays.push_back(p);
  // Each rate limit waits 10 s; the pause before block 2 is the raised delay.
  EXPECT_EQ(std::count(clock->pauses.begin(), clock->pauses.end(), 10000), 15);
  EXPECT_EQ(delays, std::vector<int>{30000});
  EXPECT_EQ(ui->texts("question"),
            QStringList{"Delay between requests is at 30 seconds. DO you want to stop?"});
  EXPECT_EQ(ui->texts("message").size(), 15);
  EXPECT_EQ(ui->texts("message")[0], "429b\tslow down");
}

// RequestDelay starts at 100 ms. The first 429 sets it to 5000, each later one adds 2000 up to
// 29000, and the next stops at the 30000 cap. That is 15 sends: 14 limited and one success. The
// cap question comes once.
TEST_F(Hub, RequestDelayClimbsByTwoSeconds) {
  ScopedInteraction ui;
  useEngine("Claude\tclaude-3-opus-latest");
  std::vector<int> seen;
  int limited = 0;
  transport->reply = [&](const AIRequest&, int) {
    seen.push_back(hub->RequestDelay);
    return ++limited <= 14 ? answer(429, {}, "x") : answer(200, {"x"});
  };
  // Set before Execute, so the first recorded value shows the starting delay.
  hub->RequestDelay = 100;
  hub->Execute(2, "x");
  std::vector<int> want{100};
  for (int d = 5000; d <= 29000; d += 2000) want.push_back(d);
  want.push_back(30000);
  EXPECT_EQ(seen, want);
  EXPECT_EQ(ui->texts("question").size(), 1);
}

// For OpenAI the wait is the time the service names plus 2000 ms: 20s gives 22000, 500ms gives
// 2500, and "1.5s" gives 3500 in the C locale. In German "1.5" counts as 1 s, giving 3000. A text
// asking to try again with no time waits 5000 ms; one with neither stops with a "429a" message
// after one request.
TEST_F(Hub, OpenAIRateLimitWaitsWhatTheServiceSays) {
  struct Row {
    QString raw;
    QLocale locale;
    int wait;  // 0: stopped with "429a"
  } rows[] = {
      {"Rate limit reached. Please try again in 20s. Visit", QLocale::c(), 22000},
      {"Please try again in 500ms. Visit", QLocale::c(), 2500},
      {"Please try again in 1.5s. Visit", QLocale::c(), 3500},
      {"Please try again in 1.5s. Visit", QLocale(QLocale::German), 3000},
      {"Please try again later", QLocale::c(), 5000},
      {"Too many requests", QLocale::c(), 0},
  };
  useEngine("OpenAI\tgpt-4o");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.raw.toStdString());
    // The default locale decides how the decimal in the service text is read.
    QLocale::setDefault(r.locale);
    ScopedInteraction ui;
    clock->pauses.clear();
    transport->sent.clear();
    transport->reply = [&](const AIRequest&, int n) {
      return n == 1 ? answer(429, {}, r.raw) : answer(200, {"x"});
    };
    hub->Execute(2, "x");
    if (r.wait == 0) {
      EXPECT_EQ(ui->texts("message"), QStringList{"429a\t" + r.raw});
      EXPECT_EQ(transport->sent.size(), 1u);
    } else {
      EXPECT_EQ(clock->pauses, std::vector<int>{r.wait});
      EXPECT_EQ(transport->sent.size(), 2u);
      EXPECT_TRUE(ui->texts("message").isEmpty());
    }
  }
}

// ParseRetryDelay returns 0 without the marker or when a number has no unit. ParseJsonCount
// returns 0 for a missing key and -1 when the value is not a number; a blank after the colon is
// accepted.
TEST(AIText, RetryDelayAndJsonCounts) {
  EXPECT_EQ(ParseRetryDelay("no marker", "Please try again in"), 0);
  EXPECT_EQ(ParseRetryDelay("Please try again in 12", "Please try again in"), 0);
  EXPECT_EQ(ParseRetryDelay("Please try again in 6m0s.", "Please try again in"), 6000);
  const QString raw = R"({"prompt_eval_count":26,"eval_count": 290,"x":1})";
  EXPECT_EQ(ParseJsonCount(raw, "prompt_eval_count"), 26);
  EXPECT_EQ(ParseJsonCount(raw, "eval_count"), 290);
  EXPECT_EQ(ParseJsonCount(raw, "missing"), 0);
  EXPECT_EQ(ParseJsonCount(R"({"eval_count":x1,)", "eval_count"), -1);
}

TEST(AIText, NumberedAnswerLines) {
  // A line starting with a number followed by "." or ")" or a blank is stored under that number,
  // with quotes and a trailing colon removed. Lines without a number go under -1. A repeated
  // number, or a later unnumbered line, replaces the earlier entry.
  QMap<int, QString> dict;
  AddResponseLines({"1. Red", "2) Blue: ", "Note", "3 \"Green\"", "2. Navy", "", "10-Gold*"}, dict);
  EXPECT_EQ(dict.value(1), "Red");
  EXPECT_EQ(dict.value(2), "Navy") << "a repeated number keeps the later line";
  EXPECT_EQ(dict.value(-1), "");  // the empty line came after "Note"
  EXPECT_EQ(dict.value(3), "Green");
  EXPECT_EQ(dict.value(10), "") << "no blank after the number: the rest goes with it";
  QMap<int, QString> note;
  // A lone unnumbered line is kept under -1.
  AddResponseLines({"Note"}, note);
  EXPECT_EQ(note.value(-1), "Note");
}

// Each timer tick rewrites the progress text with the whole seconds since QueryStart after a soft
// hyphen, replacing the previous count. In a batch, a text with an estimate instead shows
// SecondsLeft minus the seconds since BlockStart: 65 − 5 = 60, shown as "1m 0s".
TEST_F(Hub, ProgressTextCountsSeconds) {
  ScopedInteraction ui;
  hub->QueryBusy = true;
  hub->QueryStart = clock->t;
  clock->t = clock->t.addSecs(7);
  hub->ProgressText = "Running OpenAI - gpt-4o";
  hub->Timer1Timer();
  // The fake clock is 7 s past QueryStart.
  EXPECT_EQ(hub->ProgressText, QString("Running OpenAI - gpt-4o \u00AD 7s"));
  clock->t = clock->t.addSecs(1);
  hub->Timer1Timer();
  EXPECT_EQ(hub->ProgressText, QString("Running OpenAI - gpt-4o \u00AD 8s"));
  hub->MultipleMode = true;
  hub->ProgressText = "Running OpenAI - gpt-4o (1 of 3)";
  hub->Timer1Timer();
  EXPECT_EQ(hub->ProgressText, QString("Running OpenAI - gpt-4o (1 of 3) \u00AD 8s"));
  hub->ProgressText = "Running X - y (2 of 3)    Estimated time left: 9s";
  hub->SecondsLeft = 65;
  hub->BlockStart = clock->t.addSecs(-5);
  hub->Timer1Timer();
  // The estimate replaces the earlier "9s"; no elapsed-seconds suffix is added.
  EXPECT_EQ(hub->ProgressText, "Running X - y (2 of 3)    Estimated time left: 1m 0s");
  // Cleared so the hub is idle when the fixture destroys it.
  hub->QueryBusy = false;
  hub->MultipleMode = false;
}

// --- Prices and usage -----------------------------------------------------------------

TEST(AIPrices, ContextSizesAndPrices) {
  // Rows hold engine, model, context in K (optionally "/output"), input and output price per
  // million tokens, and a default flag. The "bad" row has a non-numeric price, and "none" a
  // non-numeric context.
  const QStringList table{"Engine\tModel\tContext\tInput $\tOutput $\tDefault",
                          "A\tsplit\t128/16\t1\t2\tN", "A\tnone\tx\t1\t2\tN",
                          "A\teight\t8\t0,5\t2\tY", "A\tbad\t8\tabc\t2\tN"};
  ModelPricing p = GetModelPricing(table, "A", "split", 10);
  EXPECT_EQ(p.label, "Context size: 128K - Output: 16K");
  EXPECT_EQ(p.contextSizeK, 128);  // limit 131072 tokens
  // "128/16" gives a 128K context, 131072 tokens. At exactly the limit the level is 1; one token
  // more gives 2.
  EXPECT_EQ(GetModelPricing(table, "A", "split", 131072).level, 1);
  EXPECT_EQ(GetModelPricing(table, "A", "split", 131073).level, 2);
  // A context that is not a number falls back to 64K.
  EXPECT_EQ(GetModelPricing(table, "A", "none", 0).contextSizeK, 64);
  struct Row {
    int size, level;
    QString label;
  } rows[] = {{4096, 0, "Context size: 8K"},
              {4097, 1, "WARNING! Context size: 8K"},
              {8193, 2, "ERROR: Context size: 8K"}};
  // For an 8K model, up to 4096 tokens (half the context) is level 0 with no hint. Above that up
  // to 8192 is a warning, and above 8192 an error; both levels carry a hint.
  for (const Row& r : rows) {
    p = GetModelPricing(table, "A", "eight", r.size);
    EXPECT_EQ(p.level, r.level) << r.size;
    EXPECT_EQ(p.label, r.label) << r.size;
    EXPECT_EQ(p.hint.isEmpty(), r.level == 0);
  }
  // "Default" picks the row flagged "Y", whose price is written with a comma, "0,5", and read as
  // 0.5.
  EXPECT_DOUBLE_EQ(GetModelPricing(table, "A", "Default", 0).inputPrice, 0.5);
  EXPECT_EQ(GetModelPricing(table, "A", "bad", 0).inputPrice, 0) << "no number, no price";
  // An unknown engine and model give an empty context in the label and no price.
  p = GetModelPricing(table, "B", "gone", 0);
  EXPECT_EQ(p.label, "Context size: K");
  EXPECT_EQ(p.inputPrice, 0);

  const QStringList builtIn = BuiltInModelTable();
  p = GetModelPricing(builtIn, "OpenAI", "Default", 0);
  EXPECT_DOUBLE_EQ(p.inputPrice, 2.5);  // the "gpt-4o" row
  EXPECT_DOUBLE_EQ(p.outputPrice, 10);
  EXPECT_TRUE(builtIn.contains("Claude\tclaude-3-5-haiku-latest\t200\t0.8\t4\tN"));
  // Every built-in row that is not empty has six tab-separated fields.
  for (const QString& row : builtIn)
    if (!row.isEmpty()) {
      EXPECT_EQ(row.count('\t'), 5) << row.toStdString();
    }
}

// SetUp created AI_Models.tsv in the public folder: a UTF-8 mark, the header, and an empty line
// before each new engine's rows. Cost follows the table: 1000 × 2.5 + 500 × 10 = 7500 per million
// = 0.0075.
TEST_F(Hub, ModelTableIsWrittenOnceAndCostsFollowIt) {
  const QByteArray file = test::readAll(programFolders().PublicMakerFolder + "AI_Models.tsv");
  EXPECT_TRUE(
      file.startsWith("\xEF\xBB\xBF"
                      "Engine\tModel\tContext\tInput $"));
  EXPECT_TRUE(file.contains("\r\n\r\nGemini\t"));
  hub->LastModel = "OpenAI\tgpt-4o";
  hub->EngineList = {"OpenAI"};
  hub->EngineIndex = 0;
  hub->SetEngineModel("OpenAI\tgpt-4o");
  // Loads the prices of the current engine and model, which RequestCost then uses.
  hub->GetModelPricing(0);
  hub->LastPromptTokens = 1000;
  hub->LastCompletionTokens = 500;
  EXPECT_DOUBLE_EQ(hub->RequestCost(), 0.0075);
}

// The date is written as a day number with a fraction (06:00 is .25), and seconds with one decimal
// (12.26 gives 12.3). The decimal sign follows the default locale when each line is written.
TEST(AIUsageLog, LinesInBothDecimalConventions) {
  AIUsageEntry e;
  e.project = "P";
  e.date = QDateTime(QDate(2026, 1, 1), QTime(6, 0));  // day 46023.25
  e.engine = "OpenAI";
  e.model = "gpt-4o";
  e.rule = "Generic";
  e.prompt = 1000;
  e.completion = 500;
  e.tokens = 1500;
  e.seconds = 12.26;
  e.estimate = 990;
  e.cost = 0.0075;
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(UsageLogLine(e),
            "P\t46023.25\tOpenAI\tgpt-4o\tGeneric\t1000\t500\t1500\t12.3\t990\t0.0075");
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(UsageLogLine(e),
            "P\t46023,25\tOpenAI\tgpt-4o\tGeneric\t1000\t500\t1500\t12,3\t990\t0,0075");
  // The first append creates the file and writes the header; the second only adds a line.
  const QString file = test::freshFolder("log") + "/AI.Log";
  AppendUsageLog(file, e);
  QLocale::setDefault(QLocale::c());
  AppendUsageLog(file, e);
  EXPECT_EQ(test::readAll(file),
            (UsageLogHeader +
             "\r\n"
             "P\t46023,25\tOpenAI\tgpt-4o\tGeneric\t1000\t500\t1500\t12,3\t990\t0,0075\r\n"
             "P\t46023.25\tOpenAI\tgpt-4o\tGeneric\t1000\t500\t1500\t12.3\t990\t0.0075\r\n")
                .toUtf8());
  // Both read back alike.
  const QList<QStringList> rows = UsageLogRows(file, "P", false, false);
  // Lines written in both conventions read back the same, and the seconds come back as elapsed
  // text.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][9], rows[1][9]);
  EXPECT_EQ(rows[0][8], "12.3s");
}

// Names are grouped ignoring case, so "openai"/"GPT-4o" joins "OpenAI - gpt-4o". "0,006" is read
// as 0.006 even in a US locale. The Claude line, with an empty completion and a total of "x",
// counts 10 tokens. Overall: 1000 + 3000 + 10 = 4010 prompt tokens and $0.004 + $0.006 = $0.01.
// Only "Mine" lines count under PROJECT.
TEST(AIUsageLog, SummaryByModelAndProject) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QString file = test::freshFolder("usage") + "/AI.Log";
  test::writeAll(
      file, (UsageLogHeader + "\r\n"
                              "Mine\t46000\tOpenAI\tgpt-4o\tA\t1000\t200\t1200\t1\t0\t0.004\r\n"
                              "Other\t46000\topenai\tGPT-4o\tB\t3000\t300\t3300\t1\t0\t0,006\r\n"
                              "Other\t46000\tClaude\tc\tB\t10\t\tx\t95.4\t0\t\r\n")
                .toUtf8());
  const UsageSummary s = SummarizeUsage(file, "Mine");
  const QList<QStringList> rows = UsageSummaryRows(s);
  ASSERT_EQ(rows.size(), 6);
  // Section totals show two-decimal dollars, while each model row shows six decimals. An empty row
  // separates the sections.
  EXPECT_EQ(rows[0], (QStringList{"OVERALL", "", "4,010", "500", "4,510", "$0.01"}));
  EXPECT_EQ(rows[1], (QStringList{"", "Claude - c", "10", "0", "10", "$0.000000"}));
  EXPECT_EQ(rows[2], (QStringList{"", "OpenAI - gpt-4o", "4,000", "500", "4,500", "$0.010000"}));
  EXPECT_EQ(rows[3], QStringList(6, ""));
  EXPECT_EQ(rows[4], (QStringList{"PROJECT", "", "1,000", "200", "1,200", "$0.00"}));
  EXPECT_EQ(rows[5], (QStringList{"", "OpenAI - gpt-4o", "1,000", "200", "1,200", "$0.004000"}));
  // With the third argument set, two of the three log lines are listed.
  EXPECT_EQ(UsageLogRows(file, "Mine", true, false).size(), 2) << "no tokens, not listed";
  EXPECT_EQ(UsageLogRows(file, "Mine", false, true)[0].size(), 11);
  // A missing file still gives three rows with zero totals.
  const QList<QStringList> none = UsageSummaryRows(SummarizeUsage(file + ".missing", "Mine"));
  EXPECT_EQ(none.size(), 3);
  EXPECT_EQ(none[0][5], "$0.00");
  QLocale::setDefault(QLocale::c());
}

// Under a minute the result has one decimal and "s", so 59.96 rounds to "60.0s" rather than "1m
// 0s". Longer times use whole hours, minutes and seconds: 3725 gives "1h 2m 5s".
TEST(AIUsageLog, ElapsedTimes) {
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(FormatElapsed(95.4), "1m 35s");
  EXPECT_EQ(FormatElapsed(12.26), "12.3s");
  EXPECT_EQ(FormatElapsed(3725), "1h 2m 5s");
  EXPECT_EQ(FormatElapsed(59.96), "60.0s");
}

// A folder at the log's path makes every append fail. The failure is reported once over two
// requests, and both answers still reach the response file.
TEST_F(Hub, LogFailureIsReportedOnceAndAnswersGoOn) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  QDir().mkpath(programFolders().AILogFile);  // a folder where the file should be
  hub->Execute(101, "Custom");
  hub->Execute(101, "Custom");
  EXPECT_EQ(ui->texts("error").size() + ui->texts("message").size(), 1);
  EXPECT_EQ(QString::fromUtf8(test::readAll(AiHub::ResponseFileName())), "ok\r\nok\r\n");
}

// --- Saved queries --------------------------------------------------------------------

TEST_F(Hub, SavedQueryComesBackWithThisProjectsRole) {
  WriteProjectString("GenAI", "Role", "a historian");
  WriteProjectString("GenAI", "About", "speeches of 1990");
  hub->EngineList = {"OpenAI", "Claude"};
  hub->EngineIndex = 1;
  // Filling the Claude model list first makes ModelIndex 2 refer to a Claude model; the saved file
  // names it.
  hub->EngineListChange();
  hub->ModelIndex = 2;
  hub->Temperature = 0.7;
  hub->SystemTxt = "You are a historian\r\nBe brief.";
  hub->UserTxt = "THE DATA CONSIST OF speeches of 1990\r\n\r\nList the themes.";
  const QString file = folder + "/query";
  hub->SaveQuery(file);
  const QByteArray text = test::readAll(file + ".aiscr");
  EXPECT_EQ(text,
            "\xEF\xBB\xBFVerbolex\r\n[RULE]\r\nSystem=$ROLE$</n>Be brief.\r\n"
            "User=$TOPIC$</n></n>List the themes.\r\nEngine=Claude\r\n"
            "Model=claude-3-haiku-20240307\r\nTemp=0.7\r\n");
  AiHub other;
  other.ListofModels = hub->ListofModels;
  other.EngineList = {"OpenAI", "Claude"};
  other.EngineIndex = 0;
  // Changed before loading, so the loaded system text shows the placeholder takes the role current
  // at load time.
  WriteProjectString("GenAI", "Role", "an economist");
  other.LoadQuery(file + ".aiscr");
  EXPECT_EQ(other.SystemTxt, "You are an economist\r\nBe brief.");
  EXPECT_EQ(other.UserTxt, "The data consist of speeches of 1990\r\n\r\nList the themes.");
  EXPECT_EQ(other.engineText(), "Claude");
  EXPECT_EQ(other.modelText(), "claude-3-haiku-20240307");
  EXPECT_DOUBLE_EQ(other.Temperature, 0.7);
}

// --- Custom questions and the answer window ------------------------------------------

TEST_F(Hub, CustomQuestionsRoundTrip) {
  SaveCustomQuestions("Custom Word Question", {"Line one\r\nline two", "Second question"});
  const QString stored = ReadIniString("Custom Word Question", "1", "");
  EXPECT_EQ(stored, QString("Line one\u2020line two"));
  EXPECT_EQ(LoadCustomQuestions("Custom Word Question"),
            (QStringList{"Line one\r\nline two", "Second question"}));
  QStringList many;
  for (int i = 1; i <= 31; ++i) many << QString("Question number %1").arg(i);
  SaveCustomQuestions("AI Assistant", many);
  // Saving a shorter list leaves no entries from the longer one.
  EXPECT_EQ(LoadCustomQuestions("AI Assistant").size(), 30) << "the 31st is dropped";
  SaveCustomQuestions("AI Assistant", {"Only this one"});
  EXPECT_EQ(LoadCustomQuestions("AI Assistant"), QStringList{"Only this one"});
  // A question needs ten characters after trimming.
  EXPECT_FALSE(QuestionAcceptable("  123456789  "));
  EXPECT_TRUE(QuestionAcceptable("1234567890"));
  QStringList list{"What is this?"};
  // Remembering ignores case, so an existing question is not added again.
  RememberQuestion(list, "WHAT IS THIS?");
  EXPECT_EQ(list.size(), 1);
  // The entry is cut at a word end when one fits, otherwise mid-word, and "..." is added; both
  // results fit the six-character test.
  EXPECT_EQ(ShortenEntry("a b c d", [](const QString& s) { return s.size() <= 6; }), "a b...");
  EXPECT_EQ(ShortenEntry("abcdefghij", [](const QString& s) { return s.size() <= 6; }), "abc...");
}

TEST_F(Hub, QuestionsWindowRemembersAndForgets) {
  SaveCustomQuestions("Custom TM question", {"An older question here"});
  TAIQuestionsDlg dlg;
  // Queued before Execute, so it runs once the dialog's event loop is going.
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_EQ(dlg.QueryList->count(), 1);
    // Nine characters keep OK disabled; two lines of text enable it.
    dlg.ExpressionStr->setPlainText("123456789");
    EXPECT_FALSE(dlg.OkBtn->isEnabled());
    dlg.ExpressionStr->setPlainText("Two lines\nof question");
    EXPECT_TRUE(dlg.OkBtn->isEnabled());
    dlg.OkBtn->click();
  });
  ASSERT_TRUE(dlg.Execute("Custom TM question"));
  // The question comes back with the editor's line break, but is saved with CRLF, first in the
  // list, before the older question.
  EXPECT_EQ(dlg.Question(), "Two lines\nof question");
  EXPECT_EQ(LoadCustomQuestions("Custom TM question"),
            (QStringList{"Two lines\r\nof question", "An older question here"}));
  QTimer::singleShot(0, &dlg, [&] {
    // Picking an entry fills the editor and enables ClearQuery. ClearQueryClick deletes the
    // current entry, and the deletion is kept though the dialog is then cancelled.
    dlg.SelectEntry(1);
    EXPECT_EQ(dlg.ExpressionStr->toPlainText(), "An older question here");
    EXPECT_TRUE(dlg.ClearQuery->isEnabled());
    dlg.QueryList->setCurrentIndex(1);
    dlg.ClearQueryClick();
    dlg.CancelBtn->click();
  });
  EXPECT_FALSE(dlg.Execute("Custom TM question"));
  EXPECT_EQ(LoadCustomQuestions("Custom TM question"), QStringList{"Two lines\r\nof question"});
}

TEST_F(Hub, AnswerWindowSavesUtf8WithMark) {
  ScopedInteraction ui;
  TTextEditorDlg dlg;
  const QString file = folder + "/answer.txt";
  // The scripted interaction supplies this path when Save has no file name and asks for one.
  ui->files = {file};
  QTimer::singleShot(0, &dlg, [&] {
    dlg.Memo1->setPlainText(QString("Résumé\nline 2"));
    dlg.Save1->trigger();  // no file name yet: Save As
    dlg.Exit1->trigger();
  });
  dlg.Execute();
  // The text is saved as UTF-8 with a mark, and the editor's line breaks become CRLF.
  EXPECT_EQ(test::readAll(file), "\xEF\xBB\xBFR\xC3\xA9sum\xC3\xA9\r\nline 2");
  EXPECT_EQ(dlg.FileName(), file);
  QTimer::singleShot(0, &dlg, [&] { dlg.Exit1->trigger(); });
  dlg.Execute();
  EXPECT_TRUE(dlg.FileName().isEmpty()) << "after Execute, Save asks again";
}

TEST_F(Hub, AnswerWindowWordWrapFromMenuAndToolBar) {
  TTextEditorDlg dlg;
  // Wrapping starts on with the button up: the button shows "wrapping off" and the menu item shows
  // "wrapping on".
  EXPECT_EQ(dlg.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_FALSE(dlg.WordWrapBtn->isChecked());
  dlg.WordWrap1->trigger();  // menu: off
  EXPECT_EQ(dlg.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(dlg.WordWrapBtn->isChecked()) << "the button is pressed while wrapping is off";
  dlg.WordWrapBtn->trigger();  // tool bar: on again
  EXPECT_EQ(dlg.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_TRUE(dlg.WordWrap1->isChecked());
  EXPECT_FALSE(dlg.WordWrapBtn->isChecked());
}

// --- The window and the usage dialog, offscreen ----------------------------------------

TEST_F(Hub, PromptWindowOkSendsWhatTheBoxesHold) {
  ScopedInteraction ui;
  WriteProjectBool("GenAI", "Edit prompt", true);
  useEngine("OpenAI\tgpt-4o");
  // The program's one hub with this test's transport.
  AiHub& program = aiHub();
  auto t = std::make_unique<FakeTransport>();
  FakeTransport* fake = t.get();
  program.setTransport(std::move(t));
  program.setClock(std::make_unique<FakeClock>());
  program.ListofModels = hub->ListofModels;
  program.LastModel = "OpenAI\tgpt-4o-mini";
  TAIPromptDlg dlg;
  QString shown;
  bool promptShownWhileAsking = true;
  program.hooks.showText = [&](const QString& text, const QString&) { shown = text; };
  // Checks at send time whether the prompt window is still open; the test expects it closed before
  // the request goes out.
  fake->onSend = [&](int) { promptShownWhileAsking = dlg.isVisible(); };
  program.Prepare();
  program.UserTxt = "Explain.";
  program.DataTxt = "some words";
  QTimer::singleShot(0, &dlg, [&] {
    // Both groups are shown, and the data box can be edited. The engine and model come from the
    // hub's LastModel, and the title shows the prompt token count.
    EXPECT_TRUE(dlg.GroupBox1->isVisible());
    EXPECT_TRUE(dlg.GroupBox2->isVisible());
    EXPECT_FALSE(dlg.DataTxt->isReadOnly());
    EXPECT_EQ(dlg.EngineList->currentText(), "OpenAI");
    EXPECT_EQ(dlg.ModelList->currentText(), "gpt-4o-mini");
    EXPECT_TRUE(dlg.windowTitle().startsWith("AI Query - Prompt tokens"));
    dlg.UserTxt->setPlainText("Explain briefly.");
    dlg.OKBtn->click();
  });
  program.Execute(10, "Explanation");
  ASSERT_EQ(fake->sent.size(), 1u);
  // The request carries what the boxes hold after editing, with the OpenAI key from the settings.
  EXPECT_EQ(fake->sent[0].prompt, "Explain briefly.");
  EXPECT_EQ(fake->sent[0].data, "some words");
  EXPECT_EQ(fake->sent[0].key, "sk-test-key-123");
  EXPECT_EQ(shown, "ok");
  EXPECT_FALSE(promptShownWhileAsking);
  // Puts the program hub back on real HTTP and the real clock, and drops the hook that captured
  // test locals.
  program.setTransport(MakeHttpAiTransport());
  program.setClock(std::make_unique<AiClock>());
  program.hooks.showText = nullptr;
}

TEST_F(Hub, UsageDialogFromTheAssistantMenu) {
  QLocale::setDefault(QLocale::c());
  // One log line for this project, so the summary has one model row and a project section.
  test::writeAll(
      programFolders().AILogFile,
      (UsageLogHeader + "\r\nSpeeches\t46000\tOpenAI\tgpt-4o\tA\t10\t5\t15\t1\t0\t0.1\r\n")
          .toUtf8());
  TAIUsageDlg* opened = nullptr;
  AIMenuCommands commands;
  // Runs when the menu's Usage action fires. It checks the summary grid: overall, the model row, a
  // blank row, then PROJECT. Choosing the project log hides that grid and shows the one-line log
  // grid.
  commands.Usage = [&] {
    TAIUsageDlg dlg;
    opened = &dlg;
    dlg.Execute(false);
    EXPECT_EQ(dlg.AGrid->item(1, 1)->text(), "OpenAI - gpt-4o");
    EXPECT_EQ(dlg.AGrid->item(3, 0)->text(), "PROJECT");
    dlg.rbProjectLog->click();
    EXPECT_FALSE(dlg.AGrid->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.BGrid->rowCount(), 1);
    EXPECT_EQ(dlg.UsageViewTitle(), "AI Engine Usage - Project log");
  };
  QWidget parent;
  QMenu* menu = CreateAIMenu(&parent, commands);
  // aboutToShow updates the menu items before the Usage action's state is read.
  Q_EMIT menu->aboutToShow();
  // Found by object name.
  QAction* usage = menu->findChild<QAction*>("Usage1");
  ASSERT_NE(usage, nullptr);
  EXPECT_TRUE(usage->isEnabled());
  usage->trigger();
  EXPECT_NE(opened, nullptr);
}

// --- End to end against a fake service ---------------------------------------------------

TEST_F(Hub, OneRequestAndOneBatchOverHttp) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  // Real HTTP transport against a local fake server, whose address replaces the OpenAI endpoint.
  hub->setTransport(MakeHttpAiTransport());
  test::FakeServer server;
  ASSERT_TRUE(SetAIBaseAddressForTest("OpenAI", QUrl(QString::fromLatin1(server.base()))));
  int calls = 0;
  // Each answer numbers its content by call count and reports 12/3/15 tokens with model
  // "gpt-4o-2024".
  server.answer = [&](const test::RecordedRequest&) {
    ++calls;
    return test::CannedAnswer{
        200, QString(R"({"model":"gpt-4o-2024","choices":[{"message":{"content":"%1) fine"}}],)"
                     R"("usage":{"prompt_tokens":12,"completion_tokens":3,"total_tokens":15}})")
                 .arg(calls)
                 .toUtf8()};
  };
  hub->Prepare();
  hub->UserTxt = "Say something";
  hub->Execute(2, "Generic");
  EXPECT_EQ(hub->ResponseList, QStringList{"1) fine"});
  // The model name the service reports is kept apart from the chosen one.
  EXPECT_EQ(hub->LastServiceModel, "gpt-4o-2024");
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].headers.value("authorization"), "Bearer sk-test-key-123");

  writeBlocks({{"a"}, {"b"}});
  // Two more calls answer "2) fine" and "3) fine", filed under keys 2 and 3. The batch's prompt
  // tokens are 2 × 12 = 24, so the single request before it is not counted.
  EXPECT_TRUE(hub->ExecuteMultiple(2, 102, "Related phrases"));
  EXPECT_EQ(server.requests.size(), 3u);
  EXPECT_EQ(hub->ResponseDict.value(2), "fine");
  EXPECT_EQ(hub->ResponseDict.value(3), "fine");
  EXPECT_EQ(hub->BatchPromptTokens, 24);
  ResetAIBaseAddresses();
}

// --- The main window's word queries -----------------------------------------------------

std::vector<SuggestionItem> suggestionTree(const QStringList& texts) {
  // Position 0 is the root heading at level 0; each text becomes a level-1 suggestion.
  std::vector<SuggestionItem> tree{{"Suggestions", 0}};
  for (const QString& t : texts) tree.push_back({t, 1});
  return tree;
}

TEST_F(Hub, WordItemsAreCutIntoBlocksAbove200Tokens) {
  // 40 items of 24 characters: 6 tokens each, plus the line breaks' nothing.
  QStringList items;
  // "item" plus a 20-digit zero-padded number makes 24 characters.
  for (int i = 0; i < 40; ++i) items << QString("item%1").arg(i, 20, 10, QChar('0'));
  // Reset so the block files are numbered from 1.
  hub->DataFileCount = 0;
  const int blocks = GatherIntoBlocks(*hub, items);
  // A block is written once its estimate passes 200: 34 items (204 tokens), then 6.
  ASSERT_EQ(blocks, 2);
  // Each item is written as one CRLF-ended line, so line breaks count items.
  EXPECT_EQ(QString::fromUtf8(test::readAll(AiHub::DataFileName(1))).count("\r\n"), 34);
  EXPECT_EQ(QString::fromUtf8(test::readAll(AiHub::DataFileName(2))).count("\r\n"), 6);
  EXPECT_EQ(hub->MaxDataTokens, 204);
}

TEST_F(Hub, PromptLinesOfTheWordQueries) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  WriteProjectString("GenAI", "About", "novels of Jane Austen");
  WriteProjectString("GenAI", "Language", "French");
  std::vector<SuggestionItem> tree = suggestionTree({"marriage (12)", "wedding (3)", "ball (2)"});
  // "2) related" is a reply fit for the related query; the other queries only need some answer.
  transport->reply = [](const AIRequest&, int) { return answer(200, {"2) related"}); };

  ASSERT_TRUE(SelectRelatedItems(*hub, "love", tree));
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].prompt,
            "The data consist of novels of Jane Austen\r\n\r\n"
            "Here are some words and phrases that may be related to the word \"love\"\r\n"
            "Please categorize those as \"synonym\", \"related\", \"unrelated\" or \"unknown\".\r\n"
            "Return one response per line with the item number and the category. It should "
            "look like this:\r\n1) related\r\nDo not add comments, reasoning, or explanation.\r\n"
            "\r\nPlease answer in French\r\n");
  EXPECT_EQ(transport->sent[0].data, "1) marriage\r\n2) wedding\r\n3) ball\r\n");

  transport->sent.clear();
  ASSERT_TRUE(CustomSelection(*hub, "that name a feast.", tree));
  EXPECT_EQ(transport->sent[0].prompt,
            "The data consist of novels of Jane Austen\r\n\r\n"
            "Please select from the following list of words and phrases that name a feast.\r\n"
            "Only return the matching item, one item per line.\r\n\r\n"
            "Do not add comment, reasoning, or explanation.\r\n\r\nPlease answer in French\r\n");
  EXPECT_EQ(transport->sent[0].data, "marriage\r\nwedding\r\nball\r\n");

  transport->sent.clear();
  ASSERT_TRUE(ExplainRelationship(*hub, "love", "marriage\u2020wedding"));
  EXPECT_EQ(transport->sent[0].prompt,
            "The data consist of novels of Jane Austen\r\n\r\n"
            "Here are some words that may be related to \"love\"\r\n"
            "Please explain succintly why they are related to love.\r\n"
            "If it is not related, just say \"not related\"\r\n\r\nPlease answer in French\r\n");
  EXPECT_EQ(transport->sent[0].data, "marriage\r\nwedding");

  transport->sent.clear();
  ASSERT_TRUE(AskAboutWords(*hub, "Which are nouns?", {"love", "marry"}));
  EXPECT_EQ(transport->sent[0].prompt,
            "The data consist of novels of Jane Austen\r\n\r\nWhich are nouns?\r\n\r\n"
            "Please answer in French\r\n");
  EXPECT_EQ(transport->sent[0].data, "love\r\nmarry\r\n");

  transport->sent.clear();
  WriteProjectString("GenAI", "Role", "a literary critic");
  ASSERT_TRUE(RunAIAssistant(*hub, "Who wrote Emma?"));
  EXPECT_EQ(transport->sent[0].systemRole, "You are a literary critic");
  EXPECT_EQ(transport->sent[0].prompt,
            "The data consist of novels of Jane Austen\r\n\r\nWho wrote Emma?\r\n\r\n"
            "Please answer in French\r\n");
}

// A numbered answer checks its item when the category is "related" or "synonym", in any case;
// "unrelated" and numbers past the list check nothing. The custom selection matches answer lines
// to item texts, ignoring case and counts, and hidden items are passed over.
TEST_F(Hub, AnswersCheckTheSuggestionsTheyName) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  struct Row {
    QStringList answer;
    std::vector<bool> checked;  // tree positions 1 to 3
  } related[] = {
      {{"3) Related"}, {false, false, true}},
      {{"3) unrelated"}, {false, false, false}},
      {{"9) related", "2) SYNONYM"}, {false, true, false}},
  };
  for (const Row& r : related) {
    SCOPED_TRACE(r.answer.join('|').toStdString());
    std::vector<SuggestionItem> tree = suggestionTree({"a (1)", "b (1)", "c (1)"});
    transport->reply = [&](const AIRequest&, int) { return answer(200, r.answer); };
    ASSERT_TRUE(SelectRelatedItems(*hub, "x", tree));
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(tree[p].checked, r.checked[p - 1]) << p;
  }
  std::vector<SuggestionItem> tree = suggestionTree({"Wedding Feast (2)", "ball (1)", "walk"});
  // Hidden, so "BALL" in the answer must leave it unchecked.
  tree[2].hidden = true;
  transport->reply = [](const AIRequest&, int) { return answer(200, {"wedding feast", "BALL"}); };
  ASSERT_TRUE(CustomSelection(*hub, "something", tree));
  EXPECT_TRUE(tree[1].checked);
  EXPECT_FALSE(tree[2].checked) << "hidden items take no part";
  EXPECT_FALSE(tree[3].checked);
}

// With no items, neither query is sent, both return false and no prompt lines are added. A
// relationship text of only blanks and line breaks also sends nothing.
TEST_F(Hub, NothingToAskSendsNothing) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  std::vector<SuggestionItem> tree = suggestionTree({});
  EXPECT_FALSE(CustomSelection(*hub, "anything at all", tree));
  EXPECT_FALSE(SelectRelatedItems(*hub, "x", tree));
  EXPECT_TRUE(hub->UserTxt.isEmpty()) << "no prompt lines without items";
  EXPECT_FALSE(ExplainRelationship(*hub, "x", "  \r\n "));
  EXPECT_TRUE(transport->sent.empty());
  // Checked lines drop the "(n)" count and end with CRLF.
  tree = suggestionTree({"a (1)", "b (2)"});
  tree[2].checked = true;
  EXPECT_EQ(CheckedSuggestionLines(tree), "b\r\n");
}

// Items are numbered by tree position, so a level-0 heading keeps its number but is not sent; an
// answer naming it checks nothing.
TEST_F(Hub, RelatedNumbersNameTheItemsAcrossHeadings) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  std::vector<SuggestionItem> tree = suggestionTree({"a (1)", "RELATED WORDS", "c (4)"});
  tree[2].level = 0;  // a second section heading
  transport->reply = [](const AIRequest&, int) {
    return answer(200, {"2) related", "3) related"});
  };
  ASSERT_TRUE(SelectRelatedItems(*hub, "x", tree));
  EXPECT_EQ(transport->sent[0].data, "1) a\r\n3) c\r\n");
  EXPECT_FALSE(tree[2].checked) << "a heading is never checked";
  EXPECT_TRUE(tree[3].checked);
}

// --- Phrases ------------------------------------------------------------------------------

TEST_F(Hub, PhraseClassificationBlocksAndAnswers) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  QStringList phrases;
  // 300 three-word phrases, sure to fill more than three blocks of 200 tokens.
  for (int i = 1; i <= 300; ++i) phrases << QString("Word%1 other%1 third%1").arg(i);
  // Only the first block's answer names phrases; the "999" entry has no phrase and is dropped.
  transport->reply = [](const AIRequest&, int count) {
    return count == 1 ? answer(200, {"1) noun phrase", "2)  verb phrase ", "999) noun phrase"})
                      : answer(200, {});
  };
  const QMap<int, QString> answers = ClassifyPhrases(*hub, phrases, QString());
  ASSERT_GT(hub->DataFileCount, 3);
  ASSERT_EQ(int(transport->sent.size()), hub->DataFileCount);
  int number = 0;
  // Phrases are sent lower-cased and numbered from 1 across blocks, whole lines only, in order.
  for (int b = 0; b < hub->DataFileCount; ++b) {
    const QStringList lines = transport->sent[b].data.split("\r\n", Qt::SkipEmptyParts);
    for (const QString& line : lines) {
      ++number;
      EXPECT_EQ(line, QString("%1) word%1 other%1 third%1").arg(number)) << "whole lines in order";
    }
    // Every block but the last passes 200 tokens only with its final line, so each is written as
    // soon as it passes.
    if (b + 1 < hub->DataFileCount) {
      EXPECT_GT(EstimateTokenCount(lines.join("\r\n")), 200);
      EXPECT_LE(EstimateTokenCount(lines.mid(0, lines.size() - 1).join("\r\n")), 200);
    }
  }
  EXPECT_EQ(number, 300);
  EXPECT_TRUE(transport->sent[0].prompt.contains(
      "Please categorize the following phrases using their grammatical categories.\r\n"
      "Return one response per line with the phrase number and the grammatical category. It "
      "should look like this:\r\n1) noun phrase\r\n\r\n"
      "Do not add comments, reasoning, or explanation.\r\n"));
  // Answer categories are trimmed of surrounding blanks.
  EXPECT_EQ(answers, (QMap<int, QString>{{1, "noun phrase"}, {2, "verb phrase"}}));

  transport->sent.clear();
  transport->reply = [](const AIRequest&, int) { return answer(200, {"1) place"}); };
  // A non-empty category text changes the prompt to name that category.
  ClassifyPhrases(*hub, {"New York"}, "by kind of place");
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_TRUE(transport->sent[0].prompt.startsWith(
      "Please categorize the following phrases by kind of place\r\n"
      "Return one response per line with the phrase number and the category name. The output "
      "should look like this:\r\n1) categoriy name\r\n\r\n"));
  EXPECT_EQ(transport->sent[0].data, "1) new york\r\n");
}

TEST_F(Hub, PhraseSuggestionsCheckedFromTheAnswers) {
  ScopedInteraction ui;
  useEngine("OpenAI\tgpt-4o");
  // Root, a heading, two suggestions, a heading, one more.
  auto tree = [] {
    // Positions hold root (0), heading (1), suggestions (2), heading (4) and suggestion (5);
    // headings are indented, and suggestions end with a count.
    std::vector<SuggestionItem> t = {{"NEW YORK CITY", 0},    {"  INCLUDES", 1},
                                     {"NEW YORK  (3)", 2},    {"YORK CITY  (2)", 2},
                                     {"  IS INCLUDED IN", 1}, {"NEW YORK CITY HALL  (4)", 2}};
    return t;
  };
  struct Row {
    QStringList answer;
    std::vector<bool> checked;  // positions 2, 3, 5
  } rows[] = {
      {{"2) Related "}, {true, false, false}},
      {{"2) unrelated"}, {false, false, false}},
      {{"3) SYNONYM", "4) related", "9) related"}, {false, true, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer.join('|').toStdString());
    std::vector<SuggestionItem> t = tree();
    transport->sent.clear();
    transport->reply = [&](const AIRequest&, int) { return answer(200, r.answer); };
    ASSERT_TRUE(SelectRelatedPhrases(*hub, "NEW YORK CITY", t));
    // Suggestions are sent without counts or trailing blanks and numbered 2, 3, 4, skipping
    // headings, so "4)" names position 5. Numbers beyond the list are ignored.
    EXPECT_EQ(transport->sent[0].data, "2) NEW YORK\r\n3) YORK CITY\r\n4) NEW YORK CITY HALL\r\n");
    EXPECT_TRUE(transport->sent[0].prompt.contains(
        "Here are some phrases and words that may be related to the phrase \"NEW YORK CITY\""));
    EXPECT_EQ(t[2].checked, r.checked[0]);
    EXPECT_EQ(t[3].checked, r.checked[1]);
    EXPECT_EQ(t[5].checked, r.checked[2]);
  }
  std::vector<SuggestionItem> t = tree();
  // Hidden, so it takes no part in the custom selection below.
  t[3].hidden = true;
  transport->reply = [](const AIRequest&, int) { return answer(200, {"new york city hall"}); };
  ASSERT_TRUE(CustomPhraseSelection(*hub, "that name buildings", t));
  EXPECT_TRUE(t[5].checked) << "lower-case answer";
  EXPECT_FALSE(t[2].checked);
  // Only blanks and line breaks: nothing is sent and the call returns false.
  EXPECT_FALSE(ExplainPhraseRelationship(*hub, "x", " \r\n"));

  transport->sent.clear();
  transport->reply = [](const AIRequest&, int) { return answer(200, {"new york"}); };
  // An empty question uses the incomplete-phrases prompt. The phrases go out lower-cased under the
  // numbers given.
  ASSERT_TRUE(AskAboutPhrases(*hub, QString(), {{2, "NEW YORK"}, {3, "YORK CITY"}}));
  EXPECT_EQ(transport->sent[0].prompt,
            "Can you identify phrases that are incomplete\r\nOnly list those incomplete "
            "phrases. One per line.  Don't provide any explanation or comment\r\n\r\n");
  EXPECT_EQ(transport->sent[0].data, "2) new york\r\n3) york city\r\n");
}

}  // namespace
