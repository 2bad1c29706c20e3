// Source text of a decoded language file.
#pragma once

#include <string>
#include <string_view>

#include "model.h"

namespace prl::langc {

std::string print_language(const Decoded &d, std::string_view file_name);

}  // namespace prl::langc
