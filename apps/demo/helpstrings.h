// The texts of the demo's help dialogs, looked up by string id. Every text
// the three help dialogs show comes from here; the table is data only.
#pragma once

#include <cstdint>

// The text of a string id, or null when the id is not in the table.
const char* HelpString(uint32_t id);
