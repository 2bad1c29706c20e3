/*
 * Connects an engine to the separately loaded dialog library. CEngine::ShowDialog fetches the
 * library's entry through EngineDialogEntry, wraps the engine in a CEngineDialogHost and passes
 * that to the library. The dialogs then work through the host, whose methods forward to the
 * engine, its core, its mode table or its user lexicon. Those parts may be absent, so the methods
 * that use them test the pointer first and report zero, false, an empty value or E_FAIL. The
 * loaded entry and its path are shared by the whole process under one mutex.
 */
#include "enginedlg.h"

#include <mutex>

#include "base/text.h"
#include "ccore.h"
#include "engine.h"
#include "modetable.h"
#include "module/module.h"
#include "resmgr.h"
#include "ulex.h"

namespace {

// Guards both variables below, so two threads asking for a first dialog cannot both load the
// library.
std::mutex libraryMutex;
std::string libraryPath;  // empty: kPrlDialogLibrary next to this module
PrlShowDialogFn libraryEntry = nullptr;

}  // namespace

void EngineSetDialogLibraryPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(libraryMutex);
  libraryPath = path;
  // Forgetting the cached entry makes the next EngineDialogEntry call load from the new path;
  // otherwise the old library would go on being used.
  libraryEntry = nullptr;
}

PrlShowDialogFn EngineDialogEntry() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  if (libraryEntry) return libraryEntry;
  std::string error;
  HMODULE library = ModuleLoad(PRL_THIS_MODULE, libraryPath.empty() ? kPrlDialogLibrary : libraryPath, &error);
  // A failure is not remembered: libraryEntry stays null, so the next request tries the load
  // again.
  if (!library) return nullptr;
  libraryEntry = reinterpret_cast<PrlShowDialogFn>(ModuleSymbol(library, kPrlShowDialogEntry));
  // A library without the expected symbol is of no use, so its handle is given back before null is
  // returned.
  if (!libraryEntry) ModuleUnload(library);
  return libraryEntry;
}

HRESULT CEngine::ShowDialog(int32_t kind, void* parent, const char* title) {
  // Without a parent window no dialog is shown, yet the call succeeds and neither the lock nor the
  // library is touched.
  if (parent == nullptr) return S_OK;
  // The lexicon browser works on this engine's lexicon: only one thread at a
  // time, and never while another holds the engine.
  CScopedLock lock(&m_mutex);
  // Other dialog kinds skip the lock through the short circuit. The lock object lives until the
  // function returns, so it spans the whole show call.
  if (kind == kPrlDialogLexicon && !lock.Lock(1)) return TTSERR_ENGINEBUSY;
  PrlShowDialogFn show = EngineDialogEntry();
  if (!show) return E_FAIL;
  // The host lives on this stack frame, so the pointer given to the library is valid only until
  // show returns.
  CEngineDialogHost host(*this);
  return show(kind, &host, parent, title);
}

HRESULT CEngine::ShowDialog(int32_t kind, void* parent, const WCHAR* title) {
  // The cast selects the narrow overload; a bare nullptr would fit both title types and be
  // ambiguous.
  if (!title) return ShowDialog(kind, parent, static_cast<const char*>(nullptr));
  size_t replaced = 0;
  const std::string text = Utf16ToCp1252(title, &replaced);
  // The converted string stays alive until the narrow overload returns, so its pointer is good for
  // the whole dialog.
  return ShowDialog(kind, parent, text.c_str());
}

int CEngineDialogHost::ModeCount() { return m_engine.Modes() ? m_engine.Modes()->GetCount() : 0; }

// Writes *name only on success; without a mode table, or when the table refuses the index, the
// caller's string keeps its old value.
bool CEngineDialogHost::ModeName(int index, std::string* name) {
  TTSMODEINFOA info{};
  if (!m_engine.Modes() || !m_engine.Modes()->GetModeInfoA(index, info)) return false;
  *name = info.szModeName;
  return true;
}

int CEngineDialogHost::CurrentMode() { return m_engine.GetModeIndex(); }

bool CEngineDialogHost::SetMode(int index) { return m_engine.SetMode(index, FALSE) != 0; }

// Zero may mean that there is no core as well as a real attribute value; the caller cannot tell
// them apart.
int32_t CEngineDialogHost::GetAttribute(int attribute) {
  return m_engine.Core() ? m_engine.Core()->GetAttribute(attribute) : 0;
}

bool CEngineDialogHost::SetAttribute(int setting, DWORD value) { return m_engine.SetAttribute(setting, value) != 0; }

bool CEngineDialogHost::SetVoiceParameter(int index, int value) {
  return m_engine.SetVoiceParameter(index, value) != 0;
}

void CEngineDialogHost::SetReadingMode(int mode) {
  if (m_engine.Core()) m_engine.Core()->Control(3, static_cast<DWORD>(mode));
}

std::string CEngineDialogHost::EscapeText() {
  // Room for three characters and the terminator. Zero filling makes the result an empty string
  // when there is no core to ask.
  char text[4] = {};
  if (m_engine.Core()) m_engine.Core()->GetSpecialChar(1, text, sizeof text);
  return text;
}

void CEngineDialogHost::SetEscapeText(const std::string& text) {
  if (m_engine.Core()) m_engine.Core()->SetSpecialChar(1, text.c_str());
}

void CEngineDialogHost::ResetVoice() { m_engine.ResetVoice(); }

bool CEngineDialogHost::LoadLexicon(const std::string& path) { return m_engine.LoadUlex(path.c_str()) != 0; }

bool CEngineDialogHost::CreateLexicon(const std::string& path) {
  // A lexicon already in memory at that path (this engine's or another's)
  // is emptied and saved: a second copy of one file would overwrite the
  // other's changes when saved.
  if (CTTSResourceManager* resources = m_engine.Resources()) {
    // Held from the search to the return, so the lexicon found stays listed while it is emptied,
    // saved and loaded.
    CScopedLock listLock(&resources->ListLock(), TRUE);
    if (CTTSUlexResource* listed = resources->Find<CTTSUlexResource>(path.c_str())) {
      CScopedLock lock(&listed->GetLock(), TRUE);
      // The words are copied out first because deleting inside ForEachEntry would change the
      // lexicon while it is being walked.
      std::vector<std::string> words;
      listed->ForEachEntry([&](const CRefString& word, const CRefString&) { words.emplace_back(word.Text()); });
      for (const std::string& word : words) listed->DeleteEntry(word.c_str());
      // The lexicon becomes current only if the save succeeds; a failed save returns false without
      // calling LoadUlex.
      return listed->Save() && m_engine.LoadUlex(path.c_str());
    }
  }
  // Reached when there is no resource manager or no lexicon is listed under the path.
  return m_engine.CreateUlex(path.c_str()) != 0;
}

void CEngineDialogHost::UnloadLexicon() { m_engine.UnloadUlex(); }

bool CEngineDialogHost::HasLexicon() { return m_engine.Ulex() != nullptr; }

std::string CEngineDialogHost::LexiconPath() { return m_engine.Ulex() ? m_engine.Ulex()->GetPath().Text() : ""; }

bool CEngineDialogHost::LexiconModified() { return m_engine.Ulex() && m_engine.Ulex()->IsModified(); }

// Returns copies, so the caller can delete entries while going through the list.
std::vector<std::string> CEngineDialogHost::LexiconWords() {
  std::vector<std::string> words;
  if (CTTSUlexResource* ulex = m_engine.Ulex())
    ulex->ForEachEntry([&](const CRefString& word, const CRefString&) { words.emplace_back(word.Text()); });
  return words;
}

bool CEngineDialogHost::GetEntry(const std::string& word, std::string* translation) {
  // Holds 511 characters and a terminator; *translation is assigned only when the lookup succeeds.
  char buffer[512];
  if (!m_engine.Ulex() || !m_engine.Ulex()->GetEntry(word.c_str(), buffer, sizeof buffer)) return false;
  *translation = buffer;
  return true;
}

bool CEngineDialogHost::CreateEntry(const std::string& word, const std::string& translation) {
  return m_engine.Ulex() && m_engine.Ulex()->CreateEntry(word.c_str(), translation.c_str());
}

bool CEngineDialogHost::DeleteEntry(const std::string& word) {
  return m_engine.Ulex() && m_engine.Ulex()->DeleteEntry(word.c_str());
}

bool CEngineDialogHost::SaveLexicon() { return m_engine.Ulex() && m_engine.Ulex()->Save(); }

HRESULT CEngineDialogHost::Speak(const std::string& text, DWORD flags) {
  return m_engine.Core() ? m_engine.Core()->TextData(text.c_str(), flags, nullptr) : E_FAIL;
}

bool CEngineDialogHost::Translate(const std::string& text, std::string* transcription) {
  char buffer[512];
  // A result of zero counts as failure just as a negative one does, and *transcription is then
  // left alone.
  if (!m_engine.Core() || m_engine.Core()->Translate(text.c_str(), buffer, sizeof buffer) <= 0) return false;
  *transcription = buffer;
  return true;
}

void CEngineDialogHost::NotifyChange(int code, int detail) { m_engine.NotifyChange(code, detail); }
