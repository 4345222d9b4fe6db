#pragma once
// The AI query hub: every AI request of the program goes through it. Askers
// fill the system text, prompt and data (or numbered data blocks), the hub
// sends one request or one per block, handles the answers, errors, rate limits
// and retries, and logs the usage. The "AI Query" window shows and edits this
// state; the hub never depends on it.
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "ai/AIEngines.h"
#include "ai/AIUsage.h"

class QEventLoop;

namespace vx {

// Sends requests; the answer comes later on the main thread, never inside send().
class IAiTransport {
 public:
  virtual ~IAiTransport() = default;
  // False when the request may not go out (`error` says why).
  virtual bool send(const AIRequest& request, std::function<void(const AIAnswer&)> done,
                    QString* error) = 0;
  virtual bool busy() const = 0;
  // The pending request is dropped; its answer is never delivered.
  virtual void cancel() = 0;
};
// The program's HTTP client behind AIQuery.
std::unique_ptr<IAiTransport> MakeHttpAiTransport();

// Time as the hub sees it. Pauses keep the event loop running and end early
// when `stop` turns true; tests replace the whole clock.
class AiClock {
 public:
  virtual ~AiClock() = default;
  virtual QDateTime now() const { return QDateTime::currentDateTime(); }
  // `tick` is called at the start and then every 500 ms with the milliseconds passed.
  virtual void pause(int ms, const std::function<bool()>& stop,
                     const std::function<void(int elapsed)>& tick = {});
};

// Which groups of the window a query shows; neither means no window at all.
struct AiPromptLayout {
  bool engineGroup = false, promptGroup = false;
  bool window() const { return engineGroup || promptGroup; }
};
AiPromptLayout PromptLayoutFor(bool sameModel, bool editPrompt, int ruleType);

// What the forms layer lends to the hub.
struct AiHubHooks {
  // Shows the window modally; it returns when the window closes.
  std::function<void()> showWindow;
  // Hides or closes the window (no effect when it is not shown).
  std::function<void()> hideWindow, closeWindow;
  // The hub changed lists or texts the window shows.
  std::function<void()> refresh;
  // The answer window: text, then the summary for its status bar.
  std::function<void(const QString& text, const QString& info)> showText;
  // Status panel 2 of the main window.
  std::function<void(const QString& text)> setInfo;
  std::function<bool()> internetConnected = [] { return true; };
  // Asks for the project's AI options when none is set.
  std::function<void()> setIfEmpty;
};

class AiHub : public QObject {
  Q_OBJECT
 public:
  AiHub();
  ~AiHub() override;

  AiHubHooks hooks;
  void setTransport(std::unique_ptr<IAiTransport> transport);
  void setClock(std::unique_ptr<AiClock> clock);
  AiClock& clock() { return *clock_; }
  // Answer handlers by rule type (topic names, themes); others are built in.
  void setAnswerHandler(int ruleType, std::function<void()> handler);

  // The window's texts and choices.
  QString SystemTxt, UserTxt, DataTxt;
  bool DataEditable = false;
  QStringList EngineList, ModelList;
  int EngineIndex = -1, ModelIndex = -1;
  double Temperature = 0.2;
  AiPromptLayout Layout;
  QString engineText() const { return EngineList.value(EngineIndex); }
  QString modelText() const { return ModelList.value(ModelIndex); }

  // State other windows read or reset.
  int DataFileCount = 0, TotalDataTokens = 0, MaxDataTokens = 0;
  QStringList ResponseList;
  QMap<int, QString> ResponseDict;
  QString LastServiceModel;
  int RuleType = 0;
  QString RuleName;
  bool DataScriptMode = false;

  bool QueryBusy = false, QueryCancelled = false, MultipleMode = false, LastWasMultiple = false;
  int CurrentBlock = 1, BlockCount = 1, RequestDelay = 100;
  bool DelayQuestionAsked = false;
  QString EngineName, ModelName, LastModel, ResponseLanguage;
  int LastPromptTokens = 0, LastCompletionTokens = 0, LastTotalTokens = 0;
  int BatchPromptTokens = 0, BatchCompletionTokens = 0, BatchEstimate = 0, RequestEstimate = 0;
  double InputPrice = 0, OutputPrice = 0;
  int ContextSizeK = 64;
  ModelPricing Pricing;
  double RunCost = 0;
  QDateTime QueryStart, BlockStart, QueryEnd;
  int SecondsLeft = 0;
  QStringList ListofModels;
  bool OllamaChecked = false;
  QString ProgressText;  // what the progress window shows now
  double ProgressPosition = 0;

  // Prompt assembly.
  void Prepare();
  void AddRole();
  void AddTopic();
  void AddLanguage();
  void AddCustomQuestion(const QString& question);
  int EstimateTokenCount(const QString& text);
  void SaveDataFile(QStringList& list);
  void DeleteAIData();
  static QString DataFileName(int block);
  static QString ResponseFileName();

  // Sending.
  void Execute(int ruleType, const QString& ruleName);
  bool ExecuteMultiple(int nbFiles, int ruleType, const QString& ruleName);
  void Wait();
  // The window's controls.
  void EngineListChange();
  void SetEngineModel(const QString& engineAndModel);
  bool OKBtnClick();
  void CancelBtnClick();
  void AdjustEngine();
  void RunQuery();
  QString Caption();
  void GetModelPricing(int maxSize);
  double RequestCost() const;
  double QueryCost() const;

  // Answers.
  void GetResult(const AIAnswer& answer);
  void Timer1Timer();
  void ResponseToResponseDict(bool clearDict);
  void AppendResponseToFile(const QString& file);
  void ShowLastResults();
  QString QueryInfo(bool isMultiple) const;
  void SetInfo(bool isMultiple);
  void AddToLog();
  // The request last configured (what the service receives).
  const AIRequest& currentRequest() const { return request_; }

  // Saved queries (".aiscr").
  void SaveQuery(const QString& file) const;
  void LoadQuery(const QString& file);
  QString QueryFolder;

  // Start and end of the run.
  void Create();
  void Destroy();

 private:
  bool internetRefused();
  void showProgress(const QString& text, double position);
  void closeProgress();
  void rateLimit(const QString& raw);
  void askRetry(const QString& message);
  void waitWhileBusy();
  void wake();

  std::unique_ptr<IAiTransport> transport_;
  std::unique_ptr<AiClock> clock_;
  QHash<int, std::function<void()>> handlers_;
  QHash<QString, QString> serviceModels_;  // the model last set per engine
  AIRequest request_;
  QTimer timer1_;
  QList<QEventLoop*> loops_;
  int answered_ = 0;
  bool logFailureShown_ = false;
  bool okPressed_ = false;
};

// The program's one hub.
AiHub& aiHub();

}  // namespace vx
