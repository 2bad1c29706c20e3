// The log's message texts, indexed by message number 0 to 97. Numbers 26 to
// 28 are unused (empty). The padding in "INFO  : " and the like is part of
// the text: it makes every category six characters wide.
#pragma once

#include <cstdint>

constexpr int32_t kLogMessageCount = 98;
extern const char* const LogMessageTable[kLogMessageCount];
