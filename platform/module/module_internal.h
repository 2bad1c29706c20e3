// Between the module and window parts of the layer (not for callers).
#pragma once

#include "module/module.h"

// Defined by the window emulation: unregisters every class of the module
// (registered for it, or with its procedure in it), or none and false while
// a window of one of them exists.
bool ModuleReleaseWindowClasses(HMODULE module);
