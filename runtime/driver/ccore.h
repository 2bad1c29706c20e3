// CCore: the core driver of one engine object. It owns a text context and an
// output context of the synthesis core and one formant synthesizer, takes the
// texts of TextData calls into a queue, feeds them to the text context one
// character at a time (acting on the control tags on the way), keeps each
// finished utterance in a second queue, and lets the synthesizer fill the
// audio output's sample blocks, placing each positional event (bookmarks,
// word positions) at its byte position in the output stream.
//
// Threads. The audio output runs the pump steps (NYXCalculate, NextItem,
// Generate) on whichever thread its notifications and timer arrive on, the
// client's thread calls the settings, TextData, Stop and Translate. Every
// entry that touches the core contexts or the synthesizer holds the driver's
// one recursive lock, so they never overlap; TextData takes only the text
// queue's own lock (and the driver's while it withdraws a refused text).
// A pump step is never run inside another: a step entered again from one of
// the callbacks it makes (a client's sink that speaks or resets) does nothing
// and answers as if there were no work, and a purge asked for there is done
// as soon as the running step ends.
//
// Positions. The driver counts samples at the audio output's rate (after any
// halving); every position it reports is a byte offset, twice the samples
// produced before that point.
//
// Phonetic translation (Translate) runs on a private text context that is
// made on first use and rebound at every mode change, so it never disturbs
// the contexts that are speaking.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/wintypes.h"
#include "com/com.h"
#include "coresinks.h"
#include "decimate.h"
#include "itemqueue.h"
#include "items.h"
#include "outfilter.h"
#include "refstring.h"
#include "resmgr.h"
#include "resources.h"

struct synt_frame;
struct synt_state;
struct tts_context;

class CCore {
 public:
  // Speed table: frame rates in frames per second for the speed indices 0 to
  // 100; index 50 (150 words per minute) is the synthesizer's default, 100.
  static constexpr int32_t kSpeedCount = 101;
  static const int16_t SpeedTable[kSpeedCount];

  // One row of the voice table: a speaker gender and age, as a voice tag
  // names them, and the core's voice set for them.
  struct VoiceRow {
    const char *gender;
    const char *age;
    int32_t voice;
  };
  static constexpr int32_t kVoiceRows = 18;
  static const VoiceRow VoiceTable[kVoiceRows];

  // Results of FeedNYX.
  static constexpr int32_t kFeedLimit = 0;     // the byte limit was reached, no utterance ready
  static constexpr int32_t kFeedReady = 1;     // an utterance is ready, or the text is finished
  static constexpr int32_t kFeedWaiting = 2;   // an utterance is complete; the last byte is to be given again
  static constexpr int32_t kFeedFinished = 3;  // the item was finished already
  static constexpr int32_t kFeedFailed = 4;    // no current item, or the scanner failed

  // Results of NextItem.
  static constexpr int32_t kNextNothingLeft = 1;
  static constexpr int32_t kNextStarted = 2;
  static constexpr int32_t kNextNotReady = 4;

  // Elements in the element pool of each text context.
  static constexpr int16_t kPoolSize = 5000;
  // The end-of-text code of the scanner.
  static constexpr uint8_t kEndOfText = 23;
  // Bytes of the user-lexicon answer and of one phoneme symbol's text.
  static constexpr int32_t kLookupSize = 256;

  // Diagnostic lines go to the process's log (ProcessLogWrite).
  explicit CCore(ICoreEngine *engine);
  ~CCore();
  CCore(const CCore &) = delete;
  CCore &operator=(const CCore &) = delete;

  // ---- open, close, mode ----

  // Creates the contexts and the synthesizer, binds the mode, applies its
  // voice values and negotiates the wave format with the audio output; 0 on
  // any failure (what was made is freed by Close or the destructor).
  BOOL Open(ICoreAudio *audio, const ModeInstance *mode);
  // Frees the synthesizer, both contexts and the translation context; a
  // second call does nothing.
  void Close();
  // Binds the mode's rules and language library to the text context (and to
  // the translation context). With keep off the output context takes the
  // text context's settings and the mode's voice values too. 0 without a
  // language resource or when the core refuses the image.
  BOOL SetModeEx(const ModeInstance *mode, BOOL keep);
  BOOL SetMode(const ModeInstance *mode) { return SetModeEx(mode, FALSE); }

  BOOL SetNotifySink(ICoreSinkTable *table);
  ICoreSinkTable *GetNotifySink() const { return m_sinkTable; }
  BOOL SetTagNotifySink(ITagNotifySink *sink);
  ITagNotifySink *GetTagNotifySink() const { return m_tagSink; }
  ICoreAudio *GetAudioDev() const { return m_pAudioDev; }

  // ---- settings ----

  // 1 audio output idle; 7 reading mode flags; 10 pitch; 11 dynamics;
  // 12 aspiration; 13 voice set; 14 speed index; 15 pauses on; 16 level.
  // Any other kind: 0.
  int32_t GetAttribute(int32_t kind);
  // 1 speed index; 2 pauses on (non-zero) or off; 3 volume. 1 or 0.
  BOOL SetAttribute(int32_t kind, DWORD value);
  // 1 pitch, 2 dynamics, 3 aspiration, 4 voice set, on the output context.
  BOOL SetVoiceParam(int32_t kind, int32_t value);
  BOOL ApplyVoiceParams(const ModeInstance *mode);
  // Kind 1 the phonetic escape character, 2 the index-mark character, as a
  // one-character string; returns the length written (0 for a null buffer
  // or a size below 2, which leave the buffer untouched).
  int32_t GetSpecialChar(int32_t kind, char *buffer, int32_t size);
  // Kind 1 sets the escape character and, once the core has taken it,
  // writes the text as the registry value PhoneticChar; kind 2 sets the
  // index-mark character.
  BOOL SetSpecialChar(int32_t kind, const char *text);
  // A character of 0x80 or above gives 0 and changes nothing.
  BOOL EnableIndexMarks(BOOL on, uint8_t character);
  // Kind 1: stop and reset the text context; kind 3: the reading mode.
  BOOL Control(int32_t kind, DWORD flags);
  static WORD SpeedToIndex(DWORD wordsPerMinute);
  static DWORD IndexToSpeed(WORD index);
  QWORD GetPosition();

  HRESULT Stop();
  HRESULT Pause();
  HRESULT Resume();

  // The phonetic text of the text, each symbol replaced by its text in the
  // mode's phonetic symbol file, into the buffer (cut to size - 1
  // characters); the length written. 0 for a null buffer or a size below 2.
  int32_t Translate(const char *text, char *buffer, int32_t size);

  BOOL SetWaveFormat();
  DWORD GetSampleRate() const { return m_sampleRate; }

  // String values of the product key under HKEY_LOCAL_MACHINE.
  static CRefString GetRegistryString(const char *name);
  static BOOL SetRegistryString(const char *name, const char *value);
  static BOOL CreateRegistryString(const char *name, const char *value);

  // ---- text feeding ----

  // Queues the text and starts the audio output. E_FAIL for a null text,
  // E_OUTOFMEMORY when it cannot be queued, else the audio output's answer;
  // when that is a failure the text is withdrawn again and its sink told
  // that it is done.
  HRESULT TextData(const char *text, DWORD flags, IUnknown *sinkObject);
  // Feeds the current text item; limit 0 feeds the rest of the text.
  int32_t FeedNYX(int32_t limit);
  // Acts on the control tag at `text` (a backslash); 1 when a tag was parsed.
  BOOL HandleTag(const char *text, int32_t *consumed);
  // The voice set for a gender and an age (either may be null or empty), or
  // -1 when no row names either.
  static int32_t FindVoice(const char *gender, const char *age);

  // ---- pump steps, flushing, events ----

  // 1 while there is text work, 0 when all text has been spoken.
  int32_t NYXCalculate();
  int32_t NextItem();
  // Fills the block with up to its request of samples; 1 when samples were
  // produced. The count argument is not used: the block's request governs.
  // Events that no sample follows (after the last spoken element of an
  // utterance, or of a text whose last part says nothing) come in a block
  // of their own: 1 with a count of 0 and the events at cut 0, due after
  // the samples sent so far. The audio output posts them all the same.
  BOOL Generate(CSampleItem *block, DWORD count);
  // Drops all queued and current work (TextDataDone for the current text
  // item only) and resets the contexts and the synthesizer's frame.
  void Purge();
  // The queue part of Purge.
  void NYXFlush();
  // True while a pump step or a purge runs on the calling thread's stack.
  bool InPumpStep() const { return m_busy != 0; }

  void NotifyTextDone();
  void NotifyTextStarted();
  // Delivers a text-started, bookmark or word-position event to its buffer
  // sink; the sink's answer, or 0.
  static int32_t DispatchAudioEvent(CBufEvent *event);

  // Samples of all finished synthesis items, and of the current one so far.
  QWORD GetSampleBase() const { return m_sampleBase; }
  DWORD GetItemSamples() const { return m_itemSamples; }
  // The next marker number handed to the text context (24 bits).
  uint32_t GetMarkerCounter() const { return m_marker; }
  // Sets the next marker number (taken modulo 0xFFFFFF); it goes back to 0
  // when all text has been spoken.
  void SetMarkerCounter(uint32_t next);
  WORD GetSpeedIndex() const { return m_speedIndex; }
  CItemQueue &GetTextQueue() { return m_textQueue; }
  CItemQueue &GetStateQueue() { return m_stateQueue; }
  CTextItem *GetCurrentTextItem() const { return m_curText; }
  CStateItem *GetCurrentStateItem() const { return m_curState; }
  tts_context *GetTextContext() const { return m_text; }
  tts_context *GetOutputContext() const { return m_output; }
  synt_state *GetSynthesizer() const { return m_synt; }

  // ---- the callbacks the core calls (user data: the driver) ----

  static int16_t UlexLookupCallback(void *driver, const char *word, const char **out);
  static void WordPositionCallback(void *driver, int32_t length);
  static void TagEventCallback(void *driver, int32_t value);
  static void IndexMarkCallback(void *driver, const char *mark);
  static void TranslateOutputCallback(void *record, const char *symbol);
  static const synt_frame *SyntFetchCallback(void *driver);

 private:
  // The private text context of Translate and the record its callbacks get.
  struct TranslateRecord {
    uint32_t size = 0;       // the buffer's size
    char *buffer = nullptr;  // the caller's buffer while a translation runs
    CCore *driver = nullptr;
    tts_context *context = nullptr;
    CLangLibCaller langLib;  // the library's answers for this context
  };

  class BusyScope;

  static void Log(int32_t number, const char *text, int32_t value);
  int32_t OpenFailure(const char *text, int32_t value, bool close);
  intptr_t LangLibHookOfText();
  tts_context *TranslateContext();
  BOOL BindTranslateContext();
  void ResetTextSide();
  void FinishTextItem(const char *where);
  void DropCurrentStateItem();
  void PlaceEvent(CBufEvent *event, DWORD done);
  DWORD SamplesDoneNow() const;
  void ApplyTagEvent(CBufEvent *event, DWORD done);
  bool FlushDueEvents(CSampleItem *block);
  bool Spelling();
  void ForgetFeedPlaces();
  bool FindModeForLanguage(const CRefString &language, const CRefString &accent, int32_t *mode);
  void SetPendingMode(int32_t mode);
  void AddMarkedEvent(DWORD kind, LONG value);
  void NextMarker();
  void ClearLookupReplay();
  void DoPurge();
  void FlushQueues();

  ITagNotifySink *m_tagSink = nullptr;
  ICoreSinkTable *m_sinkTable = nullptr;
  IUnknown *m_doneSink = nullptr;
  std::atomic<DWORD> m_textCounter{0};
  int32_t m_modeSwitch = 0;  // 0 none, 1 end the utterance, 2 switch now
  DWORD m_defaultRate = 16000;
  QWORD m_sampleBase = 0;
  DWORD m_itemSamples = 0;
  CItemQueue m_textQueue{10};
  CTextItem *m_curText = nullptr;
  CSampleItem *m_curBlock = nullptr;
  CStateItem *m_curState = nullptr;
  CItemQueue m_stateQueue{10};
  WORD m_speedIndex = 50;
  uint32_t m_marker = 0;  // 24 bits, never 0xFFFFFF (the core stamps it + 1)
  tts_context *m_text = nullptr;
  tts_context *m_output = nullptr;
  ICoreEngine *m_engine;
  int32_t m_pendingMode = -1;
  int16_t m_feedMode = 8;
  synt_state *m_synt = nullptr;
  ICoreAudio *m_pAudioDev = nullptr;

  DWORD m_sampleRate = 0;            // the synthesizer's rate
  std::recursive_mutex m_lock;       // serialises every entry that touches the core
  int32_t m_busy = 0;                // pump steps and purges running on the lock owner's stack
  bool m_loaded = false;             // the current synthesis item is loaded in the output context
  bool m_halving = false;            // the block being generated is halved
  bool m_purgePending = false;       // a purge asked for while busy
  CLangLibCaller m_langLib;          // the language library's answers for the text context
  const uint8_t *m_rules = nullptr;  // the bound mode's rule image
  CDecimationFilter m_filter;        // rate halving, one history per output stream
  COutputFilter m_outFilter;         // DC removal and limiting, the last stage of every block
  int32_t m_outRate = 0;             // the rate m_outFilter is set for
  char m_lookup[kLookupSize] = {};   // the user lexicon's last answer
  int32_t m_replayCursor = -1;       // while >= 0: offset in m_lookup of the words still to be read again
  // Places in the current text item, for the feeding and the word positions.
  int32_t m_feedAt = 0;           // the offset the byte being fed stands for
  int32_t m_tagRunEnd = -1;       // the offset just after the last tag read
  int32_t m_tagSpaceAt = -1;      // the tag before which the space has been fed
  int32_t m_lastWordAt = -1;      // the offset of the last word position given
  int32_t m_replacedFeedAt = -1;  // m_feedAt when the user lexicon replaced a word
  int32_t m_replacedAt = 0;       // where that word starts
  TranslateRecord m_xlat;
};
