// The exported entry points: each locks the runner, catches everything and
// turns it into a failure the caller can read back.
#include <mutex>

#include "Runner.h"
#include "Utf.h"
#include "twlb/twlb.h"

using twlb::Family;
using twlb::Language;

namespace {

// One lock for the whole library, shared by both families and every instance. Each entry point
// holds it for its whole body, so calls from several threads run one at a time, and the unlocked
// family map and child processes are only reached under it. It is recursive so a locked body can
// reach another locked path on the same thread without deadlocking. As a function-local static it
// is built on first use, before any entry point touches it.
std::recursive_mutex& runnerLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Fallback for the text entry points. A string literal has static storage, so the pointer stays
// valid and is never null even when the family object could not be reached or created.
const char16_t* emptyText() { return u""; }

// Runs body under the runner lock and returns its value. Any exception becomes fallback instead of
// crossing the C boundary: allocation, std::filesystem, the family map, or a system_error from
// locking itself. The guard's destructor releases the lock before the catch runs.
template <typename Result, typename Body>
Result guarded(Result fallback, Body body) {
  try {
    // Taken inside the try, so a failure to lock is also caught and answered with the fallback.
    std::lock_guard<std::recursive_mutex> guard(runnerLock());
    return body();
  } catch (...) {
    // No error text is recorded here, so ScriptError keeps whatever the family held before the
    // call that threw.
    return fallback;
  }
}

// Same as guarded for bodies with no result. Exceptions are swallowed, so a body that throws
// midway leaves the family in whatever state it had reached.
template <typename Body>
void guardedVoid(Body body) {
  try {
    std::lock_guard<std::recursive_mutex> guard(runnerLock());
    body();
  } catch (...) {
  }
}

// Only the low byte counts, as the header promises. For example, 1 and 0x101 read as true, while
// 0x100 and 0 read as false.
bool flag(twlbBool value) { return (value & 0xFF) != 0; }

}  // namespace

// Expands to every entry point whose body is the same for Python and R: PREFIX##_Name pastes the
// exported name and LANGUAGE picks the family. Each body looks up or creates the family for
// (language, instance) under the lock. Text results pass through give, so the pointer is the
// family's own buffer and is replaced by the next text call on that instance. Fallbacks:
// IsInstalled and ScriptWasSuccessful answer 0, ScriptIsFinished answers 1 so a caller's poll loop
// ends, and texts answer "". CallFunction takes no lock and reaches no family.
#define TWLB_FAMILY(PREFIX, LANGUAGE)                                                              \
  twlbBool PREFIX##_IsInstalled(int32_t instance) {                                                \
    return guarded<twlbBool>(0, [&] { return twlb::family(LANGUAGE, instance).isInstalled(); });   \
  }                                                                                                \
  twlbBool PREFIX##_ScriptIsFinished(int32_t instance) {                                           \
    return guarded<twlbBool>(1,                                                                    \
                             [&] { return twlb::family(LANGUAGE, instance).scriptIsFinished(); }); \
  }                                                                                                \
  twlbBool PREFIX##_ScriptWasSuccessful(int32_t instance) {                                        \
    return guarded<twlbBool>(                                                                      \
        0, [&] { return twlb::family(LANGUAGE, instance).scriptWasSuccessful(); });                \
  }                                                                                                \
  const char16_t* PREFIX##_CallFunctionAsString(const char16_t*, const char16_t*,                  \
                                                int32_t instance) {                                \
    return guarded(emptyText(), [&] { return twlb::family(LANGUAGE, instance).give({}); });        \
  }                                                                                                \
  const char16_t* PREFIX##_FoundVersions(int32_t instance) {                                       \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.version());                                                                  \
    });                                                                                            \
  }                                                                                                \
  const char16_t* PREFIX##_GetMinimumVersion(int32_t instance) {                                   \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.minimumVersion());                                                           \
    });                                                                                            \
  }                                                                                                \
  const char16_t* PREFIX##_GetOutputPath(int32_t instance) {                                       \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.outputPath());                                                               \
    });                                                                                            \
  }                                                                                                \
  const char16_t* PREFIX##_ProcessData(const char16_t* text, int32_t instance) {                   \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.processData(twlb::fromC(text)));                                             \
    });                                                                                            \
  }                                                                                                \
  const char16_t* PREFIX##_GetScript(int32_t instance) {                                           \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.script());                                                                   \
    });                                                                                            \
  }                                                                                                \
  const char16_t* PREFIX##_ScriptError(int32_t instance) {                                         \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.error());                                                                    \
    });                                                                                            \
  }                                                                                                \
  const char16_t* PREFIX##_SelectedVersion(int32_t instance) {                                     \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.version());                                                                  \
    });                                                                                            \
  }                                                                                                \
  const char16_t* PREFIX##_SelectedVersionPath(int32_t instance) {                                 \
    return guarded(emptyText(), [&] {                                                              \
      auto& f = twlb::family(LANGUAGE, instance);                                                  \
      return f.give(f.interpreterPath());                                                          \
    });                                                                                            \
  }                                                                                                \
  void PREFIX##_ClearDLLReturnObject(int32_t instance) {                                           \
    guardedVoid([&] { twlb::family(LANGUAGE, instance).clearReturned(); });                        \
  }                                                                                                \
  void PREFIX##_ExecuteScript(twlbBool wait, twlbBool, int32_t instance) {                         \
    guardedVoid([&] { twlb::family(LANGUAGE, instance).executeScript(flag(wait)); });              \
  }                                                                                                \
  void PREFIX##_MainFormPosition(const twlbFormBounds* bounds, int32_t instance) {                 \
    guardedVoid([&] {                                                                              \
      if (bounds) twlb::family(LANGUAGE, instance).setBounds(*bounds);                             \
    });                                                                                            \
  }                                                                                                \
  void PREFIX##_WaitForScriptToFinish(int32_t instance) {                                          \
    guardedVoid([&] { twlb::family(LANGUAGE, instance).waitForScript(); });                        \
  }                                                                                                \
  void PREFIX##_CallFunction(const char16_t*, const char16_t*, int32_t) {}                         \
  void PREFIX##_SetMinimumVersion(const char16_t* version, int32_t instance) {                     \
    guardedVoid(                                                                                   \
        [&] { twlb::family(LANGUAGE, instance).setMinimumVersion(twlb::fromC(version)); });        \
  }                                                                                                \
  void PREFIX##_SetOutputPath(const char16_t* folder, int32_t instance) {                          \
    guardedVoid([&] { twlb::family(LANGUAGE, instance).setOutputPath(twlb::fromC(folder)); });     \
  }                                                                                                \
  void PREFIX##_ProcessFile(const char16_t* inputFile, const char16_t* outputFile,                 \
                            const char16_t*, twlbBool, int32_t instance) {                         \
    guardedVoid([&] {                                                                              \
      twlb::family(LANGUAGE, instance)                                                             \
          .processFile(twlb::fromC(inputFile), twlb::fromC(outputFile));                           \
    });                                                                                            \
  }                                                                                                \
  void PREFIX##_SetScript(const char16_t* script, int32_t instance) {                              \
    guardedVoid([&] { twlb::family(LANGUAGE, instance).setScript(twlb::fromC(script)); });         \
  }

extern "C" {
// The macro is expanded inside extern "C" so the names keep C linkage and match the header's
// declarations. The console entry points are named differently per family, so they are written out
// below instead of in the macro.
TWLB_FAMILY(twPython, Language::Python)
TWLB_FAMILY(twR, Language::R)

void twPython_OpenPythonConsole(int32_t instance) {
  // openConsole reports a missing interpreter or terminal through the family's error text, which
  // ScriptError reads back on the same instance.
  guardedVoid([&] { twlb::family(Language::Python, instance).openConsole(); });
}

// For R the console program is the interactive R, looked up beside the Rscript in use before PATH
// is searched.
void twR_OpenRConsole(int32_t instance) {
  guardedVoid([&] { twlb::family(Language::R, instance).openConsole(); });
}
}
