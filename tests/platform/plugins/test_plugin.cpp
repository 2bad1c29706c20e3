// A plug-in for the module tests: one entry by name and by ordinal 1, one by
// name only, and a C function that is not an entry point and so stays hidden.
#include <cstdint>

#include "module/module.h"

extern "C" int32_t plugin_internal(int32_t value) { return value * 2; }

PRL_EXPORT int32_t plugin_norm(int32_t value) { return plugin_internal(value) + 1; }
PRL_EXPORT_ORDINAL(1, plugin_norm)

PRL_EXPORT const char* plugin_name() { return "test plugin"; }
