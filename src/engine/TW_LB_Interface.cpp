/*
 * Loads the script runner shared library with dlopen on first use, resolves each named entry point
 * with dlsym into a table of pointers, and forwards each wrapper call through that table. Every
 * TwLbBinding method calls load() first; load() returns at once after a successful bind and
 * rethrows the stored error after a failed one. Calls that return text copy the library's UTF-16
 * string into a QString, then call the same family's ClearDLLReturnObject for that instance. The
 * free functions all route to one function-local static binding, and WaitForScript polls
 * ScriptIsFinished while it keeps a progress message updated.
 */
#include "TW_LB_Interface.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include "services/WorkFolder.h"
#include "services/UserInteraction.h"
#include "twlb/twlb.h"

namespace vx {

TwLbError::TwLbError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// Uses Qt's application folder when a QCoreApplication exists; otherwise it reads the
// /proc/self/exe symlink, so the path still resolves before the application object is built.
QString runningExecutableFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// Reinterprets QString's own UTF-16 storage without copying, so the pointer is only valid while
// the argument lives unchanged; each caller passes it straight into a library call within the same
// expression.
const char16_t* utf16(const QString& text) {
  return reinterpret_cast<const char16_t*>(text.utf16());
}

// A null pointer from the library becomes a null QString; otherwise the text is copied into
// Qt-owned storage.
QString copyText(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// Only the low 8 bits count, so a returned 0x100 reads as false and 0x0101 reads as true.
bool lowByte(twlbBool value) { return (value & 0xFF) != 0; }

// The main window of a widget program is its active top-level window; a
// console run has none and sends zero bounds.
twlbFormBounds mainWindowBounds() {
  FormBounds bounds;
  // A plain QCoreApplication, or no application at all, fails the cast, and the default FormBounds
  // values are sent.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The focused window wins; otherwise the first visible window in Qt's top-level list is used.
    // If neither exists, the pointer passed on stays null.
    const QWindow* window = QGuiApplication::focusWindow();
    if (!window) {
      for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible()) {
          window = w;
          break;
        }
    }
    CaptureFormBounds(window, bounds);
  }
  // Aggregate initialization fills twlbFormBounds in its declaration order, so this list must stay
  // in step with that declaration.
  return {bounds.FormHeight,    bounds.FormLeft,    bounds.FormTop,    bounds.FormWidth,
          bounds.MonitorHeight, bounds.MonitorLeft, bounds.MonitorTop, bounds.MonitorWidth};
}

}  // namespace

// Entry addresses in binding order; `kind` only words the error.
struct TwLbBinding::Entries {
  // Fields typed with decltype of a header prototype are called with checked signatures. The void*
  // fields are only resolved, so that a missing entry fails the bind, and they are never called
  // here.
  decltype(&::twPython_IsInstalled) pyIsInstalled = nullptr;
  decltype(&::twPython_ScriptIsFinished) pyScriptIsFinished = nullptr;
  decltype(&::twPython_ScriptWasSuccessful) pyScriptWasSuccessful = nullptr;
  void* pyCallFunctionAsString = nullptr;
  void* pyFoundVersions = nullptr;
  void* pyGetMinimumVersion = nullptr;
  void* pyGetOutputPath = nullptr;
  decltype(&::twPython_ProcessData) pyProcessData = nullptr;
  void* pyGetScript = nullptr;
  decltype(&::twPython_ScriptError) pyScriptError = nullptr;
  void* pySelectedVersion = nullptr;
  void* pySelectedVersionPath = nullptr;
  decltype(&::twR_IsInstalled) rIsInstalled = nullptr;
  decltype(&::twR_ScriptIsFinished) rScriptIsFinished = nullptr;
  decltype(&::twR_ScriptWasSuccessful) rScriptWasSuccessful = nullptr;
  void* rCallFunctionAsString = nullptr;
  void* rFoundVersions = nullptr;
  void* rGetMinimumVersion = nullptr;
  void* rGetOutputPath = nullptr;
  decltype(&::twR_ProcessData) rProcessData = nullptr;
  void* rGetScript = nullptr;
  decltype(&::twR_ScriptError) rScriptError = nullptr;
  void* rSelectedVersion = nullptr;
  void* rSelectedVersionPath = nullptr;
  decltype(&::twPython_ClearDLLReturnObject) pyClearDLLReturnObject = nullptr;
  decltype(&::twPython_ExecuteScript) pyExecuteScript = nullptr;
  decltype(&::twPython_MainFormPosition) pyMainFormPosition = nullptr;
  decltype(&::twPython_OpenPythonConsole) pyOpenPythonConsole = nullptr;
  void* pyWaitForScriptToFinish = nullptr;
  void* pyCallFunction = nullptr;
  void* pySetMinimumVersion = nullptr;
  decltype(&::twPython_SetOutputPath) pySetOutputPath = nullptr;
  decltype(&::twPython_ProcessFile) pyProcessFile = nullptr;
  decltype(&::twPython_SetScript) pySetScript = nullptr;
  decltype(&::twR_ClearDLLReturnObject) rClearDLLReturnObject = nullptr;
  decltype(&::twR_ExecuteScript) rExecuteScript = nullptr;
  decltype(&::twR_MainFormPosition) rMainFormPosition = nullptr;
  decltype(&::twR_OpenRConsole) rOpenRConsole = nullptr;
  void* rWaitForScriptToFinish = nullptr;
  void* rCallFunction = nullptr;
  void* rSetMinimumVersion = nullptr;
  decltype(&::twR_SetOutputPath) rSetOutputPath = nullptr;
  void* rProcessFile = nullptr;
  decltype(&::twR_SetScript) rSetScript = nullptr;

  // Holds one dlsym target: the exported name, whether the error message calls it "function" or
  // "procedure", and the field that receives the address.
  struct Slot {
    const char* name;
    bool function;
    void** address;
  };

  // Turns any pointer field into a void** so one loop can store each dlsym result. This relies on
  // function pointers sharing void*'s representation, as POSIX dlsym already assumes.
  template <typename T>
  static void** slot(T& pointer) {
    return reinterpret_cast<void**>(&pointer);
  }

  // The list order is the binding order, so the first missing name is the one reported. The first
  // 24 entries are worded "function" and the other 20 "procedure".
  std::vector<Slot> slots() {
    return {
        {"twPython_IsInstalled", true, slot(pyIsInstalled)},
        {"twPython_ScriptIsFinished", true, slot(pyScriptIsFinished)},
        {"twPython_ScriptWasSuccessful", true, slot(pyScriptWasSuccessful)},
        {"twPython_CallFunctionAsString", true, slot(pyCallFunctionAsString)},
        {"twPython_FoundVersions", true, slot(pyFoundVersions)},
        {"twPython_GetMinimumVersion", true, slot(pyGetMinimumVersion)},
        {"twPython_GetOutputPath", true, slot(pyGetOutputPath)},
        {"twPython_ProcessData", true, slot(pyProcessData)},
        {"twPython_GetScript", true, slot(pyGetScript)},
        {"twPython_ScriptError", true, slot(pyScriptError)},
        {"twPython_SelectedVersion", true, slot(pySelectedVersion)},
        {"twPython_SelectedVersionPath", true, slot(pySelectedVersionPath)},
        {"twR_IsInstalled", true, slot(rIsInstalled)},
        {"twR_ScriptIsFinished", true, slot(rScriptIsFinished)},
        {"twR_ScriptWasSuccessful", true, slot(rScriptWasSuccessful)},
        {"twR_CallFunctionAsString", true, slot(rCallFunctionAsString)},
        {"twR_FoundVersions", true, slot(rFoundVersions)},
        {"twR_GetMinimumVersion", true, slot(rGetMinimumVersion)},
        {"twR_GetOutputPath", true, slot(rGetOutputPath)},
        {"twR_ProcessData", true, slot(rProcessData)},
        {"twR_GetScript", true, slot(rGetScript)},
        {"twR_ScriptError", true, slot(rScriptError)},
        {"twR_SelectedVersion", true, slot(rSelectedVersion)},
        {"twR_SelectedVersionPath", true, slot(rSelectedVersionPath)},
        {"twPython_ClearDLLReturnObject", false, slot(pyClearDLLReturnObject)},
        {"twPython_ExecuteScript", false, slot(pyExecuteScript)},
        {"twPython_MainFormPosition", false, slot(pyMainFormPosition)},
        {"twPython_OpenPythonConsole", false, slot(pyOpenPythonConsole)},
        {"twPython_WaitForScriptToFinish", false, slot(pyWaitForScriptToFinish)},
        {"twPython_CallFunction", false, slot(pyCallFunction)},
        {"twPython_SetMinimumVersion", false, slot(pySetMinimumVersion)},
        {"twPython_SetOutputPath", false, slot(pySetOutputPath)},
        {"twPython_ProcessFile", false, slot(pyProcessFile)},
        {"twPython_SetScript", false, slot(pySetScript)},
        {"twR_ClearDLLReturnObject", false, slot(rClearDLLReturnObject)},
        {"twR_ExecuteScript", false, slot(rExecuteScript)},
        {"twR_MainFormPosition", false, slot(rMainFormPosition)},
        {"twR_OpenRConsole", false, slot(rOpenRConsole)},
        {"twR_WaitForScriptToFinish", false, slot(rWaitForScriptToFinish)},
        {"twR_CallFunction", false, slot(rCallFunction)},
        {"twR_SetMinimumVersion", false, slot(rSetMinimumVersion)},
        {"twR_SetOutputPath", false, slot(rSetOutputPath)},
        {"twR_ProcessFile", false, slot(rProcessFile)},
        {"twR_SetScript", false, slot(rSetScript)},
    };
  }
};

// For example, a program folder of /opt/app/bin gives /opt/app/bin/libTW_LB.so.
QString defaultTwLbLibraryPath() {
  return QDir(runningExecutableFolder()).filePath(QString::fromLatin1(TwLbLibraryFileName));
}

TwLbBinding::TwLbBinding(QString libraryPath) : path_(std::move(libraryPath)) {}

// The table is freed before the library is closed. After a failed bind, entries_ is null, so the
// delete does nothing, while the still-open handle is closed.
TwLbBinding::~TwLbBinding() {
  delete entries_;
  if (handle_) dlclose(handle_);
}

// A handle alone is not enough, because a failed bind keeps handle_ set while it records
// bindError_.
bool TwLbBinding::isBound() const { return handle_ && bindError_.isEmpty(); }

bool TwLbBinding::load() {
  // The stored error is checked first, so a library with an unresolved entry is never called
  // through, even though its handle stays open.
  if (!bindError_.isEmpty()) throw TwLbError(bindError_);
  if (handle_) return true;
  // An empty path is resolved once and then kept, so later loads use the same file.
  if (path_.isEmpty()) path_ = defaultTwLbLibraryPath();
  // RTLD_NOW resolves the library's own dependencies at open time, so a broken dependency fails
  // here rather than in a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
  void* handle = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL);
  // Not kept: a runner installed later is found by the next call.
  if (!handle) throw TwLbError(QStringLiteral("Unable to load TW_LB.dll"));
  // The handle is kept before binding; if an entry is then missing, it stays open until the
  // destructor runs.
  handle_ = handle;
  // The table is filled in a local object and published only after every name resolves, so a
  // non-null entries_ means all 44 addresses are non-null.
  auto* entries = new Entries;
  for (const auto& s : entries->slots()) {
    *s.address = dlsym(handle_, s.name);
    if (!*s.address) {
      delete entries;
      // For example, a missing twR_SetScript gives "procedure twR_SetScript not found". This text
      // is stored so every later load() throws it again.
      bindError_ = QString::fromLatin1(s.function ? "function " : "procedure ") +
                   QString::fromLatin1(s.name) + QStringLiteral(" not found");
      throw TwLbError(bindError_);
    }
  }
  entries_ = entries;
  return true;
}

// Each call first reports the current main window bounds through MainFormPosition for the same
// instance, then asks whether Python is installed.
bool TwLbBinding::twPython_IsInstalled(int instance) {
  load();
  const twlbFormBounds bounds = mainWindowBounds();
  entries_->pyMainFormPosition(&bounds, instance);
  return lowByte(entries_->pyIsInstalled(instance));
}

// Same order as the Python form: load, report the window bounds, then query.
bool TwLbBinding::twR_IsInstalled(int instance) {
  load();
  const twlbFormBounds bounds = mainWindowBounds();
  entries_->rMainFormPosition(&bounds, instance);
  return lowByte(entries_->rIsInstalled(instance));
}

// The status queries pass the instance through unchanged and reduce the runner's result with
// lowByte.
bool TwLbBinding::twPython_ScriptIsFinished(int instance) {
  load();
  return lowByte(entries_->pyScriptIsFinished(instance));
}

bool TwLbBinding::twR_ScriptIsFinished(int instance) {
  load();
  return lowByte(entries_->rScriptIsFinished(instance));
}

bool TwLbBinding::twPython_ScriptWasSuccessful(int instance) {
  load();
  return lowByte(entries_->pyScriptWasSuccessful(instance));
}

bool TwLbBinding::twR_ScriptWasSuccessful(int instance) {
  load();
  return lowByte(entries_->rScriptWasSuccessful(instance));
}

// The result is copied before ClearDLLReturnObject runs for the same instance, so the returned
// QString no longer depends on the library's buffer. If load throws, neither library call is made.
QString TwLbBinding::twPython_ProcessData(const QString& text, int instance) {
  QString result;
  load();
  result = copyText(entries_->pyProcessData(utf16(text), instance));
  entries_->pyClearDLLReturnObject(instance);
  return result;
}

QString TwLbBinding::twR_ProcessData(const QString& text, int instance) {
  QString result;
  load();
  result = copyText(entries_->rProcessData(utf16(text), instance));
  entries_->rClearDLLReturnObject(instance);
  return result;
}

// Follows the same copy-then-clear order as ProcessData.
QString TwLbBinding::twPython_ScriptError(int instance) {
  QString result;
  load();
  result = copyText(entries_->pyScriptError(instance));
  entries_->pyClearDLLReturnObject(instance);
  return result;
}

QString TwLbBinding::twR_ScriptError(int instance) {
  QString result;
  load();
  result = copyText(entries_->rScriptError(instance));
  entries_->rClearDLLReturnObject(instance);
  return result;
}

// The bools reach the library as 1 or 0, in the same argument order.
void TwLbBinding::twPython_ExecuteScript(bool first, bool second, int instance) {
  load();
  entries_->pyExecuteScript(first ? 1 : 0, second ? 1 : 0, instance);
}

void TwLbBinding::twR_ExecuteScript(bool first, bool second, int instance) {
  load();
  entries_->rExecuteScript(first ? 1 : 0, second ? 1 : 0, instance);
}

// The folder text is passed as a borrowed UTF-16 pointer that is valid only for this call.
void TwLbBinding::twPython_SetOutputPath(const QString& folder, int instance) {
  load();
  entries_->pySetOutputPath(utf16(folder), instance);
}

void TwLbBinding::twR_SetOutputPath(const QString& folder, int instance) {
  load();
  entries_->rSetOutputPath(utf16(folder), instance);
}

void TwLbBinding::twPython_SetScript(const QString& script, int instance) {
  load();
  entries_->pySetScript(utf16(script), instance);
}

void TwLbBinding::twR_SetScript(const QString& script, int instance) {
  load();
  entries_->rSetScript(utf16(script), instance);
}

// Only the Python family has a ProcessFile wrapper here; the R entry is resolved for binding but
// has no caller. The flag reaches the library as 1 or 0.
void TwLbBinding::twPython_ProcessFile(const QString& inputFile, const QString& outputFile,
                                       const QString& third, bool flag, int instance) {
  load();
  entries_->pyProcessFile(utf16(inputFile), utf16(outputFile), utf16(third), flag ? 1 : 0,
                          instance);
}

void TwLbBinding::twPython_OpenPythonConsole(int instance) {
  load();
  entries_->pyOpenPythonConsole(instance);
}

void TwLbBinding::twR_OpenRConsole(int instance) {
  load();
  entries_->rOpenRConsole(instance);
}

// A function-local static is built on its first call, with C++11's thread-safe initialization,
// uses the default path, and is destroyed at program exit, which closes the library.
TwLbBinding& twLbBinding() {
  static TwLbBinding binding;
  return binding;
}

// Returns true or throws TwLbError; it never returns false.
bool LoadTwLBLibrary() { return twLbBinding().load(); }

// Each free function forwards to the program's single binding, so all of them share one load and
// one bind error.
bool twPython_IsInstalled(int instance) { return twLbBinding().twPython_IsInstalled(instance); }
bool twR_IsInstalled(int instance) { return twLbBinding().twR_IsInstalled(instance); }
bool twPython_ScriptIsFinished(int instance) {
  return twLbBinding().twPython_ScriptIsFinished(instance);
}
bool twR_ScriptIsFinished(int instance) { return twLbBinding().twR_ScriptIsFinished(instance); }
bool twPython_ScriptWasSuccessful(int instance) {
  return twLbBinding().twPython_ScriptWasSuccessful(instance);
}
bool twR_ScriptWasSuccessful(int instance) {
  return twLbBinding().twR_ScriptWasSuccessful(instance);
}
QString twPython_ProcessData(const QString& text, int instance) {
  return twLbBinding().twPython_ProcessData(text, instance);
}
QString twR_ProcessData(const QString& text, int instance) {
  return twLbBinding().twR_ProcessData(text, instance);
}
QString twPython_ScriptError(int instance) { return twLbBinding().twPython_ScriptError(instance); }
QString twR_ScriptError(int instance) { return twLbBinding().twR_ScriptError(instance); }
void twPython_ExecuteScript(bool first, bool second, int instance) {
  twLbBinding().twPython_ExecuteScript(first, second, instance);
}
void twR_ExecuteScript(bool first, bool second, int instance) {
  twLbBinding().twR_ExecuteScript(first, second, instance);
}
void twPython_SetOutputPath(const QString& folder, int instance) {
  twLbBinding().twPython_SetOutputPath(folder, instance);
}
void twR_SetOutputPath(const QString& folder, int instance) {
  twLbBinding().twR_SetOutputPath(folder, instance);
}
void twPython_SetScript(const QString& script, int instance) {
  twLbBinding().twPython_SetScript(script, instance);
}
void twR_SetScript(const QString& script, int instance) {
  twLbBinding().twR_SetScript(script, instance);
}
void twPython_ProcessFile(const QString& inputFile, const QString& outputFile, const QString& third,
                          bool flag, int instance) {
  twLbBinding().twPython_ProcessFile(inputFile, outputFile, third, flag, instance);
}
void twPython_OpenPythonConsole(int instance) {
  twLbBinding().twPython_OpenPythonConsole(instance);
}
void twR_OpenRConsole(int instance) { twLbBinding().twR_OpenRConsole(instance); }

// Goes through twPython_IsInstalled, so it also loads the library and reports the window bounds
// for instance 0.
bool CheckPythonEnvironment() { return twPython_IsInstalled(0); }

void WaitForScript(ScriptLanguage language, std::function<void()> pause,
                   std::function<bool()> isFinished) {
  // Any language other than Python polls the R family; both poll instance 0.
  if (!isFinished)
    isFinished = [language] {
      return language == ScriptLanguage::Python ? twPython_ScriptIsFinished(0)
                                                : twR_ScriptIsFinished(0);
    };
  // The default pause sleeps in steps of at most 50 ms between event passes. The qMin trims the
  // last step to the time left, so the pause stays close to one second.
  if (!pause)
    pause = [] {
      // One second with the window kept alive.
      QDeadlineTimer second(1000);
      while (!second.hasExpired()) {
        interaction().processEvents();
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(50, second.remainingTime())));
      }
    };
  // Closing the progress display in a destructor also closes it when isFinished or pause throws,
  // for example with a TwLbError from the poll.
  struct CloseProgress {
    ~CloseProgress() { interaction().showProgress(QString(), false, 0); }
  } closeProgress;
  QString dots = QStringLiteral(".");
  // The check comes before the first display, so an already finished script shows no progress
  // message and only triggers the close.
  while (!isFinished()) {
    interaction().showProgress(QStringLiteral("Executing script") + dots, false, 0);
    pause();
    dots += QLatin1Char('.');
    // The dots grow from 1 to 100; the append that would make 101 resets them to one, so the next
    // message shows a single dot again.
    if (dots.size() > 100) dots = QStringLiteral(".");
  }
}

}  // namespace vx
