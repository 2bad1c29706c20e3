// The engine's side of its dialogs: CEngineDialogHost, what the dialog
// library sees of an engine object (IDialogEngine over CEngine, its core
// driver, mode table and user lexicon), and the loading of that library
// (libprl470dlg.so, from the engine's own directory, the first time a dialog
// is asked for; it stays loaded).
#pragma once

#include <string>

#include "dialogs/dialoghost.h"

class CEngine;

class CEngineDialogHost final : public IDialogEngine {
 public:
  explicit CEngineDialogHost(CEngine& engine) : m_engine(engine) {}

  int ModeCount() override;
  bool ModeName(int index, std::string* name) override;
  int CurrentMode() override;
  bool SetMode(int index) override;
  int32_t GetAttribute(int attribute) override;
  bool SetAttribute(int setting, DWORD value) override;
  bool SetVoiceParameter(int index, int value) override;
  void SetReadingMode(int mode) override;
  std::string EscapeText() override;
  void SetEscapeText(const std::string& text) override;
  void ResetVoice() override;
  bool LoadLexicon(const std::string& path) override;
  // Over a lexicon already in memory at that path (this engine's or
  // another's): that copy is emptied, saved and made current (one copy per
  // path); otherwise a new file holding only its header.
  bool CreateLexicon(const std::string& path) override;
  void UnloadLexicon() override;
  bool HasLexicon() override;
  std::string LexiconPath() override;
  bool LexiconModified() override;
  std::vector<std::string> LexiconWords() override;
  bool GetEntry(const std::string& word, std::string* translation) override;
  bool CreateEntry(const std::string& word, const std::string& translation) override;
  bool DeleteEntry(const std::string& word) override;
  bool SaveLexicon() override;
  HRESULT Speak(const std::string& text, DWORD flags) override;
  bool Translate(const std::string& text, std::string* transcription) override;
  void NotifyChange(int code, int detail) override;

 private:
  CEngine& m_engine;
};

// The library's entry, loaded on first use; null when it cannot be loaded.
PrlShowDialogFn EngineDialogEntry();
// Where the library is looked for instead of the engine's own directory
// (tests, whose engine code is linked into the test program).
void EngineSetDialogLibraryPath(const std::string& path);
