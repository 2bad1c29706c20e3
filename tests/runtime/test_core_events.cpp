// The events a client receives for its text, end to end: text in through
// TextData, the pump's steps, and the notifications that reach the fake
// buffer sink and tag sink, in reading by sentence and word by word.
#include <algorithm>

#include "test_core_fixture.h"

namespace core_test {
namespace {

constexpr DWORD kBySentence = 8;  // the reading mode of the reading-mode interface
constexpr DWORD kByWord = 4;      // each word an utterance of its own
constexpr DWORD kReadModes[] = {kBySentence, kByWord};

// What one text gave on a fresh driver.
struct Heard {
  std::vector<Note> notes;
  std::vector<std::string> tags;
  size_t samples = 0;
  bool ended = false;
  std::vector<Placed> placed;

  std::vector<std::string> Kinds() const {
    std::vector<std::string> k;
    for (const Note &n : notes) k.push_back(n.kind);
    return k;
  }
  std::vector<DWORD> Values(const char *kind) const {
    std::vector<DWORD> v;
    for (const Note &n : notes) {
      if (n.kind == kind) v.push_back(n.value);
    }
    return v;
  }
  const Note *Find(const char *kind, DWORD value) const {
    for (const Note &n : notes) {
      if (n.kind == kind && n.value == value) return &n;
    }
    return nullptr;
  }
};

// A driver of its own in the reading mode; `before` runs on it once it is open.
class Reader {
 public:
  Reader(FakeEngine &engine, DWORD mode) : s(engine) {
    EXPECT_TRUE(s.opened);
    EXPECT_TRUE(s.driver.Control(3, mode));
  }
  // Speaks the text to the end, or gives up after `maxBlocks` blocks.
  Heard Hear(const char *text, DWORD flags = CTextItem::kTagged, int maxBlocks = 2000) {
    s.sink.notes.clear();
    s.tags.calls.clear();
    EXPECT_EQ(s.driver.TextData(text, flags, &s.sink), S_OK);
    PumpOutput out;
    Pump pump(s.driver, 1600);
    Heard h;
    h.ended = pump.Run(out, maxBlocks);
    if (!h.ended) s.driver.Stop();
    h.notes = s.sink.notes;
    h.tags = s.tags.calls;
    h.samples = out.samples.size();
    h.placed = out.events;
    return h;
  }
  Session s;
};

Heard HearIn(FakeEngine &engine, DWORD mode, const char *text, DWORD flags = CTextItem::kTagged) {
  Reader reader(engine, mode);
  return reader.Hear(text, flags);
}

// Every notification comes in stream order, TextDataStarted first and
// TextDataDone last, at the end of the samples.
void ExpectInStreamOrder(const Heard &h) {
  ASSERT_GE(h.notes.size(), 2u);
  EXPECT_EQ(h.notes.front().kind, "started");
  EXPECT_EQ(h.notes.back().kind, "done");
  EXPECT_EQ(h.notes.back().position, 2 * h.samples);
  for (size_t k = 1; k < h.notes.size(); ++k) EXPECT_GE(h.notes[k].position, h.notes[k - 1].position) << k;
}

TEST_F(CoreTest, WordPositionsAreTheOffsetsOfTheWordsInTheText) {
  engine.lexicon = {{"hello", "moon sea"}};
  struct Case {
    const char *text;
    std::vector<DWORD> words;
  };
  const Case cases[] = {
      {"moon note sea", {0, 5, 10}},
      {"moon, note", {0, 6}},
      {"moon  note", {0, 6}},
      {"a b", {0, 2}},                 // words of one letter
      {"moon\\mrk=5\\note", {0, 11}},  // a tag right after a word
      {"moon \\mrk=5\\ note", {0, 13}},
      {"moon\\pit=150\\note", {0, 13}},
      {"moon\\mrk=5\\\\mrk=6\\ note", {0, 19}},  // adjacent tags
      {"co-operate moon", {0, 3, 11}},           // a hyphen between letters splits the word
      {"moon-3 sea", {0, 4, 7}},                 // a word that ends at a hyphen
      {"hello note", {0, 6}},                    // a word the user lexicon replaces: one position
  };
  for (DWORD mode : kReadModes) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.text) + (mode == kByWord ? " (by word)" : " (by sentence)"));
      const Heard h = HearIn(engine, mode, c.text);
      ASSERT_TRUE(h.ended);
      EXPECT_EQ(h.Values("word"), c.words);
      ExpectInStreamOrder(h);
    }
  }
}

// The same with the American English voice and ordinary text: every word
// comes with the offset of its first letter (the pieces the voice speaks on
// their own, such as a comma, may come with theirs too), in order, and the
// bookmark at the word after it.
TEST_F(CoreTest, WordPositionsWithTheRealVoice) {
  engine.modes.clear();
  engine.modes.push_back(MakeMode(PRL_ENUS_LANG, 0, "American English", 1033));
  const std::string text = "Hello there, my old friend.\\mrk=1\\ This moon-3 tests 42 cats-and-dogs today.";
  for (DWORD mode : kReadModes) {
    SCOPED_TRACE(mode == kByWord ? "by word" : "by sentence");
    const Heard h = HearIn(engine, mode, text.c_str());
    ASSERT_TRUE(h.ended);
    ExpectInStreamOrder(h);
    const std::vector<DWORD> got = h.Values("word");
    for (size_t k = 1; k < got.size(); ++k) EXPECT_LT(got[k - 1], got[k]);
    for (const char *word : {"Hello", "there", "my", "old", "friend", "This", "moon", "tests", "42", "cats", "today"}) {
      const DWORD at = static_cast<DWORD>(text.find(word));
      EXPECT_NE(std::find(got.begin(), got.end(), at), got.end()) << word << " at " << at;
    }
    const Note *mark = h.Find("bookmark", 1);
    ASSERT_NE(mark, nullptr);
    const Note *thisWord = nullptr;
    for (const Note &n : h.notes) {
      if (n.kind == "word" && n.value == text.find("This")) thisWord = &n;
    }
    ASSERT_NE(thisWord, nullptr);
    EXPECT_EQ(mark->position, thisWord->position);
  }
}

TEST_F(CoreTest, EventsAfterTheLastSpokenElementAreDeliveredAtTheEnd) {
  struct Case {
    const char *text;
    std::vector<std::string> kinds;
    std::vector<std::string> tags;
    bool atEnd;  // the bookmark follows every sample
  };
  const Case cases[] = {
      {"moon note. \\mrk=5\\", {"started", "word", "word", "bookmark", "done"}, {}, true},
      {"moon, \\mrk=5\\", {"started", "word", "bookmark", "done"}, {}, true},
      {"\\mrk=5\\", {"started", "bookmark", "done"}, {}, true},
      {"\\spd=200\\\\pit=150\\", {"started", "done"}, {"speed 200", "pitch 150"}, true},
      {"moon, \\vol=300\\\\mrk=5\\", {"started", "word", "bookmark", "done"}, {"volume 300"}, true},
      // By sentence the end code's pause carries the marker.
      {"moon \\mrk=5\\", {"started", "word", "bookmark", "done"}, {}, false},
  };
  for (DWORD mode : kReadModes) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.text) + (mode == kByWord ? " (by word)" : " (by sentence)"));
      Reader reader(engine, mode);
      const Heard h = reader.Hear(c.text);
      ASSERT_TRUE(h.ended);
      EXPECT_EQ(h.Kinds(), c.kinds);
      EXPECT_EQ(h.tags, c.tags);
      ExpectInStreamOrder(h);
      // The bookmark stands after the last samples.
      const Note *mark = h.Find("bookmark", 5);
      if (mark && c.atEnd) {
        EXPECT_EQ(mark->position, 2 * h.samples);
      }
      if (!c.tags.empty()) {
        // The tags were applied, not only reported.
        EXPECT_EQ(reader.s.driver.GetSpeedIndex(), c.tags[0] == "speed 200" ? CCore::SpeedToIndex(200) : 50);
      }
    }
  }
  // A text of tags only sets the voice for the text after it.
  Reader reader(engine, kBySentence);
  ASSERT_TRUE(reader.Hear("\\pit=220\\\\vol=7\\").ended);
  EXPECT_EQ(reader.s.driver.GetAttribute(10), 100);
  EXPECT_EQ(reader.s.audio.level, 7u * 65537u);
}

TEST_F(CoreTest, ATagRightAfterAWordTakesEffectBetweenTheWords) {
  for (DWORD mode : kReadModes) {
    SCOPED_TRACE(mode == kByWord ? "by word" : "by sentence");
    const Heard plain = HearIn(engine, mode, "moon note");
    const Heard marked = HearIn(engine, mode, "moon\\mrk=5\\note");
    ASSERT_TRUE(marked.ended);
    // Nothing of the text is lost on the way, and the bookmark stands at the
    // start of the second word.
    EXPECT_EQ(marked.samples, plain.samples);
    EXPECT_EQ(marked.Kinds(), (std::vector<std::string>{"started", "word", "bookmark", "word", "done"}));
    const Note *mark = marked.Find("bookmark", 5);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->position, marked.notes[3].position);
    EXPECT_GT(mark->position, 0u);

    const Heard pitched = HearIn(engine, mode, "moon\\pit=150\\note");
    EXPECT_EQ(pitched.tags, (std::vector<std::string>{"pitch 150"}));
    EXPECT_EQ(pitched.Values("word"), (std::vector<DWORD>{0, 13}));
    EXPECT_NE(pitched.samples, 0u);

    // Adjacent tags after a word: both bookmarks at the second word.
    const Heard two = HearIn(engine, mode, "moon\\mrk=1\\\\mrk=2\\note");
    EXPECT_EQ(two.samples, plain.samples);
    EXPECT_EQ(two.Kinds(), (std::vector<std::string>{"started", "word", "bookmark", "bookmark", "word", "done"}));
    EXPECT_EQ(two.notes[2].position, two.notes[4].position);
    EXPECT_EQ(two.notes[3].position, two.notes[4].position);
  }
}

TEST_F(CoreTest, SpellingModesSpeakEachCharacterOnce) {
  // Bit 0 spells; bit 1 (announce capitals) makes the core spell too.
  const Heard once = HearIn(engine, 1, "a");
  ASSERT_TRUE(once.ended);
  ASSERT_GT(once.samples, 0u);
  for (DWORD mode : {1u, 2u, 3u, 0x09u, 0xE1u}) {
    SCOPED_TRACE(mode);
    Reader reader(engine, mode);
    const Heard a = reader.Hear("a");
    ASSERT_TRUE(a.ended);
    EXPECT_EQ(a.samples, once.samples);
    EXPECT_EQ(a.Kinds(), (std::vector<std::string>{"started", "done"}));

    // A tag between letters: no space is spelled for it.
    const Heard abb = reader.Hear("abb");
    const Heard marked = reader.Hear("ab\\mrk=5\\b");
    ASSERT_TRUE(marked.ended);
    EXPECT_EQ(marked.samples, abb.samples);
    EXPECT_EQ(marked.Kinds(), (std::vector<std::string>{"started", "bookmark", "done"}));

    // Reading mode 0 keeps bit 1 of the current mode: still spelled, still ends.
    ASSERT_TRUE(reader.s.driver.Control(3, 0));
    const Heard after = reader.Hear("ab");
    ASSERT_TRUE(after.ended);
    EXPECT_GT(after.samples, a.samples);

    // A stop with reset (Control 1) returns to reading by sentence.
    ASSERT_TRUE(reader.s.driver.Control(1, 0));
    EXPECT_EQ(reader.s.driver.GetAttribute(7), 8);
    const Heard words = reader.Hear("moon note");
    ASSERT_TRUE(words.ended);
    EXPECT_EQ(words.Values("word"), (std::vector<DWORD>{0, 5}));
  }
}

TEST_F(CoreTest, TheEndCodeAnUtteranceRefusesIsFedAgain) {
  Open();
  ASSERT_TRUE(core->Control(3, kByWord));
  ASSERT_EQ(core->TextData("moon", 0, &sink), S_OK);
  // The end code completes the word, which must be taken first.
  ASSERT_EQ(core->NYXCalculate(), 1);
  CTextItem *item = core->GetCurrentTextItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetEndState(), CTextItem::kEndRefused);
  EXPECT_EQ(item->GetPosition(), 4);
  PumpOutput out;
  Pump pump(*core);
  ASSERT_EQ(core->NextItem(), CCore::kNextStarted);
  while (pump.Block(out)) {
  }
  // Once it is spoken the end code goes in again and the text is finished.
  ASSERT_EQ(core->NextItem(), CCore::kNextNotReady);
  ASSERT_EQ(core->NYXCalculate(), 1);
  EXPECT_EQ(item->GetEndState(), CTextItem::kFinished);
  EXPECT_EQ(core->FeedNYX(0), CCore::kFeedFinished);
  ASSERT_TRUE(pump.Run(out));
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "word", "done"}));
  EXPECT_EQ(out.samples.size(), HearIn(engine, kByWord, "moon").samples);
}

TEST_F(CoreTest, TheNextTextKeepsItsFirstByte) {
  // The end code of the first text is still in the scanner when its word is
  // taken; the second text starts only after it has gone in.
  for (DWORD mode : kReadModes) {
    SCOPED_TRACE(mode == kByWord ? "by word" : "by sentence");
    Session s(engine);
    ASSERT_TRUE(s.driver.Control(3, mode));
    FakeBufSink second;
    ASSERT_EQ(s.driver.TextData("moon", 0, &s.sink), S_OK);
    ASSERT_EQ(s.driver.TextData("note", 0, &second), S_OK);
    PumpOutput out;
    Pump pump(s.driver);
    ASSERT_TRUE(pump.Run(out));
    const Heard alone = HearIn(engine, mode, "note", 0);
    ASSERT_EQ(second.Kinds(), (std::vector<std::string>{"started", "word", "done"}));
    EXPECT_EQ(second.notes[1].value, 0u);
    EXPECT_EQ(second.notes[2].position - second.notes[0].position, 2 * alone.samples);
  }
}

TEST_F(CoreTest, TheTextsEndIsClosedBySpaceOrEndCode) {
  // The end code closes the text's last phrase and adds the end pause; a
  // closing period is followed by a space only. In letter-by-letter reading
  // nothing but the end code, which spelling ignores, is fed.
  const Heard word = HearIn(engine, kBySentence, "moon");
  const Heard stop = HearIn(engine, kBySentence, "moon.");
  const Heard stopAndEnd = HearIn(engine, kBySentence, "moon.\x17");
  ASSERT_GT(stop.samples, 0u);
  EXPECT_LT(stop.samples, word.samples);
  EXPECT_EQ(stop.samples, stopAndEnd.samples);
  EXPECT_EQ(HearIn(engine, kBySentence, ".").samples, 0u);
  EXPECT_EQ(HearIn(engine, kBySentence, "").Kinds(), (std::vector<std::string>{"started", "done"}));
  EXPECT_EQ(HearIn(engine, 1, "a.").samples, HearIn(engine, 1, "a.\x17").samples);
}

// A tag sink that, on a pitch change, reports an index mark to the driver
// (the core's index-mark callback, which this core does not call itself).
class IndexMarkingSink : public FakeTagSink {
 public:
  HRESULT PitchChanged(WORD v) override {
    FakeTagSink::PitchChanged(v);
    if (driver) CCore::IndexMarkCallback(driver, mark);
    return S_OK;
  }
  CCore *driver = nullptr;
  const char *mark = nullptr;
};

TEST_F(CoreTest, AnIndexMarkMovesTheEventsUpToItsNumber) {
  // Markers: moon 0, pitch 1, note 2, bookmark 5 3, sea 4, bookmark 6 5, test 6.
  const char *text = "moon \\pit=150\\ note \\mrk=5\\ sea \\mrk=6\\ test";
  struct Case {
    const char *mark;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {"#3", {"started", "word", "word", "bookmark", "word", "bookmark", "word", "done"}},
      {"#", {"started", "word", "word", "bookmark", "word", "bookmark", "word", "done"}},
      {nullptr, {"started", "word", "word", "bookmark", "word", "bookmark", "word", "done"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mark ? c.mark : "(null)");
    Session s(engine);
    ASSERT_TRUE(s.opened);
    IndexMarkingSink marking;
    marking.driver = &s.driver;
    marking.mark = c.mark;
    s.driver.SetTagNotifySink(&marking);
    const PumpOutput out = s.Speak(text);
    EXPECT_EQ(s.sink.Kinds(), c.kinds);
    const Note *pitchWord = &s.sink.notes[2];  // note, where the pitch applies
    const Note *five = nullptr;
    for (const Note &n : s.sink.notes) {
      if (n.kind == "bookmark" && n.value == 5) five = &n;
    }
    ASSERT_NE(five, nullptr);
    if (c.mark && std::string(c.mark) == "#3") {
      // Moved with the word before it to the pitch's place.
      EXPECT_EQ(five->position, pitchWord->position);
    } else {
      EXPECT_GT(five->position, pitchWord->position);
    }
    EXPECT_EQ(s.sink.notes.back().position, 2 * out.samples.size());
  }
  // Outside a generation call there is no block to move events to.
  Open();
  CCore::IndexMarkCallback(core.get(), "#9");
  CCore::IndexMarkCallback(nullptr, "#9");
}

TEST_F(CoreTest, TagEventsAreDueBelowTheValue) {
  Open();
  ASSERT_EQ(core->TextData("moon", 0, &sink), S_OK);
  ASSERT_EQ(core->NYXCalculate(), 1);
  ASSERT_EQ(core->NextItem(), CCore::kNextStarted);
  CStateItem *state = core->GetCurrentStateItem();
  ASSERT_NE(state, nullptr);
  state->DeleteEvents();
  state->AddEvent(new CBufEvent(kNewEventId, 0, 3, kEventPitch, 220, nullptr));
  state->AddEvent(new CBufEvent(kNewEventId, 0, 4, kEventVolume, 9, nullptr));
  state->AddEvent(new CBufEvent(kNewEventId, 0, 5, kEventSpeed, 300, nullptr));
  CCore::TagEventCallback(core.get(), 5);
  EXPECT_EQ(tags.calls, (std::vector<std::string>{"pitch 220", "volume 9"}));
  ASSERT_EQ(state->GetEventCount(), 1);
  EXPECT_EQ(state->PeekEvent()->GetMarker(), 5);
  CCore::TagEventCallback(core.get(), 6);
  EXPECT_EQ(tags.calls.back(), "speed 300");
  EXPECT_EQ(state->GetEventCount(), 0);
}

TEST_F(CoreTest, MarkersWrapAtTwentyFourBits) {
  // The counter runs from 0 to 0xFFFFFE (the core stamps it plus one in 24
  // bits); events on both sides of the wrap keep their order.
  Open();
  core->SetMarkerCounter(0xFFFFFC);
  EXPECT_EQ(core->GetMarkerCounter(), 0xFFFFFCu);
  std::vector<uint32_t> counters;
  sink.onNote = [&](const Note &) { counters.push_back(core->GetMarkerCounter()); };
  ASSERT_EQ(core->TextData("moon \\mrk=1\\ note \\mrk=2\\ sea \\mrk=3\\ test", CTextItem::kTagged, &sink), S_OK);
  PumpOutput out;
  Pump pump(*core);
  ASSERT_TRUE(pump.Run(out));
  ASSERT_GE(counters.size(), 2u);
  EXPECT_EQ(counters.front(), 0xFFFFFCu);
  EXPECT_EQ(counters[1], 4u);  // seven markers taken: FFFFFC to FFFFFE, then 0 to 3
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "word", "bookmark", "word", "bookmark", "word",
                                                    "bookmark", "word", "done"}));
  for (size_t k = 2; k + 1 < sink.notes.size(); k += 2) {
    EXPECT_EQ(sink.notes[k].value, k / 2);
    EXPECT_EQ(sink.notes[k].position, sink.notes[k + 1].position);
  }
  EXPECT_EQ(core->GetMarkerCounter(), 0u);
  core->SetMarkerCounter(0xFFFFFF);
  EXPECT_EQ(core->GetMarkerCounter(), 0u);
}

}  // namespace
}  // namespace core_test
