// The core driver's text feeding: TextData, control tags and their effects,
// voice tags that switch modes, and the driver used from two threads.
#include <atomic>
#include <thread>

#include "test_core_fixture.h"

namespace core_test {
namespace {

std::vector<DWORD> Values(const FakeBufSink &sink, const char *kind) {
  std::vector<DWORD> v;
  for (const Note &n : sink.notes) {
    if (n.kind == kind) v.push_back(n.value);
  }
  return v;
}

TEST_F(CoreTest, RefusedTextDataWithdrawsItsOwnText) {
  Open();
  EXPECT_EQ(core->TextData(nullptr, 0, &sink), E_FAIL);
  FakeBufSink first, second, refused;
  ASSERT_EQ(core->TextData("moon", 0, &first), S_OK);
  ASSERT_EQ(core->TextData("note", 0, &second), S_OK);
  audio.startResult = E_OUTOFMEMORY;
  EXPECT_EQ(core->TextData("sea", 0, &refused), E_OUTOFMEMORY);
  EXPECT_EQ(refused.Kinds(), (std::vector<std::string>{"done"}));
  EXPECT_EQ(refused.refs, 0u);
  EXPECT_EQ(core->GetTextQueue().GetCount(), 2);

  // The texts queued before it are spoken as usual.
  audio.startResult = S_OK;
  PumpOutput out;
  Pump pump(*core);
  ASSERT_TRUE(pump.Run(out));
  EXPECT_EQ(first.Kinds(), (std::vector<std::string>{"started", "word", "done"}));
  EXPECT_EQ(second.Kinds(), (std::vector<std::string>{"started", "word", "done"}));
  EXPECT_EQ(refused.notes.size(), 1u);

  // A text the audio output has already spoken when its start fails (a
  // failure after the pump ran) is not reported a second time.
  FakeBufSink taken;
  audio.onStart = [&] { EXPECT_TRUE(pump.Run(out)); };
  audio.startResult = E_FAIL;
  EXPECT_EQ(core->TextData("moon note", 0, &taken), E_FAIL);
  EXPECT_EQ(taken.Kinds(), (std::vector<std::string>{"started", "word", "word", "done"}));
}

TEST_F(CoreTest, NotDoneWhileAnUtteranceWaits) {
  Open();
  ASSERT_EQ(core->TextData("moon", 0, &sink), S_OK);
  ASSERT_EQ(core->NYXCalculate(), 1);  // the text is read and its utterance queued
  EXPECT_EQ(core->NYXCalculate(), 1);  // done with the text, not with its speech
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "done"}));
  EXPECT_EQ(core->NextItem(), CCore::kNextStarted);
}

TEST_F(CoreTest, ControlTagEffects) {
  struct Case {
    const char *tag;
    std::vector<std::string> tagSink;
    std::vector<DWORD> bookmarks;
    int32_t attribute;  // GetAttribute kind checked afterwards, or 0
    int32_t expected;
  };
  const Case cases[] = {
      {"\\mrk=5\\", {}, {5}, 0, 0},
      {"\\mrk=0\\", {}, {}, 0, 0},
      {"\\Mrk=12\\", {}, {12}, 0, 0},
      {"\\pit=-3\\", {}, {}, 10, 50},
      {"\\pit=220\\", {"pitch 220"}, {}, 10, 100},
      {"\\pit=132\\", {"pitch 132"}, {}, 10, 60},
      {"\\spd=0\\", {"speed 15"}, {}, 14, 0},
      {"\\spd=5\\", {"speed 15"}, {}, 14, 0},
      {"\\spd=1000\\", {"speed 500"}, {}, 14, 77},
      {"\\spd=\\", {}, {}, 14, 50},
      {"\\vol=0\\", {"volume 0"}, {}, 16, 0},
      {"\\vol=70000\\", {"volume 4464"}, {}, 16, 70000},
      {"\\vce=Gender=\"Female\"\\", {}, {}, 13, 1},
      {"\\vce=Age=\"child\"\\", {}, {}, 13, 3},
      {"\\vce=Gender=\"robot\"\\", {}, {}, 13, 0},
      {"\\\\", {}, {}, 0, 0},
      {"\\xyz=1\\", {}, {}, 0, 0},
      {"\\pau=100", {}, {}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    Session s(engine);
    ASSERT_TRUE(s.opened);
    s.Speak((std::string("moon ") + c.tag + " note").c_str());
    EXPECT_EQ(s.tags.calls, c.tagSink);
    EXPECT_EQ(Values(s.sink, "bookmark"), c.bookmarks);
    if (c.attribute) {
      EXPECT_EQ(s.driver.GetAttribute(c.attribute), c.expected);
    }
  }
}

TEST_F(CoreTest, PauseAndResetTags) {
  Open();
  PumpOutput out = Speak("moon \\pau=250\\ note \\rst\\ sea \\pau=0\\ test");
  ASSERT_EQ(out.events.size(), 5u);  // four words and one pause
  EXPECT_EQ(out.events[1].kind, kEventPause);
  EXPECT_EQ(out.events[1].value, 250);
  EXPECT_EQ(engine.voiceResets, 1);
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "word", "word", "word", "word", "done"}));
}

TEST_F(CoreTest, TagsEndTheWordBeforeThem) {
  Open();
  // Without the space the driver puts in, "moon" and "note" would be one word.
  Speak("moon\\mrk=5\\note");
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "word", "bookmark", "word", "done"}));
  ASSERT_EQ(sink.notes.size(), 5u);
  EXPECT_EQ(sink.notes[2].value, 5u);
  EXPECT_EQ(sink.notes[2].position, sink.notes[3].position);

  // Adjacent tags share one marker position; untagged text has no tags.
  sink.notes.clear();
  Speak("moon \\mrk=1\\\\mrk=2\\ note");
  EXPECT_EQ(Values(sink, "bookmark"), (std::vector<DWORD>{1, 2}));
  sink.notes.clear();
  Speak("moon \\mrk=5\\ note", 0);
  EXPECT_TRUE(Values(sink, "bookmark").empty());
}

TEST_F(CoreTest, EmptyTextIsStartedAndDone) {
  Open();
  PumpOutput out = Speak("");
  EXPECT_TRUE(out.samples.empty());
  EXPECT_EQ(sink.Kinds(), (std::vector<std::string>{"started", "done"}));
  EXPECT_EQ(core->NYXCalculate(), 0);
}

TEST_F(CoreTest, VoiceTagsSwitchToAnInstalledModeBetweenUtterances) {
  engine.nearest = 1;  // the mode table's nearest answer, whatever the name
  struct Case {
    const char *tag;
    std::vector<int32_t> switched;
  };
  const Case cases[] = {
      {"\\vce=Speaker=\"Female\"\\", {1}},
      {"\\vce=Language=\"danish\"\\", {1}},
      {"\\vce=Language=\"klingon\"\\", {}},  // names no language
      {"\\vce=Language=\"english\"\\", {}},  // the nearest mode speaks another
      {"\\vce=Speaker=\"Male\"\\", {}},      // the mode in use
      {"\\vce=Speaker=\"Nobody\"\\", {}},
      {"\\vce=Language=\"danish\",Speaker=\"Male\"\\", {}},  // the speaker decides
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    engine.switched.clear();
    Session s(engine);
    ASSERT_TRUE(s.opened);
    s.Speak((std::string("moon ") + c.tag + " note").c_str());
    EXPECT_EQ(engine.switched, c.switched);
    EXPECT_EQ(s.driver.GetAttribute(13), c.switched.empty() ? 0 : 1);
  }
}

TEST_F(CoreTest, ModeSwitchEndsTheUtteranceAtTheTag) {
  // The text before the tag is one utterance of the first mode, the text
  // after it one of the second.
  auto spoken = [&](const char *text, int32_t mode) {
    Session s(engine, 16000, mode);
    EXPECT_TRUE(s.opened);
    return s.Speak(text).samples;
  };
  const std::vector<int16_t> before = spoken("moon", 0);
  const std::vector<int16_t> after = spoken("note sea", 1);
  const std::vector<int16_t> both = spoken("moon \\vce=Speaker=\"Female\"\\ note sea", 0);
  EXPECT_EQ(engine.current, 1);
  ASSERT_EQ(both.size(), before.size() + after.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), both.begin()));
}

TEST_F(CoreTest, PurgeFromAnotherThreadWhilePumping) {
  Open();
  std::string text;
  for (int i = 0; i < 20; ++i) text += "moon note sea test, ";
  ASSERT_EQ(core->TextData(text.c_str(), 0, &sink), S_OK);
  std::atomic<int> blocks{0};
  std::thread pumper([&] {
    PumpOutput out;
    Pump pump(*core, 400);
    for (int state = 3, guard = 0; guard < 100000; ++guard) {
      if (state == 3) {
        if (!core->NYXCalculate()) break;
        state = 0;
      } else if (state == 0) {
        state = core->NextItem() == CCore::kNextStarted ? 2 : 3;
      } else {
        if (!pump.Block(out)) state = 0;
        ++blocks;
      }
    }
  });
  while (blocks.load() < 5) std::this_thread::yield();
  core->Stop();
  pumper.join();
  const std::vector<std::string> kinds = sink.Kinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), std::string("done")), 1);
  // This pump delivers a block's events itself, after Generate returned, so
  // the events of the block it held when the purge came may still follow the
  // done notification (a real destination flushes them); nothing else may.
  const auto done = std::find(kinds.begin(), kinds.end(), std::string("done"));
  for (auto k = done == kinds.end() ? done : done + 1; k != kinds.end(); ++k) {
    EXPECT_TRUE(*k == "word" || *k == "bookmark") << *k;
  }
  EXPECT_EQ(core->GetTextQueue().GetCount(), 0);
  EXPECT_EQ(core->GetCurrentTextItem(), nullptr);
  EXPECT_EQ(sink.refs, 0u);
}

}  // namespace
}  // namespace core_test
