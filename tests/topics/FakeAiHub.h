/*
 * Puts the AI hub on a scripted transport and a fixed clock so tests can drive AI features without
 * a network. FakeAiTransport records each request, builds its answer from `reply` at send time,
 * and delivers it through a zero-delay timer, so callers see the answer only once the event loop
 * runs. FakeAiClock returns a set time and moves it forward by each pause without waiting.
 * ScopedFakeAiHub points program folders and project files into the given folder, configures one
 * engine with a key, and installs both fakes. On destruction it puts back the HTTP transport, a
 * default clock and the saved folders.
 */
#pragma once
// The program's AI hub over a fake transport and clock: answers come back
// through the event loop, as the real client's do.
#include <QDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "TestEnv.h"
#include "ai/AIHub.h"
#include "ai/AISettings.h"
#include "ai/AIUsage.h"
#include "data/ProjectState.h"
#include "services/Folders.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx::test {

class FakeAiTransport final : public IAiTransport {
 public:
  std::vector<AIRequest> sent;
  // Status 0 or more: delivered; the lines are the answer.
  std::function<AIAnswer(const AIRequest&, int count)> reply = [](const AIRequest&, int) {
    return answerOf({});
  };

  static AIAnswer answerOf(QStringList lines, int status = 200) {
    AIAnswer a;
    a.status = status;
    a.lines = std::move(lines);
    // Token counts and the service model are filled only for status 200. Any other status carries
    // just the status and the lines.
    if (status == 200) {
      a.promptTokens = 100;
      a.completionTokens = 20;
      a.totalTokens = 120;
      a.serviceModel = "svc-model";
    }
    return a;
  }

  bool send(const AIRequest& request, std::function<void(const AIAnswer&)> done,
            QString*) override {
    sent.push_back(request);
    // The answer is computed now, so changing `reply` afterwards does not alter an answer already
    // queued.
    const AIAnswer a = reply(request, int(sent.size()));
    pending_ = true;
    // Each send or cancel increments the generation, so only the newest queued delivery still
    // matches. Earlier timer callbacks return without calling `done`.
    const int generation = ++generation_;
    // Using `context_` as the timer's context object means the callback is dropped if this
    // transport is destroyed before the event loop runs it.
    QTimer::singleShot(0, &context_, [this, generation, done, a] {
      if (generation != generation_) return;
      pending_ = false;
      done(a);
    });
    return true;
  }
  bool busy() const override { return pending_; }
  void cancel() override {
    ++generation_;
    pending_ = false;
  }

 private:
  QObject context_;
  int generation_ = 0;
  bool pending_ = false;
};

class FakeAiClock final : public AiClock {
 public:
  QDateTime t{QDate(2026, 3, 2), QTime(12, 0)};
  QDateTime now() const override { return t; }
  // The stop predicate is ignored. `tick` sees 0 and then the full duration, with the fake time
  // advanced between the two calls and no real wait.
  void pause(int ms, const std::function<bool()>&, const std::function<void(int)>& tick) override {
    if (tick) tick(0);
    t = t.addMSecs(ms);
    if (tick) tick(ms);
  }
};

// Folders, one configured engine and the fake transport on aiHub(); undone on exit.
class ScopedFakeAiHub {
 public:
  // `saved_` copies the folders before they are changed, so the destructor can restore them.
  explicit ScopedFakeAiHub(const QString& folder) : saved_(programFolders()) {
    ProgramFolders& f = programFolders();
    f.WorkFolder = folder + "/";
    f.PublicMakerFolder = folder + "/public/";
    f.AILogFile = f.PublicMakerFolder + "AI.Log";
    f.ProgramIniFile = folder + "/verbolex.ini";
    f.MakerIniFile = folder + "/tarnwick.ini";
    // Creates the public folder up front, since AILogFile is placed inside it.
    QDir().mkpath(f.PublicMakerFolder);
    OptionsFileName() = folder + "/HLDProj.vpj";
    projectState().ProjectFileName = folder + "/Speeches.tprj";
    AIEngineSettings& e = aiEngineSettings();
    e.ConfiguredEngines = {{"OpenAI", 0}};
    e.EngineKeys = {{"OpenAI", "sk-test-key-123"}};
    e.HardwareCheckDone = true;
    auto t = std::make_unique<FakeAiTransport>();
    // The raw pointer is taken before ownership moves to the hub. It stays valid only until the
    // destructor installs the HTTP transport.
    transport = t.get();
    aiHub().setTransport(std::move(t));
    aiHub().setClock(std::make_unique<FakeAiClock>());
    aiHub().ListofModels = LoadOrCreateModelTable();
    aiHub().LastModel = "OpenAI\tgpt-4o";
    stopFlag() = false;
  }
  ~ScopedFakeAiHub() {
    // The fake transport is replaced here, so `transport` must not be used after this object is
    // gone.
    aiHub().setTransport(MakeHttpAiTransport());
    aiHub().setClock(std::make_unique<AiClock>());
    aiHub().ResponseList.clear();
    aiHub().ResponseDict.clear();
    programFolders() = saved_;
    OptionsFileName().clear();
    projectState().ProjectFileName.clear();
    aiEngineSettings() = AIEngineSettings{};
    stopFlag() = false;
  }
  FakeAiTransport* transport = nullptr;

 private:
  ProgramFolders saved_;
};

}  // namespace vx::test
