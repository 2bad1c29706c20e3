// The compiler of language sources (see FORMAT.md).
#pragma once

#include <vector>

#include "langc.h"

namespace prl::langc {

Output compile_sources(const std::vector<Source> &sources);

}  // namespace prl::langc
