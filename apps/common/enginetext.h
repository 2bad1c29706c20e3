// Text for the engine's ANSI interfaces: UTF-16 (what Qt hands out) turned
// into the system code page, Windows-1252. A character the code page lacks
// becomes '?'; a NUL becomes a space, so the engine gets the whole text up
// to its one terminator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "speech/speechapi.h"

std::string EngineText(std::u16string_view text, size_t* replaced = nullptr);

// The SDATA of a text for TextData: its bytes and its length plus one (the
// terminator the string keeps). The text must outlive the call.
SDATA EngineTextData(const std::string& text);
