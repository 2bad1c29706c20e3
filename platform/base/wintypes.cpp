/*
 * Checks at build time that four type aliases keep their widths.
 */
#include "wintypes.h"

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WCHAR) == 2 && sizeof(QWORD) == 8);
