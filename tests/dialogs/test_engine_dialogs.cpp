// The engine object's dialog operations and its side of the dialog library
// (CEngineDialogHost), over the module fixture's modes and the fake
// destination; no window system.
#include <filesystem>
#include <fstream>
#include <thread>

#include "ccore.h"
#include "engine_speak_fixture.h"
#include "enginedlg.h"
#include "ulex.h"

namespace engine_test {
namespace {

// Adds both dialog interfaces, ANSI and wide, of one engine object to the speaking fixture.
// QueryInterface hands out a counted reference for each, so both are released in TearDown.
class EngineDialogs : public EngineSpeak {
 protected:
  void SetUp() override {
    EngineSpeak::SetUp();
    ASSERT_EQ(Select(1), S_OK);
    void* p = nullptr;
    ASSERT_EQ(central_->QueryInterface(IID_ITTSDialogsA, &p), S_OK);
    dlgA_ = static_cast<ITTSDialogsA*>(p);
    ASSERT_EQ(central_->QueryInterface(IID_ITTSDialogsW, &p), S_OK);
    dlgW_ = static_cast<ITTSDialogsW*>(p);
    EngineSetDialogLibraryPath(PRL_DIALOG_LIBRARY);
    std::filesystem::create_directories(Path("lex"));
  }
  void TearDown() override {
    EngineSetDialogLibraryPath({});
    // The null check matters because gtest runs TearDown even after a failed ASSERT in SetUp, when
    // one or both pointers may be unset. The releases come before the base class takes the engine
    // down.
    for (IUnknown* u : std::initializer_list<IUnknown*>{dlgA_, dlgW_})
      if (u) u->Release();
    EngineSpeak::TearDown();
  }
  static std::string Read(const std::string& path) {
    // Binary mode keeps the \r\n line ends as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  ITTSDialogsA* dlgA_ = nullptr;
  ITTSDialogsW* dlgW_ = nullptr;
};

TEST_F(EngineDialogs, Results) {
  int parent = 0;  // not a widget: never touched before the library has checked it
  const char16_t title[] = u"Title";
  // Three outcomes are covered. A null parent succeeds without showing anything, Translate is not
  // implemented even with a parent, and the others get as far as the library, which fails for lack
  // of a QApplication.
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  } cases[] = {
      {"About A null", [&] { return dlgA_->AboutDlg(nullptr, "t"); }, S_OK},
      {"About W null", [&] { return dlgW_->AboutDlg(nullptr, title); }, S_OK},
      {"Lexicon A null", [&] { return dlgA_->LexiconDlg(nullptr, nullptr); }, S_OK},
      {"Lexicon W null", [&] { return dlgW_->LexiconDlg(nullptr, title); }, S_OK},
      {"General A null", [&] { return dlgA_->GeneralDlg(nullptr, nullptr); }, S_OK},
      {"General W null", [&] { return dlgW_->GeneralDlg(nullptr, nullptr); }, S_OK},
      {"Translate A", [&] { return dlgA_->TranslateDlg(&parent, nullptr); }, E_NOTIMPL},
      {"Translate W", [&] { return dlgW_->TranslateDlg(&parent, title); }, E_NOTIMPL},
      {"About without a GUI", [&] { return dlgA_->AboutDlg(&parent, nullptr); }, E_FAIL},
      {"General W without a GUI", [&] { return dlgW_->GeneralDlg(&parent, title); }, E_FAIL},
      {"Lexicon without a GUI", [&] { return dlgA_->LexiconDlg(&parent, "t"); }, E_FAIL},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

  EngineSetDialogLibraryPath(Path("missing/libprl470dlg.so"));
  EXPECT_EQ(dlgA_->AboutDlg(&parent, nullptr), E_FAIL) << "no library";
}

TEST_F(EngineDialogs, LexiconDialogWaitsForTheEngineLock) {
  int parent = 0;
  CMutexObject& mutex = Engine()->Mutex();
  // The handshake between the threads: 1 means the holder has the lock, 2 tells it to let go, 3
  // says that it has. Each side waits for the other's number, so the order does not rest on
  // timing.
  std::atomic<int> step{0};
  // The lock is held by a second thread so that the dialog calls come from a thread that does not
  // own it.
  std::thread holder([&] {
    mutex.Lock(INFINITE);
    step = 1;
    while (step != 2) std::this_thread::yield();
    mutex.Unlock();
    step = 3;
  });
  while (step != 1) std::this_thread::yield();
  // The holder keeps the lock until step becomes 2, which happens further down on this same
  // thread. The call therefore has to give up with an error; waiting without limit would hang the
  // test.
  EXPECT_EQ(dlgA_->LexiconDlg(&parent, nullptr), TTSERR_ENGINEBUSY);
  EXPECT_EQ(dlgW_->LexiconDlg(&parent, nullptr), TTSERR_ENGINEBUSY);
  EXPECT_EQ(dlgA_->AboutDlg(&parent, nullptr), E_FAIL) << "only the lexicon dialog takes the lock";
  step = 2;
  while (step != 3) std::this_thread::yield();
  holder.join();
  EXPECT_EQ(dlgA_->LexiconDlg(&parent, nullptr), E_FAIL) << "past the lock, at the library";
}

TEST_F(EngineDialogs, HostReadsTheEngine) {
  CEngineDialogHost host(*Engine());
  EXPECT_EQ(host.ModeCount(), 3);
  std::string name;
  ASSERT_TRUE(host.ModeName(0, &name));
  EXPECT_FALSE(name.empty());
  // Three modes have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_FALSE(host.ModeName(3, &name));
  EXPECT_EQ(host.CurrentMode(), Engine()->GetModeIndex());
  EXPECT_EQ(host.GetAttribute(IDialogEngine::kPitch), Engine()->Core()->GetAttribute(10));
  // The voice parameter with index 2 is read back as the dynamics attribute, which checks the
  // mapping between the two numberings.
  ASSERT_TRUE(host.SetVoiceParameter(2, 33));
  EXPECT_EQ(host.GetAttribute(IDialogEngine::kDynamics), 33);
  host.SetEscapeText("%");
  EXPECT_EQ(host.EscapeText(), "%");
  std::string transcription;
  EXPECT_TRUE(host.Translate("hello", &transcription));
  EXPECT_FALSE(transcription.empty());
}

TEST_F(EngineDialogs, NewFileOverAnExistingFileLeavesTheHeaderOnly) {
  CEngineDialogHost host(*Engine());
  const std::string path = Path("lex/old.ulx");
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before CreateLexicon runs.
  std::ofstream(path) << "ULEX\r\nfoo\tfu\r\nbar\tba\r\n";
  ASSERT_TRUE(host.CreateLexicon(path));
  EXPECT_TRUE(host.LexiconWords().empty());
  const std::string text = Read(path);
  // Needed alongside the next check: for an empty file find gives npos and size() - 1 wraps to the
  // same value, so that comparison alone would pass.
  EXPECT_EQ(text.rfind("ULEX", 0), 0u);
  // The first newline is also the last character, so there is a single line. With "ULEX\r\n" both
  // sides are 5.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

TEST_F(EngineDialogs, OneMemoryCopyPerPath) {
  CEngineDialogHost host(*Engine());
  const std::string path = Path("lex/words.ulx");
  std::ofstream(path) << "ULEX\r\nfoo\tfu\r\n";
  ASSERT_TRUE(host.LoadLexicon(path));
  // Kept to compare addresses later: the same pointer means that the lexicon object was reused,
  // not loaded a second time.
  CTTSUlexResource* first = Engine()->Ulex();
  ASSERT_TRUE(host.CreateEntry("bar", "ba"));
  ASSERT_TRUE(host.LexiconModified());

  // Opening the current path keeps the copy in memory and its flag.
  ASSERT_TRUE(host.LoadLexicon(path));
  EXPECT_EQ(Engine()->Ulex(), first);
  EXPECT_TRUE(host.LexiconModified());
  // foo came from the file and bar exists only in memory. Reading the file again would leave one
  // word.
  EXPECT_EQ(host.LexiconWords().size(), 2u);

  // New File over it empties and saves that copy.
  ASSERT_TRUE(host.CreateLexicon(path));
  EXPECT_EQ(Engine()->Ulex(), first);
  EXPECT_TRUE(host.LexiconWords().empty());
  EXPECT_FALSE(host.LexiconModified());
  EXPECT_EQ(Read(path).find('\n'), Read(path).size() - 1);

  // An unreadable file keeps the lexicon.
  EXPECT_FALSE(host.LoadLexicon(Path("lex/missing.ulx")));
  EXPECT_EQ(Engine()->Ulex(), first);
}

TEST_F(EngineDialogs, NewFileOverAnotherEnginesLexiconEmptiesThatCopy) {
  const std::string path = Path("lex/shared.ulx");
  std::ofstream(path) << "ULEX\r\nfoo\tfu\r\n";
  // A second engine is selected for the same mode and destination, to have two engines in one
  // process that open the same lexicon path.
  auto* e = NewEnum<ITTSEnumA>(IID_ITTSEnumA);
  GUID id{};
  ASSERT_TRUE(GuidParse(Guid(1), &id));
  ITTSCentralA* other = nullptr;
  ASSERT_EQ(e->Select(id, &other, fake_), S_OK);
  e->Release();
  void* p = nullptr;
  other->QueryInterface(IID_IUnknown, &p);
  auto* otherEngine = static_cast<CEngine*>(static_cast<IUnknown*>(p));
  // Gives back the reference that QueryInterface added. The pointer stays usable because other
  // still holds the engine, so other must not be released before the last use of otherEngine.
  otherEngine->Release();
  CEngineDialogHost otherHost(*otherEngine);
  ASSERT_TRUE(otherHost.LoadLexicon(path));
  // bar is an unsaved change in the other engine's lexicon, which CreateLexicon below has to clear
  // along with foo.
  ASSERT_TRUE(otherHost.CreateEntry("bar", "ba"));

  CEngineDialogHost host(*Engine());
  ASSERT_TRUE(host.CreateLexicon(path));
  EXPECT_EQ(Engine()->Ulex(), otherEngine->Ulex()) << "one copy in memory";
  EXPECT_TRUE(otherHost.LexiconWords().empty());
  EXPECT_EQ(Read(path).find('\n'), Read(path).size() - 1);
  other->Release();
}

TEST_F(EngineDialogs, SampleReachesTheDestination) {
  CEngineDialogHost host(*Engine());
  ASSERT_GE(host.Speak("Hello there.", 1), 0);
  EXPECT_TRUE(PlayUntil([&] { return fake_->Captured().size() > 0; }));
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

// Suggest while the engine speaks: the transcription is made on the
// driver's own context, so the utterance comes out whole.
TEST_F(EngineDialogs, SuggestWhileSpeakingLeavesTheUtteranceWhole) {
  CEngineDialogHost host(*Engine());
  const char* text = "Good morning, this is a longer sentence to speak.";
  BufSink reference;
  // The first run has no interruption and supplies the expected sample count and notifications for
  // the second.
  ASSERT_EQ(Speak(text, &reference), S_OK);
  ASSERT_TRUE(PlayOut(reference));
  const size_t whole = fake_->Captured().size();
  ASSERT_GT(whole, 0u);

  BufSink sink;
  ASSERT_EQ(Speak(text, &sink), S_OK);
  // Only part of the second utterance is played here, so that Translate falls in the middle of it.
  fake_->Play(2000);
  loop_.runUntilIdle();
  std::string transcription;
  EXPECT_TRUE(host.Translate("hello", &transcription));
  ASSERT_TRUE(PlayOut(sink));
  // The destination keeps the samples of both runs. If the first gave 30000, the total must be
  // 60000; a cut or restarted utterance would change it.
  EXPECT_EQ(fake_->Captured().size(), 2 * whole);
  EXPECT_EQ(sink.Kinds(), reference.Kinds());
}

}  // namespace
}  // namespace engine_test
