// The process's diagnostic log as the engine module holds it: null until the
// module creates it on the first class-object request, and null again after
// the module has deleted it. Runtime code that logs writes through
// ProcessLogWrite, which costs one pointer test while there is no log.
#pragma once

#include <cstdint>

#include "log.h"

CLog* GetProcessLog();
// Installs the log (or null); the caller keeps ownership and must set null
// before it deletes the log.
void SetProcessLog(CLog* log);

// CLog::Write on the process's log, when there is one.
void ProcessLogWrite(int32_t number, const char* text, int32_t value);
