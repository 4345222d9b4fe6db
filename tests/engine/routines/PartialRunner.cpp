// A runner library that lacks entry points, for the binding's error paths.
// ENTRY_COUNT: how many entries, in binding order, it exports (3 or 24).
#include <cstdint>

// C names with default visibility, so the binding can look up each entry by its plain name.
#define ENTRY extern "C" __attribute__((visibility("default")))

// These three entries are exported with every ENTRY_COUNT, so a binding that asks for the fourth
// meets a missing entry point.
ENTRY int32_t twPython_IsInstalled(int32_t) { return 1; }
ENTRY int32_t twPython_ScriptIsFinished(int32_t) { return 1; }
ENTRY int32_t twPython_ScriptWasSuccessful(int32_t) { return 1; }
#if ENTRY_COUNT >= 24
// The nine further Python entries and the twelve R entries give the full count of 24. Integer
// entries return 1 and string entries an empty string.
ENTRY const char16_t* twPython_CallFunctionAsString(const char16_t*, const char16_t*, int32_t) {
  return u"";
}
ENTRY const char16_t* twPython_FoundVersions(int32_t) { return u""; }
ENTRY const char16_t* twPython_GetMinimumVersion(int32_t) { return u""; }
ENTRY const char16_t* twPython_GetOutputPath(int32_t) { return u""; }
ENTRY const char16_t* twPython_ProcessData(const char16_t*, int32_t) { return u""; }
ENTRY const char16_t* twPython_GetScript(int32_t) { return u""; }
ENTRY const char16_t* twPython_ScriptError(int32_t) { return u""; }
ENTRY const char16_t* twPython_SelectedVersion(int32_t) { return u""; }
ENTRY const char16_t* twPython_SelectedVersionPath(int32_t) { return u""; }
// The R entries mirror the Python ones in the same order and with the same signatures.
ENTRY int32_t twR_IsInstalled(int32_t) { return 1; }
ENTRY int32_t twR_ScriptIsFinished(int32_t) { return 1; }
ENTRY int32_t twR_ScriptWasSuccessful(int32_t) { return 1; }
ENTRY const char16_t* twR_CallFunctionAsString(const char16_t*, const char16_t*, int32_t) {
  return u"";
}
ENTRY const char16_t* twR_FoundVersions(int32_t) { return u""; }
ENTRY const char16_t* twR_GetMinimumVersion(int32_t) { return u""; }
ENTRY const char16_t* twR_GetOutputPath(int32_t) { return u""; }
ENTRY const char16_t* twR_ProcessData(const char16_t*, int32_t) { return u""; }
ENTRY const char16_t* twR_GetScript(int32_t) { return u""; }
ENTRY const char16_t* twR_ScriptError(int32_t) { return u""; }
ENTRY const char16_t* twR_SelectedVersion(int32_t) { return u""; }
ENTRY const char16_t* twR_SelectedVersionPath(int32_t) { return u""; }
#endif
