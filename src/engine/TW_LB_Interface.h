#pragma once
// Binding of the script runner library (libs/twlb, "libTW_LB.so").
//
// The library is loaded on the first wrapper call from the program folder
// (the folder of the running executable) and bound by name to its 44 entry
// points; it then stays loaded for the run. A missing library raises
// TwLbError "Unable to load TW_LB.dll"; a missing entry raises "function " or
// "procedure " + name + " not found". A library that failed to bind is never
// called through: every later wrapper call raises the same error again.
//
// Tests and tools that need another copy of the runner create their own
// TwLbBinding with an explicit path; the wrappers below use the program's one.
#include <QString>
#include <functional>
#include <stdexcept>

namespace vx {

class TwLbError : public std::runtime_error {
 public:
  explicit TwLbError(const QString& message);
};

// File name of the runner library in the program folder.
inline constexpr const char* TwLbLibraryFileName = "libTW_LB.so";
// Program folder + TwLbLibraryFileName.
QString defaultTwLbLibraryPath();

class TwLbBinding {
 public:
  // An empty path means defaultTwLbLibraryPath(), fixed at the first load.
  explicit TwLbBinding(QString libraryPath = {});
  ~TwLbBinding();
  TwLbBinding(const TwLbBinding&) = delete;
  TwLbBinding& operator=(const TwLbBinding&) = delete;

  // LoadTwLBLibrary: true when bound; throws TwLbError otherwise.
  bool load();
  bool isBound() const;

  // Thin wrappers; each loads first. Instance is always 0 in the program.
  bool twPython_IsInstalled(int instance = 0);
  bool twR_IsInstalled(int instance = 0);
  bool twPython_ScriptIsFinished(int instance = 0);
  bool twR_ScriptIsFinished(int instance = 0);
  bool twPython_ScriptWasSuccessful(int instance = 0);
  bool twR_ScriptWasSuccessful(int instance = 0);
  QString twPython_ProcessData(const QString& text, int instance = 0);
  QString twR_ProcessData(const QString& text, int instance = 0);
  QString twPython_ScriptError(int instance = 0);
  QString twR_ScriptError(int instance = 0);
  void twPython_ExecuteScript(bool first, bool second, int instance = 0);
  void twR_ExecuteScript(bool first, bool second, int instance = 0);
  void twPython_SetOutputPath(const QString& folder, int instance = 0);
  void twR_SetOutputPath(const QString& folder, int instance = 0);
  void twPython_SetScript(const QString& script, int instance = 0);
  void twR_SetScript(const QString& script, int instance = 0);
  void twPython_ProcessFile(const QString& inputFile, const QString& outputFile,
                            const QString& third, bool flag, int instance = 0);
  void twPython_OpenPythonConsole(int instance = 0);
  void twR_OpenRConsole(int instance = 0);

 private:
  struct Entries;
  QString path_;
  void* handle_ = nullptr;
  QString bindError_;  // set once binding failed; every later call raises it
  Entries* entries_ = nullptr;
};

// The program's binding.
TwLbBinding& twLbBinding();
bool LoadTwLBLibrary();

// The wrappers of the program's binding, instance 0 by default.
bool twPython_IsInstalled(int instance = 0);
bool twR_IsInstalled(int instance = 0);
bool twPython_ScriptIsFinished(int instance = 0);
bool twR_ScriptIsFinished(int instance = 0);
bool twPython_ScriptWasSuccessful(int instance = 0);
bool twR_ScriptWasSuccessful(int instance = 0);
QString twPython_ProcessData(const QString& text, int instance = 0);
QString twR_ProcessData(const QString& text, int instance = 0);
QString twPython_ScriptError(int instance = 0);
QString twR_ScriptError(int instance = 0);
void twPython_ExecuteScript(bool first, bool second, int instance = 0);
void twR_ExecuteScript(bool first, bool second, int instance = 0);
void twPython_SetOutputPath(const QString& folder, int instance = 0);
void twR_SetOutputPath(const QString& folder, int instance = 0);
void twPython_SetScript(const QString& script, int instance = 0);
void twR_SetScript(const QString& script, int instance = 0);
void twPython_ProcessFile(const QString& inputFile, const QString& outputFile, const QString& third,
                          bool flag, int instance = 0);
void twPython_OpenPythonConsole(int instance = 0);
void twR_OpenRConsole(int instance = 0);

// True when the runner finds a usable installed python3. The runner never
// installs or downloads an interpreter, so there is nothing to wait for.
bool CheckPythonEnvironment();

enum class ScriptLanguage { Python, R };

// The script wait after ExecuteScript(false, false): until the family's
// ScriptIsFinished, the progress window shows "Executing script" and a run of
// dots that grows by one per pause and restarts at one after 100; then the
// progress window closes. `pause` defaults to one second with the event loop
// running; `isFinished` defaults to the program binding's ScriptIsFinished.
void WaitForScript(ScriptLanguage language, std::function<void()> pause = {},
                   std::function<bool()> isFinished = {});

}  // namespace vx
