#include "processlog.h"

#include <atomic>

namespace {

std::atomic<CLog*> g_processLog{nullptr};

}  // namespace

CLog* GetProcessLog() { return g_processLog.load(); }

void SetProcessLog(CLog* log) { g_processLog.store(log); }

void ProcessLogWrite(int32_t number, const char* text, int32_t value) {
  if (CLog* log = g_processLog.load()) log->Write(number, text, value);
}
