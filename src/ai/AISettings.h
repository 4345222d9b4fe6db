#pragma once
// The usable AI engines, their keys, the local server's models, the project's
// AI options and the query time-out.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

struct HardwareInfo {
  QList<int> graphicsMemoryMB;  // one entry per adapter that reports its memory
  int totalMemoryGB = 0;
  int processors = 0;
};
HardwareInfo ReadHardwareInfo();
// Empty when the computer is good for a local server, else the message to show.
QString HardwareAdvice(const HardwareInfo& info);

class AIEngineSettings {
 public:
  // Engine name with its number (0 to 5 online, 6 the local server), in tree order.
  QList<QPair<QString, int>> ConfiguredEngines;
  QHash<QString, QString> EngineKeys;
  QString LocalModelList;  // names, each followed by CR LF
  bool LocalServerAvailable = false;
  bool HardwareCheckDone = false;

  // Reads every key (a failure counts as no key and is reported once).
  void CheckInstalledServices();
  // Number of names, -1 when the server did not answer with a model list.
  int ListLocalModels(QString& Models);
  // Both throw std::runtime_error with "Error saving/loading API key: " and the reason.
  void StoreAPIKey(const QString& Key, const QString& Engine);
  QString ReadAPIKey(const QString& Engine);
  void CheckIfGoodForOllama();
  // Shows the warning (and, on OK, the settings) when no engine is configured.
  bool CheckAIEngineConfigured();
  QStringList engineNames() const;

  // Shows the settings dialog modally; the forms layer sets it.
  std::function<void()> showSettings;
  // Tests replace the hardware reading.
  std::function<HardwareInfo()> hardware = ReadHardwareInfo;
};
AIEngineSettings& aiEngineSettings();

// Options of the open project, section "GenAI".
struct AIProjectOptions {
  QString Role, About, Language, Model;
  bool SameModel = false, EditPrompt = false;
  static AIProjectOptions Load();
  // "Model" is stored only while "Same model" is on.
  void Store() const;
  // Nothing typed and nothing checked: the hub asks for the options first.
  bool isEmpty() const {
    return Role.isEmpty() && About.isEmpty() && Language.isEmpty() && !SameModel && !EditPrompt;
  }
};

// The models offered for `engine`: the local server's list for the local engine,
// else "Default" and the table rows beginning with the engine name.
QStringList ModelsForEngine(const QString& engine, const QString& localModelList,
                            const QStringList& modelTable);
// Lines of "AI_Models.tsv" in the public maker folder; empty when missing.
QStringList ReadModelTable();

// Query time-out in whole seconds, brought into 30 to 3600.
int ClampAITimeout(int seconds);
int ReadAITimeoutSeconds();        // "AI" "Timeout", 90 when missing
void StoreAITimeout(int seconds);  // writes "AI" "TimeOut", sets QueryTimeout
int& QueryTimeout();               // milliseconds

}  // namespace vx
