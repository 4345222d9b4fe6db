/*
 * Runs prompts against AI services for the program: it builds the system, user and data texts,
 * sends them through a replaceable transport and routes each answer by rule type to the screen, a
 * response file or a dictionary. Single requests go through Execute, which waits in nested event
 * loops until GetResult or a cancel calls wake. Batches first write numbered data files with
 * SaveDataFile, then ExecuteMultiple sends them one after another with a growing pause after rate
 * limits. Token counts and prices feed the caption, the status text and a usage log, and prompts
 * can be saved to and loaded from a small key=value file.
 */
#include "ai/AIHub.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <stdexcept>

#include "ai/AIAnswers.h"
#include "ai/AIQueryLines.h"
#include "ai/AISettings.h"
#include "data/ProjectState.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Keeps one query at a time. Each send or cancel raises a generation number, and the finished
// handler drops any answer whose generation is no longer current, so a cancelled or replaced query
// can never reach done.
class HttpAiTransport final : public IAiTransport {
 public:
  bool send(const AIRequest& request, std::function<void(const AIAnswer&)> done,
            QString* error) override {
    dropQuery();
    query_ = new AIQuery;
    const int generation = ++generation_;
    // The query itself is the connection's context object, so the connection goes away when
    // deleteLater removes the query.
    QObject::connect(query_, &AIQuery::finished, query_,
                     [this, generation, done](const AIAnswer& answer) {
                       if (generation != generation_) return;
                       busy_ = false;
                       done(answer);
                     });
    // On a failed start busy_ is not set and the caller gets the error text through error.
    if (!query_->start(request, error)) return false;
    busy_ = true;
    return true;
  }
  bool busy() const override { return busy_; }
  void cancel() override {
    ++generation_;
    busy_ = false;
    if (query_) query_->cancel();
  }
  ~HttpAiTransport() override { dropQuery(); }

 private:
  // The finished signal may still be on the stack, so the query goes later.
  void dropQuery() {
    if (!query_) return;
    query_->cancel();
    query_->deleteLater();
    query_ = nullptr;
  }
  AIQuery* query_ = nullptr;
  int generation_ = 0;
  bool busy_ = false;
};

// Turns any mix of line endings into CRLF: CRLF and lone CR first become LF, then every LF becomes
// CRLF, so "a\rb\nc" gives "a\r\nb\r\nc" and existing CRLFs are not doubled.
QString crlfLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Returns an empty string when the file cannot be opened; a leading byte order mark is removed.
QString readUtf8(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

// The default each service gets when no model was chosen in this run.
QString defaultModel(const QStringList& table, const QString& engine) {
  // Rows are tab separated: field 0 is the engine, field 1 the model and "Y" in field 5 marks that
  // engine's default; the first marked row wins, and an engine with no marked row gets an empty
  // name unless it is DeepSeek.
  for (const QString& row : table) {
    const QStringList f = row.split(QLatin1Char('\t'));
    if (f.value(0) == engine && f.value(5) == QLatin1String("Y")) return f.value(1);
  }
  if (engine == QLatin1String("DeepSeek")) return QStringLiteral("deepseek-chat");
  return {};
}

QString projectTrimmed(const QString& key) {
  return ReadProjectString(QStringLiteral("GenAI"), key).trimmed();
}

}  // namespace

std::unique_ptr<IAiTransport> MakeHttpAiTransport() { return std::make_unique<HttpAiTransport>(); }

// Waits ms milliseconds in slices of at most 100 ms, each run in a nested event loop, so the
// interface keeps working and stop is checked after every slice. tick gets the elapsed time capped
// at ms about every 500 ms: for ms = 1200 it fires near 0, 500 and 1000 before the wait ends.
void AiClock::pause(int ms, const std::function<bool()>& stop,
                    const std::function<void(int)>& tick) {
  QElapsedTimer timer;
  timer.start();
  qint64 nextTick = 0;
  for (;;) {
    const qint64 elapsed = timer.elapsed();
    if (tick && elapsed >= nextTick) {
      tick(int(std::min<qint64>(elapsed, ms)));
      nextTick += 500;
    }
    if (elapsed >= ms || (stop && stop())) break;
    QEventLoop loop;
    QTimer::singleShot(int(std::min<qint64>(100, ms - elapsed)), &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// The first member is the reverse of sameModel; the second is true when editPrompt is set or for
// rule types 10 and 100.
AiPromptLayout PromptLayoutFor(bool sameModel, bool editPrompt, int ruleType) {
  return {!sameModel, editPrompt || ruleType == 10 || ruleType == 100};
}

// Function-local static: one hub for the whole program, built on the first call.
AiHub& aiHub() {
  static AiHub hub;
  return hub;
}

AiHub::AiHub() : transport_(MakeHttpAiTransport()), clock_(std::make_unique<AiClock>()) {
  // Every 500 ms Timer1Timer refreshes the elapsed time in the progress text and reacts to a stop
  // request.
  timer1_.setInterval(500);
  connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

AiHub::~AiHub() = default;

void AiHub::setTransport(std::unique_ptr<IAiTransport> transport) {
  transport_ = std::move(transport);
}
void AiHub::setClock(std::unique_ptr<AiClock> clock) { clock_ = std::move(clock); }
// GetResult calls the handler stored for the current rule type after its own handling of a
// successful answer.
void AiHub::setAnswerHandler(int ruleType, std::function<void()> handler) {
  handlers_.insert(ruleType, std::move(handler));
}

// The block number is the file extension, so block 3 is AI_DATA.3; SaveDataFile counts from 1 and
// ExecuteMultiple reads from 1.
QString AiHub::DataFileName(int block) {
  return programFolders().WorkFolder + QStringLiteral("AI_DATA.") + QString::number(block);
}
QString AiHub::ResponseFileName() {
  return programFolders().WorkFolder + QStringLiteral("AI_Response.out");
}

void AiHub::Create() {
  ResponseLanguage = projectTrimmed(QStringLiteral("Language"));
  if (ResponseLanguage.isEmpty()) ResponseLanguage = QStringLiteral("English");
  LastModel = ReadIniString(QStringLiteral("GenAI"), QStringLiteral("Last Model"), QString(), true);
  ListofModels = LoadOrCreateModelTable();
  // The stored timeout is in seconds; requests take it in milliseconds.
  QueryTimeout() = ReadAITimeoutSeconds() * 1000;
  const QString temp =
      ReadIniString(QStringLiteral("GenAI"), QStringLiteral("Default temp"), QString(), true);
  // A stored temperature is clamped to 0..2, so 2.5 becomes 2.0; a value that cannot be read
  // leaves Temperature as it was.
  if (double t = 0; ReadAnySepNumber(temp, t)) Temperature = std::clamp(t, 0.0, 2.0);
}

void AiHub::Destroy() {
  try {
    WriteIniString(QStringLiteral("GenAI"), QStringLiteral("Last model"), LastModel, true);
    WriteIniString(QStringLiteral("GenAI"), QStringLiteral("Default temp"),
                   LocaleGeneral(Temperature), true);
  } catch (...) {
    // Settings are written at exit; a read-only settings file costs only these values.
  }
}

// --- Prompt assembly --------------------------------------------------------------------

void AiHub::Prepare() {
  // Prompt assembly order: project options are set up if none are saved, the three boxes are
  // emptied, then the role line goes into the system text.
  if (AIProjectOptions::Load().isEmpty() && hooks.setIfEmpty) hooks.setIfEmpty();
  SystemTxt.clear();
  UserTxt.clear();
  DataTxt.clear();
  AddRole();
}

// Adds a CRLF first when the box does not end a line, so box "a" plus "b" gives "a\r\nb\r\n"; an
// empty line adds a blank line.
void AddPromptLine(QString& box, const QString& line) {
  if (!box.isEmpty() && !box.endsWith(QLatin1Char('\n'))) box += QStringLiteral("\r\n");
  box += line + QStringLiteral("\r\n");
}

// The fixed wording asks for bare items, one per line, so the answer lines can be read back as
// list entries.
void AddSelectionRequest(QString& box, const QString& question) {
  AddPromptLine(box,
                QStringLiteral("Please select from the following list of words and phrases ") +
                    question);
  AddPromptLine(box, QStringLiteral("Only return the matching item, one item per line."));
  AddPromptLine(box, QString());
  AddPromptLine(box, QStringLiteral("Do not add comment, reasoning, or explanation."));
}

// Asks for answers in the form "1) related", one per line, so each answer line pairs an item
// number with one of four categories.
void AddRelatedCategoryRequest(QString& box) {
  AddPromptLine(box, QStringLiteral("Please categorize those as \"synonym\", \"related\", "
                                    "\"unrelated\" or \"unknown\"."));
  AddPromptLine(box, QStringLiteral("Return one response per line with the item number and "
                                    "the category. It should look like this:"));
  AddPromptLine(box, QStringLiteral("1) related"));
  AddPromptLine(box, QStringLiteral("Do not add comments, reasoning, or explanation."));
}

// Reads the response file that batch rule types append to; a missing file gives an empty list.
QStringList ResponseFileLines() {
  QFile f(AiHub::ResponseFileName());
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return SplitTextLines(text);
}

void ResetDataCounters(AiHub& hub) {
  hub.DataFileCount = hub.TotalDataTokens = hub.MaxDataTokens = 0;
}

void AiHub::AddRole() {
  const QString role = projectTrimmed(QStringLiteral("Role"));
  // A role of five characters or fewer is treated as absent and adds nothing.
  if (role.size() > 5) AddPromptLine(SystemTxt, QStringLiteral("You are ") + role);
}

void AiHub::AddTopic() {
  const QString about = projectTrimmed(QStringLiteral("About"));
  // Same five-character threshold as AddRole; a topic also adds a blank line after it.
  if (about.size() <= 5) return;
  AddPromptLine(UserTxt, QStringLiteral("The data consist of ") + about);
  AddPromptLine(UserTxt, QString());
}

void AiHub::AddLanguage() {
  const QString language = projectTrimmed(QStringLiteral("Language"));
  // English or no language adds nothing, since no instruction is needed for it.
  if (language.isEmpty() || language == QLatin1String("English")) return;
  AddPromptLine(UserTxt, QString());
  AddPromptLine(UserTxt, QStringLiteral("Please answer in ") + language);
}

// Order inside the user text: topic first, then the question with normalized line endings, then
// the answer language.
void AiHub::AddCustomQuestion(const QString& question) {
  AddTopic();
  AddPromptLine(UserTxt, crlfLines(question));
  AddLanguage();
}

int AiHub::EstimateTokenCount(const QString& text) {
  // The stored estimate is what AddToLog records and AdjustEngine uses for pricing.
  RequestEstimate = vx::EstimateTokenCount(text);
  return RequestEstimate;
}

// Counts first, so the first call writes AI_DATA.1. The token estimate of each block updates the
// largest and total block sizes that Caption uses for batch pricing.
void AiHub::SaveDataFile(QStringList& list) {
  ++DataFileCount;
  const int estimate = vx::EstimateTokenCount(list.join(QStringLiteral("\r\n")));
  RequestEstimate = estimate;
  MaxDataTokens = std::max(MaxDataTokens, estimate);
  TotalDataTokens += estimate;
  QDir().mkpath(programFolders().WorkFolder);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves no half block; the list is cleared only after success.
  QSaveFile f(DataFileName(DataFileCount));
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : list) bytes += line.toUtf8() + "\r\n";
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error(
        ("Cannot write " + f.fileName() + ": " + f.errorString()).toStdString());
  list.clear();
}

// Removes every block file and the response file from the work folder.
void AiHub::DeleteAIData() {
  const QDir work(programFolders().WorkFolder);
  for (const QString& name : work.entryList({QStringLiteral("AI_DATA.*")}, QDir::Files))
    ForceDeleteFile(work.filePath(name));
  ForceDeleteFile(ResponseFileName());
}

// --- Sending ----------------------------------------------------------------------------

bool AiHub::internetRefused() {
  // Requests go out when the internet is allowed, or when the local engine is chosen and its
  // server is available even with the internet disabled.
  if (!aiEnvironment().internetDisabled()) return false;
  if (engineText() == LocalEngineName && aiEngineSettings().LocalServerAvailable) return false;
  ShowMessageText(QStringLiteral("Internet connection forbidden!"));
  return true;
}

void AiHub::showProgress(const QString& text, double position) {
  // The text and position are kept so Timer1Timer can rebuild the text and retries can put it back
  // after their own progress messages.
  ProgressText = text;
  ProgressPosition = position;
  ShowProgress(text, true, position);
}

void AiHub::closeProgress() {
  ProgressText.clear();
  ProgressPosition = 0;
  ShowProgress(QString(), false, 0);
}

void AiHub::EngineListChange() {
  const QString engine = engineText();
  // The local engine lists its locally installed models; the hardware check runs until
  // HardwareCheckDone is set.
  if (engine == LocalEngineName) {
    ModelList = ModelsForEngine(engine, aiEngineSettings().LocalModelList, ListofModels);
    if (!aiEngineSettings().HardwareCheckDone) aiEngineSettings().CheckIfGoodForOllama();
  } else {
    ModelList = ModelsForEngine(engine, QString(), ListofModels);
  }
  // The first model is selected, or -1 when the engine has none.
  ModelIndex = ModelList.isEmpty() ? -1 : 0;
  if (hooks.refresh) hooks.refresh();
}

// Takes "engine\tmodel". An unknown engine falls back to the first engine and an unknown model to
// the first model of that engine, each -1 when the list is empty.
void AiHub::SetEngineModel(const QString& engineAndModel) {
  const QString engine = engineAndModel.section(QLatin1Char('\t'), 0, 0);
  const QString model = engineAndModel.section(QLatin1Char('\t'), 1);
  const int e = EngineList.indexOf(engine);
  EngineIndex = e >= 0 ? e : (EngineList.isEmpty() ? -1 : 0);
  EngineListChange();
  const int m = ModelList.indexOf(model);
  ModelIndex = m >= 0 ? m : (ModelList.isEmpty() ? -1 : 0);
  if (hooks.refresh) hooks.refresh();
}

// Sets up one run: resets the stop and cancel flags, fills the engine and model lists, picks the
// project's fixed model or the last one used, then shows the prompt window or sends at once.
void AiHub::Execute(int ruleType, const QString& ruleName) {
  if (internetRefused()) return;
  LastWasMultiple = MultipleMode;
  stopFlag() = false;
  QueryCancelled = false;
  RuleType = ruleType;
  RuleName = ruleName;
  if (!MultipleMode) CurrentBlock = BlockCount = 1;
  // These rule types allow the data text to be edited.
  DataEditable = ruleType == 10 || ruleType == 100 || ruleType == 101 || ruleType == 102;
  EngineList = aiEngineSettings().engineNames();
  EngineIndex = EngineList.isEmpty() ? -1 : 0;
  EngineListChange();
  const AIProjectOptions options = AIProjectOptions::Load();
  SetEngineModel(options.SameModel ? options.Model : LastModel);
  Layout = PromptLayoutFor(options.SameModel, options.EditPrompt, ruleType);
  okPressed_ = false;
  if (Layout.window() && hooks.showWindow)
    hooks.showWindow();
  else
    OKBtnClick();
  // A single request waits here for its answer; in batch mode ExecuteMultiple does the waiting
  // itself.
  if (!MultipleMode && okPressed_) Wait();
}

bool AiHub::OKBtnClick() {
  ModelName = modelText();
  // A local server counts as a connection even when the internet is down.
  if (!hooks.internetConnected() && !aiEngineSettings().LocalServerAvailable) {
    ShowMessageText(QStringLiteral("No connected to the internet!"));
    return false;
  }
  // Execute and ExecuteMultiple only wait or continue when this flag is set.
  okPressed_ = true;
  AdjustEngine();
  RunQuery();
  return true;
}

// Fills request_ from the current engine and model choice. The last model is remembered even when
// a query is already busy, but a busy query returns early so its request stays as it is.
void AiHub::AdjustEngine() {
  if (hooks.hideWindow) hooks.hideWindow();
  LastModel = engineText() + QLatin1Char('\t') + modelText();
  if (QueryBusy) return;
  QueryBusy = true;
  QueryCancelled = false;
  EngineName = engineText();
  interaction().setBusyCursor(true);
  request_ = AIRequest{};
  request_.engine = EngineName;
  request_.key = aiEngineSettings().EngineKeys.value(EngineName);
  if (EngineName == LocalEngineName) {
    request_.model = modelText();
  } else {
    // A model chosen beyond the first entry is remembered per service for the rest of the session;
    // for Claude with the first entry chosen and more than six models listed, entry 6 is chosen
    // instead.
    if (ModelIndex > 0) {
      serviceModels_.insert(EngineName, modelText());
    } else if (EngineName == QLatin1String("Claude") && ModelList.size() > 6) {
      ModelIndex = 6;
      serviceModels_.insert(EngineName, ModelList[6]);
    }
    request_.model = serviceModels_.value(EngineName, defaultModel(ListofModels, EngineName));
  }
  // The o4-mini model always gets temperature 1.0 whatever the setting.
  request_.temperature = modelText() == QLatin1String("o4-mini") ? 1.0 : Temperature;
  request_.timeoutMs = QueryTimeout();
  QString system = crlfLines(SystemTxt);
  while (system.endsWith(QStringLiteral("\r\n"))) system.chop(2);
  request_.systemRole = system;
  ResponseLanguage = projectTrimmed(QStringLiteral("Language"));
  if (ResponseLanguage.isEmpty()) ResponseLanguage = QStringLiteral("English");
  GetModelPricing(RequestEstimate);
}

// Builds the prompt and data texts into request_ and sends it. Every failure goes through one
// catch block that resets the busy state, stops a batch and wakes any waiting loop; the stage
// number in the message shows how far the setup got.
void AiHub::RunQuery() {
  if (internetRefused()) {
    QueryBusy = false;
    if (MultipleMode) stopFlag() = true;
    return;
  }
  int stage = 1;
  QString why;
  try {
    QueryBusy = true;
    QueryCancelled = false;
    stage = 2;
    QString prompt = crlfLines(UserTxt);
    // The $LANG$ placeholder is replaced case-insensitively with the answer language.
    prompt.replace(QStringLiteral("$LANG$"), ResponseLanguage, Qt::CaseInsensitive);
    request_.prompt = prompt;
    request_.data = crlfLines(DataTxt);
    stage = 3;
    ResponseList.clear();
    if (!MultipleMode) showProgress(QStringLiteral("Running ") + EngineName + " - " + ModelName, 0);
    stage = 4;
    // In a batch the start time and timer are set only for the first block, so elapsed time and
    // the time-left estimate cover the whole batch.
    if (!MultipleMode || CurrentBlock == 1) {
      QueryStart = clock_->now();
      timer1_.start();
    }
    stage = 5;
    // The answer arrives later through GetResult; a refused send becomes an exception so it shares
    // the error cleanup.
    if (!transport_->send(
            request_, [this](const AIAnswer& a) { GetResult(a); }, &why))
      throw std::runtime_error(why.toStdString());
    stage = 6;
  } catch (const std::exception& e) {
    QueryBusy = false;
    QueryCancelled = false;
    timer1_.stop();
    if (!MultipleMode) closeProgress();
    // Without this a batch would try every further block the same way.
    if (MultipleMode) stopFlag() = true;
    interaction().setBusyCursor(false);
    const QString reason = QString::fromUtf8(e.what());
    ShowMessageText(QStringLiteral("Error in Run Query ") + QString::number(stage) +
                    (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
    wake();
  }
}

// Each nested loop is listed in loops_ so wake can end it at once; otherwise it ends after 300 ms
// and the busy and stop flags are checked again.
void AiHub::waitWhileBusy() {
  while (QueryBusy && !StopRequested()) {
    QEventLoop loop;
    loops_.append(&loop);
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    loops_.removeOne(&loop);
  }
}

void AiHub::wake() {
  for (QEventLoop* loop : loops_) loop->quit();
}

void AiHub::Wait() {
  waitWhileBusy();
  // A stop request that ended the wait while a query is still busy is turned into a cancel.
  if (QueryBusy && StopRequested()) CancelBtnClick();
}

// Needs SaveDataFile to have written blocks 1..nbFiles first. Block 1 goes through Execute, so the
// prompt window can be shown once; each later block waits for the previous answer, then pauses
// RequestDelay ms before it is sent.
bool AiHub::ExecuteMultiple(int nbFiles, int ruleType, const QString& ruleName) {
  if (internetRefused()) return false;
  // Nothing to ask about: no request, no cost.
  if (nbFiles < 1) return false;
  stopFlag() = false;
  QueryCancelled = false;
  RequestDelay = 100;
  DelayQuestionAsked = false;
  MultipleMode = true;
  LastWasMultiple = true;
  BatchPromptTokens = BatchCompletionTokens = BatchEstimate = 0;
  answered_ = 0;
  // Batch rule types append answers to the response file, so an old one is removed first.
  ForceDeleteFile(ResponseFileName());
  QString block = readUtf8(DataFileName(1));
  DataTxt = block.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
  CurrentBlock = 1;
  BlockCount = nbFiles;
  RequestEstimate = vx::EstimateTokenCount(DataTxt + SystemTxt + UserTxt);
  Execute(ruleType, ruleName);
  if (!QueryCancelled && okPressed_) {
    const QString running = QStringLiteral("Running ") + EngineName + " - " + ModelName;
    showProgress(running + QStringLiteral(" (1 of %1)").arg(nbFiles), 0);
    for (int i = 2; i <= nbFiles; ++i) {
      CurrentBlock = i;
      if (StopRequested()) break;
      Wait();
      if (StopRequested() || QueryCancelled) break;
      const QDateTime now = clock_->now();
      // Time left is the average time per finished block times the blocks still to go: with 10
      // blocks, i = 3 and 40 s elapsed, 40 * 8 / 2 = 160 s.
      const qint64 elapsed = std::llround(QueryStart.msecsTo(now) / 1000.0);
      BlockStart = now;
      SecondsLeft = int(std::nearbyint(double(elapsed) * (nbFiles - i + 1) / (i - 1)));
      clock_->pause(RequestDelay, StopRequested);
      if (StopRequested()) break;
      // The bar shows finished blocks: block 3 of 10 starts at 20%.
      showProgress(running + QStringLiteral(" (%1 of %2)").arg(i).arg(nbFiles) +
                       QStringLiteral("    Estimated time left: ") + FormatDuration(SecondsLeft),
                   (i - 1) * 100.0 / nbFiles);
      block = readUtf8(DataFileName(i));
      DataTxt = block.replace(QStringLiteral("\r\n\r\n\r\n"), QStringLiteral("\r\n\r\n"));
      RequestEstimate = vx::EstimateTokenCount(DataTxt + SystemTxt + UserTxt);
      RunQuery();
    }
    Wait();
    // Block files are removed only when the prompt was accepted and not cancelled.
    for (int i = 1; i <= nbFiles; ++i) ForceDeleteFile(DataFileName(i));
  }
  QueryEnd = clock_->now();
  AddToLog();
  // Success needs a 200 answer for every block, besides no stop or cancel; a retried block counts
  // once, when its answer arrives.
  const bool result = !StopRequested() && !QueryCancelled && okPressed_ && answered_ >= nbFiles;
  timer1_.stop();
  QueryBusy = false;
  closeProgress();
  MultipleMode = false;
  return result;
}

// A single request counts all three texts. A batch counts the system and user texts once per block
// plus all block data, but prices at the largest single request, e + MaxDataTokens. Example: e =
// 200, 4 blocks and 3000 data tokens give 3800 prompt tokens.
QString AiHub::Caption() {
  int n = 0;
  if (!MultipleMode) {
    n = vx::EstimateTokenCount(SystemTxt + UserTxt + DataTxt + QStringLiteral("   "));
    GetModelPricing(n);
  } else {
    const int e = vx::EstimateTokenCount(SystemTxt + UserTxt + QStringLiteral("  "));
    n = e * BlockCount + TotalDataTokens;
    GetModelPricing(e + MaxDataTokens);
  }
  const QLocale locale;
  return QStringLiteral("AI Query - Prompt tokens \u2248 ") + locale.toString(qint64(n)) +
         QStringLiteral("  ($") + locale.toString(n / 1000000.0 * InputPrice, 'f', 3) +
         QStringLiteral(" + output tokens at ") + LocaleFixed(OutputPrice / InputPrice, 1) +
         QStringLiteral("x prompt token rate)");
}

// The lookup gets the request size along with the engine and model, and stores the input price,
// output price and context size it returns.
void AiHub::GetModelPricing(int maxSize) {
  Pricing = vx::GetModelPricing(ListofModels, engineText(), modelText(), maxSize);
  InputPrice = Pricing.inputPrice;
  OutputPrice = Pricing.outputPrice;
  ContextSizeK = Pricing.contextSizeK;
}

// Prices are per million tokens: 1000 prompt tokens at 2.0 and 500 completion tokens at 8.0 cost
// 0.002 + 0.004 = 0.006.
double AiHub::RequestCost() const {
  return LastPromptTokens / 1000000.0 * InputPrice + LastCompletionTokens / 1000000.0 * OutputPrice;
}

double AiHub::QueryCost() const {
  if (LastWasMultiple)
    return BatchPromptTokens / 1000000.0 * InputPrice +
           BatchCompletionTokens / 1000000.0 * OutputPrice;
  return RequestCost();
}

// --- Answers ----------------------------------------------------------------------------

void AiHub::GetResult(const AIAnswer& answer) {
  int stage = 1;
  const QString rememberedText = ProgressText;
  const double rememberedPosition = ProgressPosition;
  try {
    interaction().setBusyCursor(false);
    QueryBusy = false;
    if (!MultipleMode) {
      closeProgress();
      timer1_.stop();
      QueryEnd = clock_->now();
    }
    stage = 2;
    const int status = answer.status;
    if (status == 200) {
      stage = 3;
      LastTotalTokens = answer.totalTokens;
      LastPromptTokens = answer.promptTokens;
      LastCompletionTokens = answer.completionTokens;
      // When Claude reports no completion count, the reported total is taken as the completion and
      // the total recomputed: total 120 and prompt 80 give completion 120 and total 200.
      if (EngineName == QLatin1String("Claude") && LastCompletionTokens == 0) {
        LastCompletionTokens = LastTotalTokens;
        LastTotalTokens = LastCompletionTokens + LastPromptTokens;
      }
      if (EngineName == LocalEngineName) {
        // The local engine's counts come from the prompt_eval_count and eval_count fields of the
        // raw answer.
        LastPromptTokens = ParseJsonCount(answer.rawText, QStringLiteral("prompt_eval_count"));
        LastCompletionTokens = ParseJsonCount(answer.rawText, QStringLiteral("eval_count"));
        LastTotalTokens = LastPromptTokens + LastCompletionTokens;
      }
      stage = 6;
      LastServiceModel = answer.serviceModel;
      ResponseList = answer.lines;
      ++answered_;
      RunCost += RequestCost();
      stage = 7;
      // Routing by rule type: 0 and 10 show the answer, 1 to 3 only reach registered handlers, 100
      // and 101 append to the response file, and 102 also merges the lines into ResponseDict,
      // which is emptied on block 1.
      switch (RuleType) {
        case 0:
        case 10:
          ShowLastResults();
          break;
        case 1:
        case 2:
        case 3:
          break;
        case 100:
        case 101:
          AppendResponseToFile(ResponseFileName());
          break;
        case 102:
          AppendResponseToFile(ResponseFileName());
          ResponseToResponseDict(CurrentBlock == 1);
          break;
        default:
          ShowMessageText(QString::number(RuleType) + QStringLiteral("\r\r") +
                          ResponseList.join(QStringLiteral("\r\n")));
      }
      if (const auto h = handlers_.constFind(RuleType); h != handlers_.constEnd() && *h) (*h)();
    } else {
      stage = 8;
      const QString tooLong = QStringLiteral(
          "The system took too long to respond. You can try again\r\n"
          "or make some of the following adjustments:\r\n"
          "  - Increase the maximum waiting time.\r\n"
          "  - Simplify or shorten your request.\r\n"
          "  - Select a smaller or faster model.");
      ProgressText = rememberedText;
      ProgressPosition = rememberedPosition;
      switch (status) {
        // Status 0 is treated as no answer in time.
        case 0:
          askRetry(tooLong);
          break;
        case 400:
          ShowMessageText(QStringLiteral("Bad request!\r\n\r\n") + answer.rawText);
          break;
        case 401:
          ShowMessageText(QStringLiteral("Authorization failure! Check API Key."));
          break;
        case 403:
          ShowMessageText(QStringLiteral("Forbidden! Verify your API key or account permission."));
          break;
        case 404:
          ShowMessageText(QStringLiteral("Not found!"));
          break;
        case 409:
          ShowMessageText(QStringLiteral("A Conflict occurs"));
          break;
        case 413:
          ShowMessageText(QStringLiteral("The request exceeds the maximum size"));
          break;
        case 429:
          rateLimit(answer.rawText);
          break;
        case 500:
          askRetry(QStringLiteral("Internal Server Error!"));
          break;
        case 502:
          askRetry(QStringLiteral("Temporary server issue! Do you want to retry?"));
          break;
        case 503:
          askRetry(QStringLiteral("Server Unavailable! Do you want to retry?"));
          break;
        case 504:
          askRetry(QStringLiteral("Gateway timeout! Do you want to retry?"));
          break;
        case 529:
          askRetry(QStringLiteral("Rate of requests exceeded! Wait!"));
          break;
        default:
          ShowMessageText(QStringLiteral("Unhandled server response #") + QString::number(status));
          stopFlag() = true;
      }
      stage = 4;
      // Client errors from 400 to 413 stop the batch, since resending the same request would fail
      // the same way.
      if (status >= 400 && status <= 413) {
        stopFlag() = true;
        timer1_.stop();
      }
    }
    stage = 5;
    // A successful single request is logged now; otherwise the estimate, and the tokens of a 200
    // answer, are added to the batch totals that ExecuteMultiple logs at the end.
    if (status == 200 && answer.totalTokens > 0 && !MultipleMode) {
      AddToLog();
    } else {
      BatchEstimate += RequestEstimate;
      if (status == 200) {
        BatchPromptTokens += LastPromptTokens;
        BatchCompletionTokens += LastCompletionTokens;
      }
    }
    if (StopRequested() && hooks.closeWindow) hooks.closeWindow();
    if (!MultipleMode && !QueryBusy && !ProgressText.isEmpty()) closeProgress();
  } catch (const std::exception&) {
    ShowMessageText(QStringLiteral("Error is GetResult ") + QString::number(stage));
  }
  wake();
}

// For OpenAI the wait is parsed from the message, set to 3 s when the message says to try later or
// wait, and given 2 s extra; with no wait found the batch stops. Other engines always wait 10 s.
// The retry is sent from inside the finished callback, which is why dropQuery deletes the old
// query later.
void AiHub::rateLimit(const QString& raw) {
  int wait = 0;
  if (EngineName == QLatin1String("OpenAI")) {
    wait = ParseRetryDelay(raw, QStringLiteral("Please try again in"));
    if (raw.contains(QLatin1String("later")) || raw.toLower().contains(QLatin1String("wait")))
      wait = 3000;
    if (wait > 0) {
      wait += 2000;
    } else {
      ShowMessageText(QStringLiteral("429a\t") + raw);
      stopFlag() = true;
    }
  } else {
    ShowMessageText(QStringLiteral("429b\t") + raw);
    wait = 10000;
  }
  if (!StopRequested()) {
    const QString rememberedText = ProgressText;
    const double rememberedPosition = ProgressPosition;
    const QString text = QStringLiteral("Too many requests - Waiting for %1 seconds")
                             .arg(qint64(std::nearbyint(wait / 1000.0)));
    clock_->pause(wait, StopRequested,
                  [&](int elapsed) { showProgress(text, std::min(elapsed, wait) * 100.0 / wait); });
    if (!rememberedText.isEmpty()) showProgress(rememberedText, rememberedPosition);
  }
  // The pause between batch requests grows: 100 ms becomes 5000, then 7000, 9000 and so on; the
  // 14th rate limit would reach 31000, which is capped at 30000 and leads to the stop question.
  RequestDelay = RequestDelay == 100 ? 5000 : RequestDelay + 2000;
  if (RequestDelay > 30000) {
    RequestDelay = 30000;
    // The question is asked at most once per batch; ExecuteMultiple clears DelayQuestionAsked.
    if (!DelayQuestionAsked) {
      if (AskYesNo(QStringLiteral("Delay between requests is at 30 seconds. DO you want to stop?")))
        stopFlag() = true;
      else
        DelayQuestionAsked = true;
    }
  }
  // Also at the 30-second cap: dropping the request would lose that block's answer.
  if (!StopRequested()) RunQuery();
}

// Counts down five seconds with the bar at 20, 40, 60, 80 and 100%, then resends the same request;
// a No answer stops the run.
void AiHub::askRetry(const QString& message) {
  const QString rememberedText = ProgressText;
  const double rememberedPosition = ProgressPosition;
  if (AskYesNo(message + QStringLiteral(" Do you want to retry in 5 seconds?"))) {
    for (int n = 5; n >= 1; --n) {
      showProgress(QStringLiteral("Waiting %1s").arg(n), (6 - n) * 20);
      clock_->pause(1000, StopRequested);
      if (StopRequested()) break;
    }
    if (!StopRequested()) {
      if (!rememberedText.isEmpty()) showProgress(rememberedText, rememberedPosition);
      RunQuery();
    }
  } else {
    stopFlag() = true;
  }
}

void AiHub::Timer1Timer() {
  if (QueryBusy) {
    const QDateTime now = clock_->now();
    const QString soft = QStringLiteral(" \u00AD ");
    const QString eta = QStringLiteral("    Estimated time left: ");
    QString L = ProgressText;
    const QString seconds = QString::number(QueryStart.msecsTo(now) / 1000.0, 'f', 0);
    if (MultipleMode) {
      // Before the first estimate the text is cut two characters after the closing bracket of "(1
      // of n)" and the elapsed seconds are added; later the part after the estimate label is
      // replaced by SecondsLeft minus the seconds since the block started.
      if (!L.contains(eta)) {
        const int p = L.indexOf(QLatin1Char(')'));
        if (p >= 0) L = L.left(p + 2);
        L = L.trimmed() + soft + seconds + QLatin1Char('s');
      } else {
        L = L.left(L.indexOf(eta) + eta.size()) +
            FormatDuration(SecondsLeft - int(BlockStart.msecsTo(now) / 1000));
      }
    } else {
      L = L.trimmed();
      const int p = L.indexOf(QChar(0x00AD));
      // Cutting at p - 1 also drops the space before the marker, so each tick replaces the old
      // count.
      if (p >= 0) L = L.left(std::max(0, p - 1)).trimmed();
      L += soft + seconds + QLatin1Char('s');
    }
    showProgress(L, ProgressPosition);
  }
  if (StopRequested()) {
    CancelBtnClick();
    timer1_.stop();
  }
}

// A request is logged only when one was actually in flight; cancelling the transport makes it
// ignore a late answer.
void AiHub::CancelBtnClick() {
  QueryCancelled = true;
  if (QueryBusy && transport_->busy()) {
    transport_->cancel();
    QueryEnd = clock_->now();
    AddToLog();
  }
  QueryBusy = false;
  timer1_.stop();
  closeProgress();
  interaction().setBusyCursor(false);
  if (hooks.closeWindow) hooks.closeWindow();
  wake();
}

void AiHub::ResponseToResponseDict(bool clearDict) {
  if (clearDict) ResponseDict.clear();
  AddResponseLines(ResponseList, ResponseDict);
}

// Appends the answer lines with CRLF endings and no byte order mark, creating the file if needed;
// write errors are shown, not thrown.
void AiHub::AppendResponseToFile(const QString& file) {
  QFile f(file);
  QByteArray bytes;
  for (const QString& line : ResponseList) bytes += line.toUtf8() + "\r\n";
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size())
    ShowMessageText(QStringLiteral("Error in AppendResponsToFile"));
}

void AiHub::ShowLastResults() {
  SetInfo(LastWasMultiple);
  // After a batch the whole response file is shown; after a single request, only its lines.
  const QString text =
      LastWasMultiple ? readUtf8(ResponseFileName()) : ResponseList.join(QStringLiteral("\r\n"));
  if (hooks.showText) hooks.showText(text, QueryInfo(LastWasMultiple));
}

QString AiHub::QueryInfo(bool isMultiple) const {
  const int prompt = isMultiple ? BatchPromptTokens : LastPromptTokens;
  const int response = isMultiple ? BatchCompletionTokens : LastCompletionTokens;
  const int total = isMultiple ? BatchPromptTokens + BatchCompletionTokens : LastTotalTokens;
  return QStringLiteral(
             "MODEL: %1 - %2    TOKENS prompt: %3    Response: %4    Total: %5    "
             "COST: $%6 ")
             .arg(EngineName, LastServiceModel)
             .arg(prompt)
             .arg(response)
             .arg(total)
             .arg(LocaleFixed(QueryCost(), 3)) +
         QStringLiteral("    SESSION: $") + LocaleFixed(RunCost, 3);
}

void AiHub::SetInfo(bool isMultiple) {
  const QString info = QueryInfo(isMultiple);
  // Without a setInfo hook the text goes to status panel 2.
  if (hooks.setInfo)
    hooks.setInfo(info);
  else
    interaction().setStatusPanelText(2, info);
}

void AiHub::AddToLog() {
  AIUsageEntry e;
  e.project = projectState().ProjectFileName.isEmpty()
                  ? QString()
                  : QFileInfo(projectState().ProjectFileName).completeBaseName();
  e.date = clock_->now();
  e.engine = EngineName;
  e.model = LastServiceModel;
  e.rule = RuleName;
  if (MultipleMode) {
    e.prompt = BatchPromptTokens;
    e.completion = BatchCompletionTokens;
    e.tokens = BatchPromptTokens + BatchCompletionTokens;
    e.estimate = BatchEstimate;
  } else {
    e.prompt = LastPromptTokens;
    e.completion = LastCompletionTokens;
    e.tokens = LastTotalTokens;
    e.estimate = RequestEstimate;
  }
  // The duration is 0 unless both start and end times are set.
  e.seconds =
      QueryStart.isValid() && QueryEnd.isValid() ? QueryStart.msecsTo(QueryEnd) / 1000.0 : 0;
  e.cost = QueryCost();
  try {
    AppendUsageLog(programFolders().AILogFile, e);
  } catch (const std::exception& error) {
    // Answers matter more than the log: report once and go on.
    if (!logFailureShown_) {
      logFailureShown_ = true;
      ShowErrorMessage(QString::fromUtf8(error.what()));
    }
  }
}

// --- Saved queries ----------------------------------------------------------------------

void AiHub::SaveQuery(const QString& file) const {
  const QString role = projectTrimmed(QStringLiteral("Role"));
  const QString about = projectTrimmed(QStringLiteral("About"));
  const auto encode = [&](QString text) {
    text = crlfLines(text);
    if (!role.isEmpty())
      text.replace(QStringLiteral("You are ") + role, QStringLiteral("$ROLE$"),
                   Qt::CaseInsensitive);
    if (!about.isEmpty())
      text.replace(QStringLiteral("The data consist of ") + about, QStringLiteral("$TOPIC$"),
                   Qt::CaseInsensitive);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("</n>"));
  };
  QString name = file;
  // Any other extension is swapped, so "dir/q.txt" is saved as "dir/q.aiscr".
  if (!name.endsWith(QLatin1String(".aiscr"), Qt::CaseInsensitive))
    name = QFileInfo(name).path() + QLatin1Char('/') + QFileInfo(name).completeBaseName() +
           QStringLiteral(".aiscr");
  const QStringList lines{QStringLiteral("Verbolex"),
                          QStringLiteral("[RULE]"),
                          QStringLiteral("System=") + encode(SystemTxt),
                          QStringLiteral("User=") + encode(UserTxt),
                          QStringLiteral("Engine=") + engineText(),
                          QStringLiteral("Model=") + modelText(),
                          QStringLiteral("Temp=") + LocaleGeneral(Temperature)};
  QSaveFile f(name);
  const QByteArray bytes = "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error(("Cannot write " + name + ": " + f.errorString()).toStdString());
}

// Reads key=value lines only inside a [RULE] section; keys are matched ignoring case and the first
// occurrence of each wins. Empty System or User values keep the current texts.
void AiHub::LoadQuery(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Cannot read " + file + ": " + f.errorString()).toStdString());
  QString text = QString::fromUtf8(f.readAll());
  text.remove(QChar(0xFEFF));
  QHash<QString, QString> values;
  bool inRule = false;
  for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inRule = line.compare(QLatin1String("[RULE]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    if (inRule && eq > 0 && !values.contains(line.left(eq).trimmed().toLower()))
      values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1));
  }
  const QString role = projectTrimmed(QStringLiteral("Role"));
  const QString about = projectTrimmed(QStringLiteral("About"));
  const auto decode = [&](QString t) {
    t.replace(QStringLiteral("</n>"), QStringLiteral("\r\n"));
    t.replace(QStringLiteral("$ROLE$"), QStringLiteral("You are ") + role);
    return t.replace(QStringLiteral("$TOPIC$"), QStringLiteral("The data consist of ") + about);
  };
  if (!values.value(QStringLiteral("system")).isEmpty())
    SystemTxt = decode(values.value(QStringLiteral("system")));
  if (!values.value(QStringLiteral("user")).isEmpty())
    UserTxt = decode(values.value(QStringLiteral("user")));
  const QString engine = values.value(QStringLiteral("engine"));
  // An engine not in EngineList is ignored, and a model is taken only when it is in the chosen
  // engine's list.
  if (const int e = EngineList.indexOf(engine); e >= 0) {
    EngineIndex = e;
    EngineListChange();
    if (const int m = ModelList.indexOf(values.value(QStringLiteral("model"))); m >= 0)
      ModelIndex = m;
  }
  if (double t = 0; ReadAnySepNumber(values.value(QStringLiteral("temp")), t))
    Temperature = std::clamp(t, 0.0, 2.0);
  if (hooks.refresh) hooks.refresh();
}

}  // namespace vx
