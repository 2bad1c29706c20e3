// Mode identifiers as the client programs store them, and the search
// criteria built from a stored one.
//
// Text form: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case, 38
// characters. ModeIdParse is more lenient than GuidParse: the text must be
// exactly 38 characters, each field is read at its fixed position as
// unsigned hexadecimal up to the first character that is not a hexadecimal
// digit (a field without digits reads 0), and the separators are not looked
// at. Any other length fails and leaves *id untouched.
//
// The stored value: REG_SZ `ModeID` in a program's key of the user store,
// read into a 64-byte buffer (a value that does not fit, or no value, reads
// as empty) and written as the text with a stated length of 38.
#pragma once

#include <string>
#include <string_view>

#include "registry/registry.h"
#include "speech/speechapi.h"

inline constexpr const char* kProductName = "Parlora 470";
inline constexpr const char* kClipboardKey = "Software\\Kestrel-Parlora AB\\Parlora 470\\Clipboard";
inline constexpr const char* kDemoKey = "Software\\Kestrel-Parlora AB\\Parlora 470\\Demo";
inline constexpr size_t kModeIdBufferSize = 64;
// What both programs say when no engine can be started.
inline constexpr const char* kEngineStartFailed =
    "Speech Engine initialization failed. Check that:\n"
    "The Speech API, audio software and hardware are installed on the computer.";

std::string ModeIdFormat(const GUID& id);
bool ModeIdParse(std::string_view text, GUID* id);

// Empty when the key has no such value, the value does not fit in 64 bytes
// or cannot be read.
std::string ModeIdRead(HKEY key);
// Opens `subKey` of HKEY_CURRENT_USER for reading; empty when it cannot.
std::string ModeIdReadKey(const char* subKey);
LONG ModeIdWrite(HKEY key, const GUID& id);

// True when the mode's product name is this system's, byte for byte.
bool IsOwnProduct(const TTSMODEINFOA& mode);

enum class ClientProgram { Applet, Demo };

// The Find request: `criteria` zero-filled, then the stored identifier when
// it parses (the applet adds the engine's class, the demo the product name),
// else engine class, product name, a male adult speaker; `rank` the weights
// engine 1000, product 500, mode 100, gender 10, age 10.
void ModeCriteria(ClientProgram program, std::string_view storedModeId, TTSMODEINFOA* criteria, TTSMODEINFORANK* rank);
