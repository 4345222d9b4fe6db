// A deliberately incomplete engine library: it exports only the first entry
// points of the binding order, so that the binding meets a missing one.
#include <cstdint>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

STUB_EXPORT const char16_t* twCommon_ErrorMessage(void) { return u""; }
STUB_EXPORT void twCommon_SetDebugModeIsActive(uint8_t) {}
STUB_EXPORT void twCommon_ClearDLLReturnObject(void) {}
#if STUB_ENTRY_POINTS > 3
STUB_EXPORT int32_t twCommon_ContentAnalysis_Create(void) { return 7; }
STUB_EXPORT int32_t twCommon_ContentAnalysis_CreateClone(int32_t) { return 8; }
#endif
