/*
 * One shared AIEngineSettings object records which AI engines can be used. CheckInstalledServices
 * rebuilds that record from stored API keys and from the local model server, which ListLocalModels
 * probes. Key-store errors are wrapped with a message that says whether saving or loading failed.
 * Free functions read hardware facts and turn them into advice for local models, load and store
 * the project's GenAI options, and list models per engine from a model table file. The query
 * timeout is kept in seconds in the settings and in milliseconds in memory.
 */
#include "ai/AISettings.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <stdexcept>

#include "ai/AIEngines.h"
#include "ai/APIKeyStore.h"
#include "platform/HttpClient.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

AIEngineSettings& aiEngineSettings() {
  // A function-local static is created on first use, and every caller shares this one object.
  static AIEngineSettings settings;
  return settings;
}

QStringList AIEngineSettings::engineNames() const {
  QStringList names;
  // Names follow the order of ConfiguredEngines: engines with keys by number first, then the local
  // engine.
  for (const auto& e : ConfiguredEngines) names << e.first;
  return names;
}

void AIEngineSettings::StoreAPIKey(const QString& Key, const QString& Engine) {
  try {
    apiKeyStore().store(Engine, Key);
  } catch (const std::exception& e) {
    // The new error message says whether saving or loading failed and keeps the original text
    // after it.
    throw std::runtime_error("Error saving API key: " + std::string(e.what()));
  }
}

QString AIEngineSettings::ReadAPIKey(const QString& Engine) {
  try {
    return apiKeyStore().read(Engine);
  } catch (const std::exception& e) {
    throw std::runtime_error("Error loading API key: " + std::string(e.what()));
  }
}

int AIEngineSettings::ListLocalModels(QString& Models) {
  Models.clear();
  const LocalServerAddress& a = aiEnvironment().localServer;
  // A server that is not on loopback is not contacted while internet access is disabled. A
  // loopback host is always tried.
  if (!IsLoopbackHost(a.host) && aiEnvironment().internetDisabled()) {
    LocalServerAvailable = false;
    return -1;
  }
  HttpRequest request;
  request.url.setScheme(QStringLiteral("http"));
  request.url.setHost(a.host);
  request.url.setPort(a.port);
  request.url.setPath(QStringLiteral("/api/tags"));
  HttpPolicy policy;
  // The policy limits the call to plain http on that one host, with a 2 s connect limit, a 10 s
  // total limit and a reply of at most 4 MiB.
  policy.schemes = {QStringLiteral("http")};
  policy.hosts = {a.host.toLower()};
  policy.connectTimeoutMs = 2000;
  policy.timeoutMs = 10000;
  policy.maxBytes = 4 * 1024 * 1024;
  HttpCall call(request, policy);
  const HttpResponse response = call.wait();
  // Status 0 means no HTTP reply arrived, which is read as no server. Any other status means
  // something answered, so the server counts as available even when the status is not 200.
  if (response.status == 0) {
    LocalServerAvailable = false;
    return -1;
  }
  LocalServerAvailable = true;
  if (response.status != 200) {
    ShowMessageText(
        QStringLiteral("Ollama is installed but not responding properly. Status Code: ") +
        QString::number(response.status));
    return -1;
  }
  // A body that is not a JSON object yields an empty object, which then fails the "models" check.
  const QJsonObject o = QJsonDocument::fromJson(response.body).object();
  if (!o.contains(QStringLiteral("models"))) {
    LocalServerAvailable = false;
    return -1;
  }
  int count = 0;
  for (const QJsonValue& m : o.value(QStringLiteral("models")).toArray()) {
    const QJsonValue name = m.toObject().value(QStringLiteral("name"));
    // A single entry without a string name rejects the whole reply.
    if (!name.isString()) {
      LocalServerAvailable = false;
      return -1;
    }
    // Each name ends in CR LF. For example, two models "a" and "b" give "a\r\nb\r\n" and a count
    // of 2, which ModelsForEngine later splits again.
    Models += name.toString() + QStringLiteral("\r\n");
    ++count;
  }
  return count;
}

void AIEngineSettings::CheckInstalledServices() {
  // Both lists are rebuilt from scratch, so an engine whose key has been removed disappears.
  ConfiguredEngines.clear();
  EngineKeys.clear();
  // The probe must run first, because the LocalServerAvailable flag it sets decides below whether
  // the local engine is added.
  ListLocalModels(LocalModelList);
  QString firstFailure;
  const QStringList& names = AIEngineNames();
  // Engines numbered below LocalEngineNumber need a key. Each one keeps its number n in
  // ConfiguredEngines.
  for (int n = 0; n < LocalEngineNumber; ++n) {
    QString key;
    try {
      key = ReadAPIKey(names[n]);
    } catch (const std::exception& e) {
      // Only the first key-store error is kept, and it is shown once after the loop. The engine
      // whose key failed to load is skipped.
      if (firstFailure.isEmpty()) firstFailure = QString::fromStdString(e.what());
    }
    if (key.isEmpty()) continue;
    EngineKeys.insert(names[n], key);
    ConfiguredEngines.append({names[n], n});
  }
  if (LocalServerAvailable) {
    // The local engine needs no key, so an empty entry is enough to mark it as configured.
    EngineKeys.insert(LocalEngineName, QString());
    ConfiguredEngines.append({LocalEngineName, LocalEngineNumber});
  }
  if (!firstFailure.isEmpty()) ShowErrorMessage(firstFailure);
}

bool AIEngineSettings::CheckAIEngineConfigured() {
  if (!ConfiguredEngines.isEmpty()) return true;
  const int answer = interaction().showMessageDialog(
      QStringLiteral("No AI engine is currently configured. Please set up an AI engine in the AI "
                     "Engine Settings to use this feature."),
      QStringLiteral("Warning"), false);
  // The settings callback runs only if the user confirms and a callback is set. The list is
  // checked again afterwards, so an engine set up there counts.
  if (answer == mrOk && showSettings) showSettings();
  return !ConfiguredEngines.isEmpty();
}

HardwareInfo ReadHardwareInfo() {
  HardwareInfo info;
  info.processors = QThread::idealThreadCount();
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && size > 0)
    info.totalMemoryGB = int((double(pages) * double(size)) / (1024.0 * 1024 * 1024) + 0.5);
  // Kernel DRM drivers that report dedicated memory (amdgpu and others).
  const QDir drm(QStringLiteral("/sys/class/drm"));
  // "card?" matches one-character names such as card0, but not card10 or connector entries like
  // card0-HDMI-A-1.
  for (const QString& card : drm.entryList({QStringLiteral("card?")}, QDir::Dirs)) {
    QFile f(drm.filePath(card + QStringLiteral("/device/mem_info_vram_total")));
    if (f.open(QIODevice::ReadOnly)) {
      bool ok = false;
      const qint64 bytes = f.readAll().trimmed().toLongLong(&ok);
      // Bytes are truncated to MiB. Cards without this file add nothing, so the list can stay
      // empty.
      if (ok) info.graphicsMemoryMB << int(bytes / 1048576);
    }
  }
  return info;
}

QString HardwareAdvice(const HardwareInfo& info) {
  // One card with at least 4096 MiB is enough to meet the graphics recommendation.
  const bool graphics = std::any_of(info.graphicsMemoryMB.begin(), info.graphicsMemoryMB.end(),
                                    [](int mb) { return mb >= 4096; });
  const bool memory = info.totalMemoryGB >= 8, processor = info.processors >= 4;
  // An empty text means all three recommendations are met, and CheckIfGoodForOllama then shows
  // nothing.
  if (graphics && memory && processor) return {};
  QString text = QStringLiteral(
      "The current computer does not meet the recommended hardware requirement for running "
      "Ollama efficiently. If you get too many timeout error #0, please consider ungrading your "
      "computer, using smaller models, and reducing the token limits of prompts.\r\n\r\n"
      "RECOMMENDATIONS:\r\n");
  if (!graphics)
    text += QStringLiteral(
        "\r\nConsider adding a dedicated graphic card with at least 4 GB of "
        "memory for small models, or at least 8 GB for larger ones.");
  if (!memory)
    text += QStringLiteral(
        "\r\nAt least 8 GB of memory is recommended. 16 GB for larger models up to 7B.");
  if (!processor)
    text += QStringLiteral(
        "\r\nTry upgrading to a computer with a multicore processor with 4 cores or more.");
  return text;
}

void AIEngineSettings::CheckIfGoodForOllama() {
  // The check is marked done before the advice is built, so it counts as done even when no message
  // appears.
  HardwareCheckDone = true;
  const QString advice = HardwareAdvice(hardware());
  if (!advice.isEmpty()) interaction().showPlainMessage(advice);
}

AIProjectOptions AIProjectOptions::Load() {
  const QString s = QStringLiteral("GenAI");
  AIProjectOptions o;
  o.Role = ReadProjectString(s, QStringLiteral("Role"));
  o.About = ReadProjectString(s, QStringLiteral("About"));
  o.SameModel = ReadProjectBool(s, QStringLiteral("Same model"), false);
  o.Model = ReadProjectString(s, QStringLiteral("Model"));
  o.EditPrompt = ReadProjectBool(s, QStringLiteral("Edit prompt"), false);
  o.Language = ReadProjectString(s, QStringLiteral("Language"));
  return o;
}

void AIProjectOptions::Store() const {
  const QString s = QStringLiteral("GenAI");
  WriteProjectString(s, QStringLiteral("Role"), Role);
  WriteProjectString(s, QStringLiteral("About"), About);
  WriteProjectBool(s, QStringLiteral("Same model"), SameModel);
  // The model is written only when SameModel is on. Otherwise an empty value replaces any stored
  // model.
  WriteProjectString(s, QStringLiteral("Model"), SameModel ? Model : QString());
  WriteProjectBool(s, QStringLiteral("Edit prompt"), EditPrompt);
  WriteProjectString(s, QStringLiteral("Language"), Language);
}

QStringList ModelsForEngine(const QString& engine, const QString& localModelList,
                            const QStringList& modelTable) {
  if (engine == LocalEngineName)
    return localModelList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QStringList models{QStringLiteral("Default")};
  if (engine.isEmpty()) return models;
  for (const QString& row : modelTable)
    if (row.startsWith(engine)) models << row.section(QLatin1Char('\t'), 1, 1);
  return models;
}

QStringList ReadModelTable() {
  QFile f(programFolders().PublicMakerFolder + QStringLiteral("AI_Models.tsv"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  // Byte-order marks and CRs are removed so CR LF lines split the same way as LF lines. A file
  // that cannot be opened gives an empty table.
  text.remove(QChar(0xFEFF));
  return text.remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// For example, 10 becomes 30 and 7200 becomes 3600.
int ClampAITimeout(int seconds) { return std::clamp(seconds, 30, 3600); }

int ReadAITimeoutSeconds() {
  return ClampAITimeout(ReadIniInteger(QStringLiteral("AI"), QStringLiteral("Timeout"), 90, true));
}

void StoreAITimeout(int seconds) {
  seconds = ClampAITimeout(seconds);
  // The in-memory value is in milliseconds, so 120 s becomes 120000.
  QueryTimeout() = seconds * 1000;
  WriteIniInteger(QStringLiteral("AI"), QStringLiteral("TimeOut"), seconds, true);
}

int& QueryTimeout() {
  // The value starts at 90 s, the same default that ReadAITimeoutSeconds uses, until
  // StoreAITimeout changes it.
  static int milliseconds = 90000;
  return milliseconds;
}

}  // namespace vx
