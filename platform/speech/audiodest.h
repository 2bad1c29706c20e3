// The multimedia audio destination (class CLSID_MMAudioDest): IAudio,
// IAudioDest and IAudioMultiMediaDevice over one of three back ends:
//   - ALSA playback on the default PCM or a named one, fed from a thread of
//     the destination's own;
//   - a WAV file (16-bit mono, platform/wav), which plays as fast as it is
//     written, or paced in real time from the destination's thread;
//   - a scripted fake for tests (AudioFakeCreate below).
// A new destination plays to ALSA's default PCM at 16000 samples per second;
// IAudioPrlSetup picks another back end or rate before PassNotify.
//
// The contract, the same for every back end:
//   - Format: mono 16-bit PCM at 8000, 11025, 16000 or 22050 samples per
//     second (WaveFormatSet refuses anything else with E_INVALIDARG).
//     WaveFormatGet hands out an 18-byte WAVEFORMATEX the caller frees with
//     CoTaskMemFree.
//   - Queue: DataSet copies whole samples (an odd size is E_INVALIDARG) into
//     a queue of a fixed capacity (64000 bytes; more than the free space is
//     E_FAIL and nothing is taken). FreeSpace reports capacity minus queued
//     bytes and never fails while the object lives. BookMark marks the end of
//     the bytes given so far.
//   - Playing: queued bytes play while the destination is claimed and
//     started. Claim opens the device (a PCM that cannot open: E_FAIL, and
//     nothing changes); Start and Stop start and pause the flow; UnClaim
//     lets what is queued play out (when started) and then gives the device
//     back. Flush drops queued bytes and their bookmarks, unreported. Stop,
//     Flush and UnClaim on an idle object do nothing.
//   - Position: PosnGet counts every byte played or flushed, so it only
//     grows and, once the queue is empty, equals every byte accepted.
//     ToFileTime gives the wall-clock time at which a position plays (or
//     played), from the byte playing now (what a device still holds in its
//     own buffer counts as not played) at the current rate.
//   - Level: LevelSet stores any level and answers S_OK; the low 16 bits
//     scale the samples as they play (0xFFFF leaves them as they are).
//   - Notifications (IAudioDestNotifySink): AudioStart when data first plays
//     after idle or Stop; BookMark (flushed FALSE) when playing passes a
//     mark, in order; FreeSpace after bytes have left the queue; AudioStop
//     once per stretch: AUDIOSTOP_DRAINED when the queue has played out after
//     UnClaim, AUDIOSTOP_STOPPED at Stop, AUDIOSTOP_FLUSHED at Flush. An
//     underrun while claimed is no stop. Every notification is posted to the
//     loop of the thread that called PassNotify (a thread without a loop is
//     refused with E_FAIL), never made inside one of the destination's
//     methods. After PassNotify(null) returns, or after the last Release,
//     nothing reaches the old sink, not even work already posted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "speech/speechapi.h"

inline constexpr IID IID_IAudioPrlSetup = {
    0x359A291A, 0x5F26, 0x484A, {0xBF, 0x4B, 0x4B, 0xE8, 0x14, 0xA8, 0x23, 0x68}};

// Picks the back end and the reported rate; each answers E_UNEXPECTED once a
// sink was passed or the destination was claimed.
class IAudioPrlSetup : public IUnknown {
 public:
  // ALSA on the named PCM; null or empty for "default".
  virtual HRESULT OutputToPcm(const char* pcmName) = 0;
  // A WAV file, created (or emptied) at the first Claim and kept open until
  // the destination goes; realTime paces playing to the clock.
  virtual HRESULT OutputToFile(const char* path, BOOL realTime) = 0;
  // The rate WaveFormatGet reports until WaveFormatSet; E_INVALIDARG for a
  // rate outside the four.
  virtual HRESULT RateSet(DWORD samplesPerSecond) = 0;

 protected:
  ~IAudioPrlSetup() = default;
};

constexpr DWORD kAudioDestCapacity = 64000;

// The class object of CLSID_MMAudioDest (for the layer's own classes).
HRESULT AudioDestGetClassObject(REFCLSID clsid, REFIID iid, void** object);

// A scripted destination: the same queue, positions and notifications,
// played only by Play(). Made with one reference; release it through any of
// its interfaces.
class IAudioFake : public IUnknown {
 public:
  // Every call of the audio interfaces, in order, as "Name" or
  // "Name(arguments)": "DataSet(200)", "BookMark(7)", "LevelSet(0x0000ffff)",
  // "WaveFormatSet(22050)", "PassNotify(sink)" or "PassNotify(null)".
  virtual std::vector<std::string> Calls() = 0;
  virtual void ClearCalls() = 0;
  // The next `times` calls of the method (by name; times < 0: every call)
  // answer `result` and do nothing else.
  virtual void Script(const std::string& method, HRESULT result, int times = -1) = 0;
  // Runs inside every later call of the method, before it does its work.
  virtual void Hook(const std::string& method, std::function<void()> hook) = 0;
  // The bytes WaveFormatGet reports (any length, any content).
  virtual void ReportFormat(const std::vector<BYTE>& bytes) = 0;
  // What LevelSet stores, from the level it was given.
  virtual void AdjustLevel(std::function<DWORD(DWORD)> adjust) = 0;
  virtual void SetCapacity(DWORD bytes) = 0;
  // Plays up to `bytes` queued bytes when claimed and started; returns how
  // many played. Notifications are posted as for a real device.
  virtual DWORD Play(DWORD bytes) = 0;
  // Every sample played so far (after level scaling).
  virtual std::vector<int16_t> Captured() = 0;
  virtual DWORD Queued() = 0;
  virtual bool Claimed() = 0;
  virtual bool Started() = 0;

 protected:
  ~IAudioFake() = default;
};

IAudioFake* AudioFakeCreate();

// A WAVEFORMATEX's 18 bytes, for ReportFormat.
std::vector<BYTE> AudioFormatBytes(DWORD samplesPerSecond, WORD channels = 1, WORD bitsPerSample = 16);
