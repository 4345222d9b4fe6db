#pragma once
// The program from start to end: the single-instance check, the program-wide
// services, the data module, the main window and the other forms in their
// fixed order behind the splash window, the message loop, and the release of
// everything in order.
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "shell/SingleInstance.h"

namespace vx {

class TForm1;
class TIntro;

struct ProgramStartOptions {
  QString instanceName = QString::fromLatin1(kProgramInstanceName);
  bool showSplash = true;
  // The start screen after start-up; unset, it follows showSplash (scripted starts greet no one).
  std::optional<bool> startScreen = std::nullopt;
};

// The program's own forms registered with the form registry.
void RegisterProgramForms();

class VerbolexProgram : public QObject {
  Q_OBJECT
 public:
  explicit VerbolexProgram(ProgramStartOptions options = {});
  ~VerbolexProgram() override;

  // False when another copy runs (it got this command line and the user was
  // told); nothing of this copy was started then.
  bool start(const QStringList& arguments);
  // The message loop, then shutdown().
  int exec();
  // Releases everything in order; a second call does nothing.
  void shutdown();

  TForm1* mainWindow() const;
  SingleInstance& instance() { return instance_; }

 private:
  ProgramStartOptions options_;
  SingleInstance instance_;
  bool started_ = false;
  bool shutDown_ = false;
};

}  // namespace vx
