// What the core driver (CCore) needs of the objects around it, as small
// abstract classes: the audio output it feeds, the engine object it belongs
// to, the engine's tag notify sink and notify-sink table, and the holders of
// the clients' buffer sinks. The engine face implements them (CAudioDev,
// CEngine, CEngine::XTagNotifySink, CNotifySinkTable, CBufSinkHolder); tests
// implement them with small fakes.
//
// None of these objects is owned or reference-counted by the driver, except
// that the buffer sinks ride in the work items, which hold one reference
// each.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "com/com.h"

class CCore;

// The wave format an audio destination reports.
struct CoreWaveFormat {
  WORD formatTag;  // 1: PCM
  WORD channels;
  DWORD samplesPerSec;
  WORD bitsPerSample;
};

constexpr WORD kWaveFormatPcm = 1;

// The audio output of one engine object.
class ICoreAudio {
 public:
  // Remembers the driver that feeds the output; 0 refuses it.
  virtual BOOL SetTTSDevice(CCore *driver) = 0;
  // The destination's format; 0 when it reports none.
  virtual BOOL WaveFormatGet(CoreWaveFormat &format) = 0;
  // Asks the destination for 16-bit mono PCM at that rate; 0 when it refuses.
  // 8000 (and 11025) turn halving on, other rates turn it off, even when the
  // destination refuses.
  virtual BOOL WaveFormatSet(DWORD samplesPerSec) = 0;
  // True while every block is to be halved (the output runs at half the
  // synthesizer's rate).
  virtual BOOL IsHalving() = 0;
  // True when the output's pump is idle (nothing queued or playing).
  virtual BOOL IsIdle() = 0;
  // The destination's level (two 16-bit channels), 0 when it has none.
  virtual DWORD LevelGet() = 0;
  virtual BOOL LevelSet(DWORD level) = 0;
  // Bytes the destination has accepted so far.
  virtual QWORD PosnGet() = 0;
  // Claims and starts the destination and runs the output's pump.
  virtual HRESULT AudioStart() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
  // Stops and flushes the destination; the output becomes idle.
  virtual HRESULT Reset() = 0;

 protected:
  ~ICoreAudio() = default;
};

// The engine object, for what the driver cannot do alone: voice resets and
// mode switches asked for by control tags, mode lookups by language and
// speaker, the user lexicon, and the phonetic symbols of the current mode.
class ICoreEngine {
 public:
  // Applies the current mode's voice values again.
  virtual BOOL ResetVoice() = 0;
  // Switches to the mode now, whether or not the output is idle; the engine
  // calls CCore::SetMode with the new mode's instance.
  virtual BOOL SwitchMode(int32_t modeIndex) = 0;
  virtual int32_t GetModeIndex() = 0;
  // The nearest mode to a male adult voice of the named language, or -1
  // when there are no modes. The answer is a mode even when none speaks the
  // language: the caller checks the language itself.
  virtual int32_t FindModeByLanguage(const char *language, const char *accent) = 0;
  // The first mode whose name contains the text, ignoring case, or -1.
  virtual int32_t FindModeBySpeaker(const char *speaker) = 0;
  // The mode's LANGID, 0 for an index out of range.
  virtual LANGID GetModeLanguageID(int32_t modeIndex) = 0;
  // The LANGID a language name (with an accent for English) stands for, as
  // the mode lookup maps it; 0 for a name it does not know.
  virtual LANGID LanguageIDFromName(const char *language, const char *accent) = 0;
  // The current user lexicon's translation of the word into `out` (at most
  // size - 1 characters and a terminator); 0 when there is no user lexicon
  // or the word is not in it.
  virtual BOOL LookupUserWord(const char *word, char *out, int32_t size) = 0;
  // The text of a phoneme symbol in the current mode's phonetic symbol file
  // into `out` (kSymbolTextSize bytes); 0 when there is none.
  static constexpr int32_t kSymbolTextSize = 256;
  virtual BOOL TranslateWord(const char *symbol, char *out) = 0;

 protected:
  ~ICoreEngine() = default;
};

// Told of the pitch, speed and volume changes that control tags make, after
// the driver has applied them.
class ITagNotifySink {
 public:
  virtual HRESULT PitchChanged(WORD hertz) = 0;
  virtual HRESULT SpeedChanged(WORD wordsPerMinute) = 0;
  virtual HRESULT VolumeChanged(WORD level) = 0;

 protected:
  ~ITagNotifySink() = default;
};

// The engine's table of client notify sinks. The driver only keeps it for
// the audio output, which reports the destination's start and stop to it.
class ICoreSinkTable {
 public:
  virtual void AudioStart(QWORD position) = 0;
  virtual void AudioStop(QWORD position) = 0;

 protected:
  ~ICoreSinkTable() = default;
};

// A client's buffer sink as the holder made for one TextData call presents
// it: the interface the holder answers for IID_ITTSBufNotifySink, which is
// what work items and events keep (as IUnknown). Positions are byte offsets
// in the output stream. Each answers 0.
class ICoreBufSink : public IUnknown {
 public:
  virtual int32_t OnTextDataStarted(QWORD position) = 0;
  virtual int32_t OnTextDataDone(QWORD position, DWORD flags) = 0;
  virtual int32_t OnBookMark(QWORD position, DWORD mark) = 0;
  virtual int32_t OnWordPosition(QWORD position, DWORD offset) = 0;

 protected:
  ~ICoreBufSink() = default;
};
