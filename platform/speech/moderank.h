// Ranking voice modes against a wanted description: the distance both the
// engine's mode table and the layer's text-to-speech enumerator use, and the
// conversion of mode records between their wide and ANSI forms.
#pragma once

#include "speech/speechapi.h"

// The weights used when a caller ranks modes without its own.
inline constexpr TTSMODEINFORANK ModeRankDefault = {
    900,   // engine identifier
    850,   // maker name
    830,   // product name
    1000,  // mode identifier
    820,   // mode name
    500,   // language
    50,    // dialect
    800,   // speaker
    10,    // style
    200,   // gender
    100,   // age
    10,    // features
    10,    // interfaces
    10,    // engine features
};

// The sum of the weights of the fields in which the mode differs from the
// request, saturating at 0xFFFFFFFF. Texts compare ignoring 7-bit letter case
// (a request's text need not be terminated within its field). Languages: a
// request for English (primary language 9) needs the mode's exact LANGID,
// any other request only its primary language.
DWORD ModeDistance(const TTSMODEINFOA& mode, const TTSMODEINFOA& request, const TTSMODEINFORANK& rank);

// The record with every text converted through the system code page
// (Windows-1252; a character it lacks becomes '?'), each cut to its field
// and terminated there.
TTSMODEINFOA ModeInfoNarrow(const TTSMODEINFOW& wide);
TTSMODEINFOW ModeInfoWiden(const TTSMODEINFOA& ansi);
