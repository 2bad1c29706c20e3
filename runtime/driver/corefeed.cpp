// CCore: taking texts, feeding them to the text context with their control
// tags, and the callbacks the text context makes while it reads words.
#include <algorithm>
#include <cstring>
#include <new>

#include "ccore.h"
#include "ctrltag.h"
#include "tpchar.h"
#include "tts.h"

namespace {

constexpr int32_t kMsgFeed = 15;

// Marker numbers run from 0 to 0xFFFFFE: the core stamps a marker as its
// number + 1 in 24 bits, which must never come out as 0 (no marker).
constexpr uint32_t kMarkerModulus = 0xFFFFFF;

// The primary language of a LANGID.
constexpr LANGID PrimaryLanguage(LANGID id) { return static_cast<LANGID>(id & 0x3FF); }

char Lower7(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsIgnoringCase(const char *a, const char *b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    if (Lower7(*a) != Lower7(*b)) return false;
  }
  return *a == *b;
}

bool IsPrintable(char c) { return c >= 0x20 && c < 0x7F; }

// A character that can belong to a word of the text: a letter or digit, or
// any character of the upper half of the code page.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Where `word` stands as a whole word in `text` at or after `from`, outside
// phonetic text between escape characters: the offset just after it, or -1.
int32_t FindWholeWord(const char *text, int32_t from, const char *word, char escape) {
  const size_t n = std::strlen(word);
  if (n == 0) return -1;
  bool phonetic = false;
  for (int32_t i = 0; text[i]; ++i) {
    if (escape && text[i] == escape) {
      phonetic = !phonetic;
      continue;
    }
    if (phonetic || i < from) continue;
    if (std::strncmp(text + i, word, n) == 0 && (i == 0 || !IsWordChar(text[i - 1])) && !IsWordChar(text[i + n])) {
      return i + static_cast<int32_t>(n);
    }
  }
  return -1;
}

}  // namespace

// ---- taking texts ----

HRESULT CCore::TextData(const char *text, DWORD flags, IUnknown *sinkObject) {
  if (!text) return E_FAIL;
  const DWORD id = ++m_textCounter;
  auto *item = new (std::nothrow) CTextItem(id, sinkObject, text);
  if (!item) return E_OUTOFMEMORY;
  item->SetEndState(CTextItem::kFeeding);
  item->SetFlags(flags);
  if (!m_textQueue.Put(item)) {
    delete item;
    return E_OUTOFMEMORY;
  }

  const HRESULT hr = m_pAudioDev ? m_pAudioDev->AudioStart() : E_FAIL;
  if (FAILED(hr)) {
    // Only this text goes back, and only when the pump has not taken it.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_textQueue.Withdraw(item)) {
      m_doneSink = item->GetSink();
      NotifyTextDone();
      delete item;
    }
  }
  return hr;
}

// ---- feeding ----

int32_t CCore::FeedNYX(int32_t limit) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CTextItem *item = m_curText;
  if (!item || !m_text) return kFeedFailed;
  if (item->GetEndState() == CTextItem::kFinished) return kFeedFinished;

  const char *text = item->GetText();
  const int32_t length = item->GetLength();
  const bool tagged = (item->GetFlags() & CTextItem::kTagged) != 0;
  int32_t pos = item->GetPosition();
  int32_t result = kFeedReady;

  if (item->GetEndState() == CTextItem::kFeeding) {
    const int32_t most = limit > 0 ? limit : INT32_MAX;
    int32_t fed = 0;
    while (pos < length && fed < most) {
      if (tagged && CControlTag::IsTagStart(text + pos)) {
        // A space before a run of tags ends the word in front of it, so the
        // tags' marker falls between the words. The space is an input byte
        // like any other: when it completes an utterance that cannot be taken
        // yet, it is given again next time, and the tags wait behind it.
        // Letter-by-letter reading has no words to end, and would say it.
        if (pos > 0 && text[pos - 1] != ' ' && pos != m_tagRunEnd && pos != m_tagSpaceAt && !Spelling()) {
          m_feedAt = pos;
          const int16_t answer = tpc_put_char(m_text, ' ');
          if (answer == TPC_WAIT) {
            result = kFeedWaiting;
            break;
          }
          if (answer != TPC_MORE && answer != TPC_READY) {
            result = kFeedFailed;
            break;
          }
          m_tagSpaceAt = pos;
          if (answer == TPC_READY) {
            result = kFeedReady;  // the utterance before the tags is taken first
            break;
          }
        }
        int32_t consumed = 0;
        if (HandleTag(text + pos, &consumed) && consumed > 0) {
          pos = std::min(pos + consumed, length);
          fed += consumed;
          item->SetPosition(pos);
          m_tagRunEnd = pos;
          continue;
        }
      }

      int16_t answer;
      bool reads = true;
      m_feedAt = pos;
      if (m_modeSwitch == 1) {
        // The text so far is finished with the old mode's rules.
        answer = tpc_put_char(m_text, kEndOfText);
        m_modeSwitch = 2;
        reads = false;
      } else if (m_modeSwitch == 2) {
        const int32_t mode = m_pendingMode;
        m_modeSwitch = 0;
        m_pendingMode = -1;
        if (m_engine) m_engine->SwitchMode(mode);
        continue;
      } else {
        answer = tpc_put_char(m_text, static_cast<uint8_t>(text[pos]));
      }

      if (answer == TPC_MORE) {
        if (reads) ++pos;
        ++fed;
        result = kFeedLimit;
        item->SetPosition(pos);
        continue;
      }
      if (answer == TPC_READY) {
        if (reads) ++pos;
        result = kFeedReady;
      } else if (answer == TPC_WAIT) {
        // Spelling has taken the byte already: giving it again would spell
        // it again, for ever.
        if (reads && Spelling()) ++pos;
        result = kFeedWaiting;
      } else {
        result = kFeedFailed;
      }
      item->SetPosition(pos);
      break;
    }
    if (pos > length) {
      Log(kMsgFeed, "Error condition", pos - length);
      return kFeedFailed;
    }
    if (pos < length) return result;
    if (result == kFeedReady) item->SetEndState(CTextItem::kFinished);
  }

  if (item->GetEndState() == CTextItem::kFinished) return result;

  // The end of the text: a closing period is followed by a space (it may end
  // a sentence), anything else by the end-of-text code.
  const bool period = length >= 2 && text[length - 1] == '.' && IsPrintable(text[length - 2]) && !Spelling();
  m_feedAt = length;
  const int16_t answer = tpc_put_char(m_text, period ? ' ' : kEndOfText);
  if (answer == TPC_MORE || answer == TPC_READY) {
    item->SetEndState(CTextItem::kFinished);
    return kFeedReady;
  }
  if (answer != TPC_WAIT) {
    item->SetEndState(CTextItem::kFinished);  // a failing scanner is not asked again and again
    return kFeedFailed;
  }
  item->SetEndState(CTextItem::kEndRefused);
  return kFeedWaiting;
}

bool CCore::Spelling() {
  // The text context spells every byte when mode bit 0 is set; it sets that
  // bit itself for bit 1 (announce capitals).
  return m_text && (tts_ctrl(m_text, CMD_MODE, -1) & 1) != 0;
}

void CCore::ForgetFeedPlaces() {
  m_feedAt = 0;
  m_tagRunEnd = -1;
  m_tagSpaceAt = -1;
  m_lastWordAt = -1;
  m_replacedFeedAt = -1;
  m_replacedAt = 0;
}

// ---- control tags ----

BOOL CCore::HandleTag(const char *text, int32_t *consumed) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CControlTag tag;
  const int32_t n = text ? tag.Parse(text, 0) : 0;
  if (consumed) *consumed = n;
  if (n == 0) return FALSE;

  const TagParam *first = tag.GetParam(0);
  const bool hasValue = first && !first->GetValue().IsEmpty();
  const int32_t value = hasValue ? first->GetIntValue() : 0;
  switch (tag.GetTagId()) {
    case kTagMrk:
      if (hasValue && value > 0) AddMarkedEvent(kEventBookmark, value);
      break;
    case kTagPau:
      if (hasValue && value > 0) AddMarkedEvent(kEventPause, value);
      break;
    case kTagPit:
      if (hasValue && value > 0) AddMarkedEvent(kEventPitch, value);
      break;
    case kTagRst:
      AddMarkedEvent(kEventReset, 0);
      break;
    case kTagSpd:
      if (hasValue && value >= 0) AddMarkedEvent(kEventSpeed, value);
      break;
    case kTagVol:
      if (hasValue) AddMarkedEvent(kEventVolume, value);
      break;
    case kTagVce: {
      if (const TagParam *language = tag.FindParam("Language")) {
        const TagParam *accent = tag.FindParam("Accent");
        int32_t mode = -1;
        if (FindModeForLanguage(language->GetValue(), accent ? accent->GetValue() : CRefString(), &mode)) {
          SetPendingMode(mode);
        }
      }
      if (const TagParam *speaker = tag.FindParam("Speaker")) {
        const int32_t mode = m_engine ? m_engine->FindModeBySpeaker(speaker->GetValue()) : -1;
        if (mode >= 0) SetPendingMode(mode);
      }
      const TagParam *gender = tag.FindParam("Gender");
      const TagParam *age = tag.FindParam("Age");
      const CRefString genderText = gender ? gender->GetValue() : CRefString();
      const CRefString ageText = age ? age->GetValue() : CRefString();
      if (!genderText.IsEmpty() || !ageText.IsEmpty()) {
        const int32_t voice = FindVoice(genderText, ageText);
        if (voice >= 0) AddMarkedEvent(kEventVoice, voice);
      }
      break;
    }
    default:
      break;  // the escaped backslash, unknown names and tags without an effect here
  }
  return TRUE;
}

bool CCore::FindModeForLanguage(const CRefString &language, const CRefString &accent, int32_t *mode) {
  if (!m_engine) return false;
  // The nearest-mode lookup answers a mode for any name; only a mode that
  // speaks the named language counts.
  const LANGID wanted = m_engine->LanguageIDFromName(language, accent);
  if (wanted == 0) return false;
  const int32_t index = m_engine->FindModeByLanguage(language, accent);
  if (index < 0) return false;
  if (PrimaryLanguage(m_engine->GetModeLanguageID(index)) != PrimaryLanguage(wanted)) return false;
  *mode = index;
  return true;
}

void CCore::SetPendingMode(int32_t mode) {
  m_pendingMode = mode;
  if (mode >= 0 && m_engine && mode != m_engine->GetModeIndex()) {
    m_modeSwitch = 1;
  } else {
    m_modeSwitch = 0;  // the voice asked for last is the one in use
  }
}

void CCore::AddMarkedEvent(DWORD kind, LONG value) {
  if (!m_curText || !m_text) return;
  auto *event =
      new (std::nothrow) CBufEvent(kNewEventId, 0, static_cast<LONG>(m_marker), kind, value, m_curText->GetSink());
  if (!event || !m_curText->AddEvent(event)) return;
  tts_ctrl(m_text, CMD_MARKER, static_cast<intptr_t>(m_marker));
  NextMarker();
}

void CCore::NextMarker() { m_marker = (m_marker + 1) % kMarkerModulus; }

void CCore::SetMarkerCounter(uint32_t next) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_marker = next % kMarkerModulus;
}

int32_t CCore::FindVoice(const char *gender, const char *age) {
  int32_t best = 0;
  int32_t voice = -1;
  for (const VoiceRow &row : VoiceTable) {
    const int32_t score =
        (EqualsIgnoringCase(row.gender, gender) ? 10 : 0) + (EqualsIgnoringCase(row.age, age) ? 2 : 0);
    if (score > best) {
      best = score;
      voice = row.voice;
    }
  }
  return voice;
}

// ---- callbacks of the text context ----

void CCore::WordPositionCallback(void *driver, int32_t length) {
  auto *self = static_cast<CCore *>(driver);
  if (!self || !self->m_curText || !self->m_text) return;
  CTextItem *item = self->m_curText;
  int32_t start;
  if (self->m_replacedFeedAt >= 0 && self->m_replacedFeedAt == self->m_feedAt) {
    // A word of a user-lexicon replacement: it stands for the word replaced.
    start = self->m_replacedAt;
  } else {
    // The core hands the count of bytes from the word's first character to
    // the byte that ended it, less one; that byte is the one being fed.
    const int32_t span = static_cast<int16_t>(length & 0xFFFF) + 1;
    if (span <= 0 || span > self->m_feedAt) return;
    start = self->m_feedAt - span;
    // A word before a hyphen that no letter follows ("moon-3") ends at the
    // hyphen: the scanner has stepped back onto it, one byte before the byte
    // being fed. The count then starts one byte into the word.
    const char *text = item->GetText();
    if (start > 0 && text[self->m_feedAt - 1] == '-' && IsWordChar(text[start - 1]) &&
        (start == 1 || !IsWordChar(text[start - 2]))) {
      --start;
    }
  }
  // Words come in the order of the text; a piece handed on again (a hyphen
  // inside a word, the rest of a replacement) is no word of its own.
  if (start <= self->m_lastWordAt || start >= item->GetLength()) return;
  auto *event = new (std::nothrow)
      CBufEvent(kNewEventId, 0, static_cast<LONG>(self->m_marker), kEventWordPosition, start, item->GetSink());
  if (!event || !item->AddEvent(event)) return;
  self->m_lastWordAt = start;
  tts_ctrl(self->m_text, CMD_MARKER, static_cast<intptr_t>(self->m_marker));
  self->NextMarker();
}

int16_t CCore::UlexLookupCallback(void *driver, const char *word, const char **out) {
  auto *self = static_cast<CCore *>(driver);
  if (!self || !word || !out) return 0;

  // The core reads a replacement again from its start: its own words are
  // not looked up again, or an entry that holds its word would repeat.
  if (self->m_replayCursor >= 0) {
    const char escape = self->m_text ? static_cast<char>(tts_ctrl(self->m_text, CMD_ESCAPE_CHAR, -1)) : 0;
    const int32_t after = FindWholeWord(self->m_lookup, self->m_replayCursor, word, escape);
    if (after >= 0) {
      self->m_replayCursor = after;
      return 0;
    }
    self->m_replayCursor = -1;  // past the replacement
  }

  if (!self->m_engine || !self->m_engine->LookupUserWord(word, self->m_lookup, kLookupSize)) return 0;
  self->m_lookup[kLookupSize - 1] = 0;
  self->m_replayCursor = 0;
  // The word ends at the byte being fed; the words read from the
  // replacement while that byte is fed are given its place.
  self->m_replacedFeedAt = self->m_feedAt;
  self->m_replacedAt = std::max<int32_t>(0, self->m_feedAt - static_cast<int32_t>(std::strlen(word)));
  *out = self->m_lookup;
  return 1;
}

void CCore::ClearLookupReplay() { m_replayCursor = -1; }
