// A library without export 1, which the resource manager must refuse as a
// language library.
#include <cstdint>

#include "module/module.h"

PRL_EXPORT int32_t test_not_a_langlib(int32_t value) { return value + 1; }
