// The core driver end to end: tagged text through TextData and the pump,
// the positions of the events, sample rates, purging, and translation while
// an utterance is being synthesized.
#include <thread>

#include "test_core_fixture.h"

namespace core_test {
namespace {

// Every event lies at twice the samples produced before it: the block cut
// is that count rounded down to 4 samples.
void ExpectPlacedAtTheirSamples(const PumpOutput &out) {
  QWORD last = 0;
  for (const Placed &e : out.events) {
    EXPECT_GE(e.position, last);
    last = e.position;
    EXPECT_EQ(e.position % 2, 0u);
    EXPECT_GE(e.position / 2, e.streamIndex);
    EXPECT_LT(e.position / 2, e.streamIndex + 4);
    EXPECT_LE(e.position / 2, out.samples.size());
  }
}

TEST_F(CoreTest, TaggedTextGivesSamplesAndEventsInPositionOrder) {
  Open();
  const char *text =
      "moon \\pit=150\\ note \\spd=200\\ sea, \\vol=30000\\ test \\pau=300\\ moon \\rst\\ "
      "note \\mrk=7\\ sea \\vce=Speaker=\"Female\"\\ test moon";
  PumpOutput out = Speak(text, CTextItem::kTagged, 1000);

  ASSERT_GT(out.samples.size(), 10000u);
  ASSERT_GE(sink.notes.size(), 3u);
  EXPECT_EQ(sink.notes.front().kind, "started");
  EXPECT_EQ(sink.notes.front().position, 0u);
  EXPECT_EQ(sink.notes.back().kind, "done");
  EXPECT_EQ(sink.notes.back().position, 2 * out.samples.size());

  // Between them: one word position per word and the bookmark, in order.
  const std::vector<std::string> kinds = sink.Kinds();
  const std::vector<std::string> middle(kinds.begin() + 1, kinds.end() - 1);
  EXPECT_EQ(std::count(middle.begin(), middle.end(), "word"), 9);
  EXPECT_EQ(std::count(middle.begin(), middle.end(), "bookmark"), 1);
  QWORD last = 0;
  for (const Note &n : sink.notes) {
    EXPECT_GE(n.position, last) << n.kind;
    last = n.position;
  }
  ExpectPlacedAtTheirSamples(out);
  auto bookmark =
      std::find_if(sink.notes.begin(), sink.notes.end(), [](const Note &n) { return n.kind == "bookmark"; });
  ASSERT_NE(bookmark, sink.notes.end());
  EXPECT_EQ(bookmark->value, 7u);
  // The bookmark stands between the words around it.
  EXPECT_EQ((bookmark - 1)->kind, "word");
  EXPECT_EQ((bookmark + 1)->kind, "word");

  // The pause tag is placed like a bookmark; the voice tags were applied.
  EXPECT_EQ(std::count_if(out.events.begin(), out.events.end(),
                          [](const Placed &e) { return e.kind == kEventPause && e.value == 300; }),
            1);
  EXPECT_EQ(tags.calls, (std::vector<std::string>{"pitch 150", "speed 200", "volume 30000"}));
  EXPECT_EQ(audio.levelsSet.back(), 30000u * 65537u);
  EXPECT_EQ(core->GetSpeedIndex(), CCore::SpeedToIndex(200));
  EXPECT_EQ(engine.voiceResets, 1);
  EXPECT_EQ(engine.switched, (std::vector<int32_t>{1}));
  EXPECT_EQ(core->GetAttribute(13), 1);  // the second mode's voice set

  EXPECT_EQ(core->GetTextQueue().GetCount(), 0);
  EXPECT_EQ(core->GetCurrentTextItem(), nullptr);
  EXPECT_EQ(core->GetMarkerCounter(), 0u);
  EXPECT_EQ(sink.refs, 0u);
}

TEST_F(CoreTest, LengthsFollowTheSampleRate) {
  // 22050 and 16000 make frame periods of 220 and 160 samples; 8000 runs the
  // synthesizer at 16000 and halves every block.
  const DWORD rates[] = {22050, 16000, 8000};
  size_t lengths[3] = {};
  std::vector<std::vector<Note>> notes;
  for (int i = 0; i < 3; ++i) {
    Session s(engine, rates[i]);
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.driver.GetSampleRate(), rates[i] == 8000 ? 16000u : rates[i]);
    EXPECT_EQ(s.audio.halving, rates[i] == 8000);
    const PumpOutput result = s.Speak("moon \\mrk=3\\ note sea, test", CTextItem::kTagged, 1000);
    lengths[i] = result.samples.size();
    ExpectPlacedAtTheirSamples(result);
    EXPECT_EQ(s.sink.notes.back().position, 2 * lengths[i]);
    notes.push_back(s.sink.notes);
  }
  ASSERT_GT(lengths[2], 0u);
  EXPECT_EQ(lengths[0] * 160, lengths[1] * 220);
  EXPECT_EQ(lengths[1], 2 * lengths[2]);
  // Every event keeps its place in proportion.
  ASSERT_EQ(notes[0].size(), notes[1].size());
  ASSERT_EQ(notes[1].size(), notes[2].size());
  for (size_t k = 0; k < notes[1].size(); ++k) {
    EXPECT_EQ(notes[1][k].kind, notes[2][k].kind);
    EXPECT_NEAR(static_cast<double>(notes[1][k].position), 2.0 * static_cast<double>(notes[2][k].position), 8.0);
  }
}

TEST_F(CoreTest, HalvedOutputIsFilteredAcrossBlocks) {
  // The same utterance halved in blocks of 400 or of 4000 samples: the
  // filter's history goes on across blocks, so both give the same signal.
  std::vector<int16_t> outputs[2];
  const DWORD requests[] = {400, 4000};
  for (int i = 0; i < 2; ++i) {
    Session s(engine, 8000);
    ASSERT_TRUE(s.opened);
    outputs[i] = s.Speak("moon note sea", 0, requests[i]).samples;
  }
  ASSERT_FALSE(outputs[0].empty());
  EXPECT_EQ(outputs[0], outputs[1]);
}

TEST_F(CoreTest, SecondTextStartsWhereTheFirstIsDone) {
  Open();
  FakeBufSink second;
  ASSERT_EQ(core->TextData("moon note", 0, &sink), S_OK);
  ASSERT_EQ(core->TextData("sea test", 0, &second), S_OK);
  PumpOutput out;
  Pump pump(*core, 1000);
  ASSERT_TRUE(pump.Run(out));
  ASSERT_EQ(sink.notes.back().kind, "done");
  ASSERT_EQ(second.notes.front().kind, "started");
  EXPECT_GT(sink.notes.back().position, 0u);
  EXPECT_EQ(second.notes.front().position, sink.notes.back().position);
  for (const Note &n : second.notes) EXPECT_GE(n.position, sink.notes.back().position);
  EXPECT_EQ(second.notes.back().position, 2 * out.samples.size());
}

TEST_F(CoreTest, PurgeInTheMiddleOfAnUtterance) {
  Open();
  FakeBufSink queued;
  ASSERT_EQ(core->TextData("moon note sea test moon note", 0, &sink), S_OK);
  ASSERT_EQ(core->TextData("sea", 0, &queued), S_OK);
  PumpOutput out;
  Pump pump(*core, 800);
  ASSERT_EQ(core->NYXCalculate(), 1);
  ASSERT_EQ(core->NextItem(), CCore::kNextStarted);
  ASSERT_TRUE(pump.Block(out));
  ASSERT_TRUE(pump.Block(out));

  EXPECT_EQ(core->Stop(), S_OK);
  EXPECT_EQ(audio.resets, 1);
  // Done for the text being spoken only; nothing is left.
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "word", "done"}));
  EXPECT_EQ(sink.notes.back().position, 2 * out.samples.size());
  EXPECT_TRUE(queued.notes.empty());
  EXPECT_EQ(core->GetTextQueue().GetCount(), 0);
  EXPECT_EQ(core->GetStateQueue().GetCount(), 0);
  EXPECT_EQ(core->GetCurrentTextItem(), nullptr);
  EXPECT_EQ(core->GetCurrentStateItem(), nullptr);
  EXPECT_FALSE(core->Generate(nullptr, 0));
  EXPECT_EQ(sink.refs, 0u);
  EXPECT_EQ(queued.refs, 0u);

  // The next text starts clean: the same events and length as on a fresh driver.
  FakeBufSink next;
  const PumpOutput after = SpeakOn(*core, next, "note sea", 0, 800);
  Session fresh(engine);
  const PumpOutput reference = fresh.Speak("note sea", 0, 800);
  const FakeBufSink &freshSink = fresh.sink;

  EXPECT_EQ(after.samples.size(), reference.samples.size());
  ASSERT_EQ(next.Kinds(), freshSink.Kinds());
  const QWORD base = 2 * out.samples.size();
  for (size_t k = 0; k < next.notes.size(); ++k) {
    EXPECT_EQ(next.notes[k].position, base + freshSink.notes[k].position) << k;
    EXPECT_EQ(next.notes[k].value, freshSink.notes[k].value) << k;
  }
}

TEST_F(CoreTest, TranslateWhileSpeakingLeavesTheUtteranceAlone) {
  engine.symbols = {{"u", "oo"}};
  auto speak = [&](bool translate, std::string *phonetic) {
    Session s(engine);
    EXPECT_EQ(s.driver.TextData("moon note sea, test moon", 0, &s.sink), S_OK);
    PumpOutput result;
    Pump pump(s.driver, 800);
    EXPECT_EQ(s.driver.NYXCalculate(), 1);
    EXPECT_EQ(s.driver.NextItem(), CCore::kNextStarted);
    EXPECT_TRUE(pump.Block(result));
    if (translate) {
      char buffer[64];
      const int32_t n = s.driver.Translate("moon", buffer, sizeof buffer);
      *phonetic = std::string(buffer, static_cast<size_t>(n));
    }
    EXPECT_TRUE(pump.Run(result));
    return std::make_pair(result.samples, s.sink.notes.size());
  };
  std::string phonetic;
  const auto plain = speak(false, nullptr);
  const auto translated = speak(true, &phonetic);
  EXPECT_EQ(phonetic, " moon ");
  ASSERT_FALSE(plain.first.empty());
  EXPECT_EQ(translated.first, plain.first);
  EXPECT_EQ(translated.second, plain.second);
}

TEST_F(CoreTest, TranslateFollowsTheModeAndIsFreedByClose) {
  const int32_t before = test_alloc::live_blocks();
  Open();
  char buffer[64];
  EXPECT_EQ(core->Translate("sea", buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, " si ");

  // The first mode's image goes away once the second is bound.
  ASSERT_TRUE(core->SetMode(&engine.modes[1]->instance));
  engine.modes[0]->lang.reset();
  engine.modes[0]->instance.pLang = nullptr;
  EXPECT_EQ(core->Translate("moon test", buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, " mun test ");

  // Cut to the buffer; invalid buffers are refused untouched.
  char small[5];
  EXPECT_EQ(core->Translate("moon test", small, sizeof small), 4);
  EXPECT_STREQ(small, " mun");
  char one = 'x';
  EXPECT_EQ(core->Translate("moon", &one, 1), 0);
  EXPECT_EQ(one, 'x');
  EXPECT_EQ(core->Translate("moon", nullptr, 10), 0);

  core->Close();
  EXPECT_EQ(test_alloc::live_blocks(), before);
}

TEST_F(CoreTest, CallbacksOfAStepCannotRunAnotherStep) {
  Open();
  // A client that, on hearing its text start, queues another text, asks
  // for a pump step and stops everything.
  FakeBufSink later;
  int nested = -1;
  sink.onNote = [&](const Note &n) {
    if (n.kind != "started") return;
    EXPECT_EQ(core->TextData("sea", 0, &later), S_OK);
    nested = core->NYXCalculate();
    EXPECT_EQ(core->NextItem(), CCore::kNextNothingLeft);
    EXPECT_TRUE(core->InPumpStep());
    core->Stop();
  };
  ASSERT_EQ(core->TextData("moon note", 0, &sink), S_OK);
  EXPECT_EQ(core->NYXCalculate(), 1);
  EXPECT_EQ(nested, 0);
  EXPECT_FALSE(core->InPumpStep());
  // The stop was done once the step had ended: both texts are gone.
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "done"}));
  EXPECT_TRUE(later.notes.empty());
  EXPECT_EQ(core->GetTextQueue().GetCount(), 0);
  EXPECT_EQ(core->GetStateQueue().GetCount(), 0);
  EXPECT_EQ(core->GetCurrentTextItem(), nullptr);
  EXPECT_EQ(core->NYXCalculate(), 0);
}

TEST_F(CoreTest, FlushWaitsForAQueueInUse) {
  Open();
  ASSERT_EQ(core->TextData("moon", 0, &sink), S_OK);
  CHandleObject &lock = core->GetTextQueue().GetLock();
  ASSERT_TRUE(lock.Lock());  // another thread is putting a text
  std::thread flusher([&] { core->NYXFlush(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  lock.Unlock();
  flusher.join();
  EXPECT_EQ(core->GetTextQueue().GetCount(), 0);
}

TEST_F(CoreTest, UserLexiconEntriesAreNotReadAgainInsideTheirReplacement) {
  Open();
  auto samples = [&](const char *text) {
    FakeBufSink client;
    return SpeakOn(*core, client, text, 0, 1600).samples.size();
  };
  const size_t plain = samples("hello moon note");
  const size_t moon = samples("moon");
  // An entry that holds its own word, and one that is only itself.
  engine.lexicon = {{"hello", "hello moon"}, {"moon", "moon"}};
  engine.lookups = 0;
  EXPECT_EQ(samples("hello note"), plain);
  EXPECT_EQ(engine.lookups, 2);  // hello and note; the replacement's words are read as they are
  EXPECT_EQ(samples("moon"), moon);
  EXPECT_EQ(engine.lookups, 3);

  // Each driver keeps its own answer: another engine object's lookup does
  // not overwrite it.
  Session other(engine);
  const char *mine = nullptr;
  const char *theirs = nullptr;
  ASSERT_EQ(CCore::UlexLookupCallback(core.get(), "hello", &mine), 1);
  ASSERT_EQ(CCore::UlexLookupCallback(&other.driver, "moon", &theirs), 1);
  EXPECT_STREQ(mine, "hello moon");
  EXPECT_STREQ(theirs, "moon");
}

TEST_F(CoreTest, MarkersCountBeyondSixteenBits) {
  Open();
  ASSERT_EQ(core->TextData("moon, note", CTextItem::kTagged, &sink), S_OK);
  ASSERT_EQ(core->NYXCalculate(), 1);  // "moon," is taken; "note" waits
  ASSERT_NE(core->GetCurrentTextItem(), nullptr);
  const uint32_t first = core->GetMarkerCounter();
  const int32_t kMarks = 70000;
  for (int32_t i = 1; i <= kMarks; ++i) {
    const std::string tag = "\\mrk=" + std::to_string(i) + "\\";
    int32_t consumed = 0;
    ASSERT_TRUE(core->HandleTag(tag.c_str(), &consumed));
  }
  EXPECT_EQ(core->GetMarkerCounter(), first + kMarks);
  PumpOutput out;
  Pump pump(*core, 1600);
  ASSERT_TRUE(pump.Run(out));
  // Every bookmark arrives, in order, at the word after them.
  std::vector<DWORD> marks;
  for (const Note &n : sink.notes) {
    if (n.kind == "bookmark") marks.push_back(n.value);
  }
  ASSERT_EQ(marks.size(), static_cast<size_t>(kMarks));
  for (int32_t i = 0; i < kMarks; ++i) ASSERT_EQ(marks[static_cast<size_t>(i)], static_cast<DWORD>(i + 1));
}

}  // namespace
}  // namespace core_test
