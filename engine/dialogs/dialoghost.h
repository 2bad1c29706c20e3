// What the dialog library (libprl470dlg.so) needs of an engine object, and
// the one entry point the engine calls. This header holds no Qt: the engine
// includes it, implements IDialogEngine over its own state and loads the
// library from its own directory the first time a dialog is asked for.
//
// Texts are 8-bit Windows-1252, as everywhere in the engine. Every call is
// made on the thread that shows the dialog, while the dialog is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/wintypes.h"

class IDialogEngine {
 public:
  // Core attributes the dialogs read.
  enum Attribute : int {
    kTextFlags = 7,  // the text stage's flag word (reading mode bits 1 and 8)
    kPitch = 10,
    kDynamics = 11,
    kAspiration = 12,
    kSpeed = 14,
    kPauseOn = 15,
    kAudioLevel = 16,  // volume, the low 16 bits one channel
  };
  // Settings the properties dialog changes (SetAttribute).
  enum Setting : int { kSetRate = 1, kSetPause = 2, kSetVolume = 3 };

  // Voice modes: the table's size, a mode's name (false when its record
  // cannot be read), the current mode and the switch, which the engine
  // refuses (false) while it is speaking.
  virtual int ModeCount() = 0;
  virtual bool ModeName(int index, std::string* name) = 0;
  virtual int CurrentMode() = 0;
  virtual bool SetMode(int index) = 0;

  // Voice: core attributes, the engine's settings (false: refused), the
  // voice parameters 1 pitch, 2 dynamics, 3 aspiration (false: refused),
  // the reading mode (1 letters, 8 sentences), the phonetic escape text and
  // the voice's defaults.
  virtual int32_t GetAttribute(int attribute) = 0;
  virtual bool SetAttribute(int setting, DWORD value) = 0;
  virtual bool SetVoiceParameter(int index, int value) = 0;
  virtual void SetReadingMode(int mode) = 0;
  virtual std::string EscapeText() = 0;
  virtual void SetEscapeText(const std::string& text) = 0;
  virtual void ResetVoice() = 0;

  // The user lexicon of the current mode's language: the choice (load an
  // existing file, create one holding only its header, or none), and the
  // current one's entries, file name, modified flag and save.
  virtual bool LoadLexicon(const std::string& path) = 0;
  virtual bool CreateLexicon(const std::string& path) = 0;
  virtual void UnloadLexicon() = 0;
  virtual bool HasLexicon() = 0;
  virtual std::string LexiconPath() = 0;  // empty without a lexicon
  virtual bool LexiconModified() = 0;
  virtual std::vector<std::string> LexiconWords() = 0;
  virtual bool GetEntry(const std::string& word, std::string* translation) = 0;
  virtual bool CreateEntry(const std::string& word, const std::string& translation) = 0;
  virtual bool DeleteEntry(const std::string& word) = 0;
  virtual bool SaveLexicon() = 0;

  // Speaking: the text goes to the core driver as one text item (flags 1:
  // it may hold tags), through the engine's destination. A negative result
  // is a failure.
  virtual HRESULT Speak(const std::string& text, DWORD flags) = 0;
  // The phonetic transcription of a text, made without disturbing what the
  // engine is speaking; false when there is none.
  virtual bool Translate(const std::string& text, std::string* transcription) = 0;
  // Tells the engine's sinks and the speech toolbar of a change.
  virtual void NotifyChange(int code, int detail) = 0;

 protected:
  ~IDialogEngine() = default;
};

// The dialogs the engine shows.
enum PrlDialogKind : int32_t { kPrlDialogAbout = 1, kPrlDialogGeneral = 2, kPrlDialogLexicon = 3 };

// The library's entry (exported as "PrlShowDialog"): shows the dialog
// modally, owned by `parent` (the client's QWidget*, which must be one of the
// application's live widgets), with `title` as caption (null keeps the
// dialog's own). Results:
//   S_OK           the dialog was shown and has closed;
//   E_INVALIDARG   the parent is not a live widget, or the kind is unknown;
//   E_FAIL         no QApplication, or not called on its thread;
//   E_OUTOFMEMORY  eight dialogs are already alive in the process.
using PrlShowDialogFn = HRESULT (*)(int32_t kind, IDialogEngine* engine, void* parent, const char* title);
inline constexpr const char* kPrlDialogLibrary = "libprl470dlg.so";
inline constexpr const char* kPrlShowDialogEntry = "PrlShowDialog";
