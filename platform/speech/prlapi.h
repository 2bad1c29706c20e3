// The engine's own public interfaces beside the speech API: the private
// attributes interface (reading mode, phonetic escape character, rate,
// pause, volume in percent, voice parameters) and the speech toolbar link.
//
// Only the low 16 bits of a mode, kind or index argument count.
#pragma once

#include "speech/speechapi.h"

inline constexpr IID IID_ITTSPrlAttributes2W = {
    0x8F14D2C1, 0x3A77, 0x11D4, {0xA5, 0xE0, 0x00, 0x60, 0xB8, 0xD2, 0xC4, 0xE1}};
inline constexpr IID IID_ITTSPrlAttributes2A = {
    0x8F14D2C0, 0x3A77, 0x11D4, {0xA5, 0xE0, 0x00, 0x60, 0xB8, 0xD2, 0xC4, 0xE1}};

inline constexpr CLSID CLSID_SpeechToolbar = {
    0x4E8B2F60, 0x0005, 0x2718, {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
inline constexpr IID IID_IToolbarServer = {
    0x63A9E5B7, 0x7D12, 0x11D4, {0x8C, 0x3F, 0x00, 0x10, 0x5A, 0x7E, 0x2D, 0x90}};
inline constexpr IID IID_IToolbarSink = {0x63A9E5B4, 0x7D12, 0x11D4, {0x8C, 0x3F, 0x00, 0x10, 0x5A, 0x7E, 0x2D, 0x90}};
inline constexpr IID IID_IToolbarSink2 = {0x63A9E5B5, 0x7D12, 0x11D4, {0x8C, 0x3F, 0x00, 0x10, 0x5A, 0x7E, 0x2D, 0x90}};

// Reading modes: 1 letter (spell), 2 word, 3 sentence. Attribute indexes:
// 1 rate (speed index 0-100), 2 pause between sentences, 3 volume in percent.
// Voice parameter indexes: 1 pitch, 2 dynamics, 3 aspiration.
class ITTSPrlAttributes2W : public IUnknown {
 public:
  virtual HRESULT ReadingModeGet(WORD* mode) = 0;
  virtual HRESULT ReadingModeSet(WORD mode) = 0;
  virtual HRESULT PhoneticCharGet(WORD kind, char* character) = 0;
  virtual HRESULT PhoneticCharSet(WORD kind, char character) = 0;
  virtual HRESULT AttributeGet(WORD index, DWORD* value) = 0;
  virtual HRESULT AttributeSet(WORD index, DWORD value) = 0;
  virtual HRESULT VoiceParameterGet(WORD index, DWORD* value) = 0;
  virtual HRESULT VoiceParameterSet(WORD index, DWORD value) = 0;

 protected:
  ~ITTSPrlAttributes2W() = default;
};

class ITTSPrlAttributes2A : public IUnknown {
 public:
  virtual HRESULT ReadingModeGet(WORD* mode) = 0;
  virtual HRESULT ReadingModeSet(WORD mode) = 0;
  virtual HRESULT PhoneticCharGet(WORD kind, char* character) = 0;
  virtual HRESULT PhoneticCharSet(WORD kind, char character) = 0;
  virtual HRESULT AttributeGet(WORD index, DWORD* value) = 0;
  virtual HRESULT AttributeSet(WORD index, DWORD value) = 0;
  virtual HRESULT VoiceParameterGet(WORD index, DWORD* value) = 0;
  virtual HRESULT VoiceParameterSet(WORD index, DWORD value) = 0;

 protected:
  ~ITTSPrlAttributes2A() = default;
};

// The toolbar's callbacks into a link: the server may disconnect at any time.
class IToolbarSink : public IUnknown {
 public:
  virtual HRESULT Disconnect() = 0;

 protected:
  ~IToolbarSink() = default;
};

class IToolbarSink2 : public IUnknown {
 public:
  virtual HRESULT Disconnect() = 0;

 protected:
  ~IToolbarSink2() = default;
};

// The speech toolbar's server (a program of its own).
class IToolbarServer : public IUnknown {
 public:
  virtual HRESULT Advise(DWORD processId, DWORD reserved1, DWORD reserved2, IToolbarSink2* sink,
                         ITTSPrlAttributes2A* attributes, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT Reserved() = 0;  // never called by the engine
  virtual HRESULT Notify(DWORD code, DWORD detail) = 0;

 protected:
  ~IToolbarServer() = default;
};
