// Loading and freeing the shared resources of voice modes.
#include "resources.h"

#include <cstdlib>
#include <cstring>

#include "handlefile.h"
#include "processlog.h"

namespace {

constexpr int32_t kResourceLog = 5;  // "RESMGR: GetModeInstance()"

// Rule images address themselves with 32-bit offsets; a file beyond that is
// not a language file.
constexpr DWORD kMaxLanguageFile = 0x7FFFFFFF;

void LogRefusal(const char* why, const char* path, int32_t value) {
  ProcessLogWrite(kResourceLog, (CRefString(why) + path).Text(), value);
}

}  // namespace

// ---- language file ----

void CTTSLangResource::FreeData() {
  std::free(m_image);
  m_image = nullptr;
  m_size = 0;
}

// The members are set only at the end, after every check, so a failed load leaves no image behind,
// not even the one held before the call.
BOOL CTTSLangResource::Load(const char* path) {
  FreeData();
  CHandleFile file;
  if (!file.Open(path, FOPEN_READ | FOPEN_DENY_WRITE)) return 0;
  const DWORD length = file.GetLength();
  // An empty file and the length 0xFFFFFFFF are refused without a log line; only a real length
  // above the limit is reported as too large.
  if (length == 0 || length == 0xFFFFFFFFu || length > kMaxLanguageFile) {
    file.Close();
    if (length > kMaxLanguageFile && length != 0xFFFFFFFFu) LogRefusal("Language file too large: ", path, 0);
    return 0;
  }
  const size_t size = static_cast<size_t>(length);
  auto* image = static_cast<uint8_t*>(std::malloc(size));
  if (!image) {
    file.Close();
    return 0;
  }
  size_t done = 0;
  // A read may deliver less than asked: 1000 bytes can arrive as 600 and then 400. A read of 0
  // ends the loop early, and the comparison below then refuses the partial image.
  while (done < size) {
    const DWORD got = file.Read(image + done, static_cast<DWORD>(size - done));
    if (got == 0) break;
    done += got;
  }
  file.Close();
  if (done != size) {
    std::free(image);
    LogRefusal("Language file not read whole: ", path, static_cast<int32_t>(done));
    return 0;
  }
  // The core converts and binds the image in place, trusting its offsets;
  // only an image its checker accepts may go that way.
  const int32_t fault =
      size > kHeaderSize ? tts_check_rules(image + kHeaderSize, size - kHeaderSize) : TTS_RULES_TOO_SMALL;
  // The short circuit keeps a refused image away from tts_ctrl. A file no longer than the header
  // never reaches the checker, so the size passed to it cannot wrap below zero. When the check
  // passes but the binding fails, the value logged is TTS_RULES_OK, which tells the two cases
  // apart.
  if (fault != TTS_RULES_OK ||
      tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image + kHeaderSize)) != 0) {
    std::free(image);
    LogRefusal("Language file refused: ", path, fault);
    return 0;
  }
  m_image = image;
  m_size = size;
  m_name = path;
  return 1;
}

// ---- language library ----

BOOL CTTSLangLibResource::Load(const char* path) {
  Unload();
  std::string error;
  HMODULE module = ModuleLoad(PRL_THIS_MODULE, path, &error);
  if (!module) {
    LogRefusal("Language library not loaded: ", (CRefString(path) + ": " + error.c_str()).Text(), 0);
    return 0;
  }
  // The entry point is found by ordinal 1, not by name, so a library must export its function
  // under that number.
  auto entry = reinterpret_cast<tts_langlib_fn>(ModuleOrdinal(module, 1));
  if (!entry) {
    ModuleUnload(module);
    LogRefusal("Language library has no export 1: ", path, 0);
    return 0;
  }
  m_module = module;
  m_entry = entry;
  m_name = path;
  return 1;
}

void CTTSLangLibResource::Unload() {
  // Waits for a running Call to finish, so the library is not unloaded while its code executes.
  // Later calls find m_entry null and return null.
  std::lock_guard<std::mutex> hold(m_callLock);
  if (m_module) ModuleUnload(m_module);
  m_module = nullptr;
  m_entry = nullptr;
}

const char* CTTSLangLibResource::Call(const char* word, std::string& result) {
  std::lock_guard<std::mutex> hold(m_callLock);
  if (!m_entry || !word) return nullptr;
  const char* answer = m_entry(nullptr, word, 0);
  if (!answer) return nullptr;
  // Copied while the lock is held, so the answer no longer depends on the library's own storage.
  // The returned pointer is good until the caller's string changes.
  result.assign(answer);
  return result.c_str();
}

const char* CLangLibCaller::Call(const char* word) { return m_library ? m_library->Call(word, m_result) : nullptr; }

// The user pointer must be a CLangLibCaller passed as void*, since the cast is not checked; null
// simply yields no answer.
const char* LangLibHook(void* user, const char* word, int32_t /*zero*/) {
  return user ? static_cast<CLangLibCaller*>(user)->Call(word) : nullptr;
}

// ---- phoneme map and diphone files ----

void CTTSPhonemeMapResource::FreeData() {
  std::free(m_data);
  m_data = nullptr;
}

BOOL CTTSPhonemeMapResource::Load(const char* /*path*/) { return 0; }

BOOL CTTSDiphoneResource::Load(const char* path) {
  m_name = path;
  // Points into m_name's own text, so the name must be set first and m_data is valid only while
  // m_name stays unchanged. The file itself is not opened.
  m_data = m_name.Text();
  return 1;
}
