// The built engine library, registered with prl-regsvr in a scratch store
// that holds the American English mode, reached as a client reaches it:
// through the text-to-speech enumerator.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/com.h"
#include "installed_voice.h"
#include "registry/registry.h"
#include "speech/speechapi.h"

namespace {

using namespace modes_test;

// The registration tool runs as a child process and changes the registry store; the test process
// then looks at the effect through COM, by listing the modes of the text-to-speech enumerator.
// Regsvr() captures the tool's exit status and messages in this type, and ListedModes() gives the
// client's view before and after each run.
struct ToolRun {
  int status;
  std::string output;
};

// popen captures standard output only, so 2>&1 is needed to get the error messages as well. A
// status of -1 means that the tool could not be started or did not exit normally.
ToolRun Regsvr(const std::string& arguments) {
  const std::string command = std::string(PRL_REGSVR) + " " + arguments + " 2>&1";
  ToolRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  // pclose returns a wait status, and its exit code is meaningful only if the process exited by
  // itself.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class EngineLibrary : public InstalledVoice {
 protected:
  // Makes a new enumerator on each call and returns the mode names in its order; an empty list
  // means that no mode was offered.
  std::vector<std::string> ListedModes() {
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TTSEnumerator, nullptr, 7, IID_ITTSEnumA, &p), S_OK);
    // EXPECT does not stop the function, so a failed creation has to be caught before p is used.
    if (!p) return {};
    auto* e = static_cast<ITTSEnumA*>(p);
    std::vector<std::string> names;
    TTSMODEINFOA mode;
    ULONG fetched = 0;
    while (e->Next(1, &mode, &fetched) == S_OK && fetched == 1) {
      // Each mode offered must belong to this engine.
      EXPECT_EQ(mode.gEngineID, CLSID_PrlEngine);
      names.push_back(mode.szModeName);
    }
    e->Release();
    return names;
  }
};

// The empty list at the start shows that the installed mode alone is not enough: it is offered
// only while the library is registered.
TEST_F(EngineLibrary, RegisteredLibraryListsTheAmericanEnglishMode) {
  EXPECT_EQ(ListedModes(), std::vector<std::string>{});
  const ToolRun reg = Regsvr(std::string("register ") + PRL_ENGINE_LIBRARY);
  ASSERT_EQ(reg.status, 0) << reg.output;
  EXPECT_EQ(ListedModes(), std::vector<std::string>{"Nathan American English"});

  const ToolRun unreg = Regsvr(std::string("unregister ") + PRL_ENGINE_LIBRARY);
  ASSERT_EQ(unreg.status, 0) << unreg.output;
  EXPECT_EQ(ListedModes(), std::vector<std::string>{});
}

TEST_F(EngineLibrary, RegsvrFailsWithAMessage) {
  struct Case {
    std::string arguments;
    int status;
    std::string says;
  };
  // Status 2 goes with wrong usage and 3 with a file that cannot be loaded. The last row names a
  // file that exists, the tool itself, but is no loadable library.
  for (const Case& c : {Case{"", 2, "usage"}, Case{"install " + std::string(PRL_ENGINE_LIBRARY), 2, "usage"},
                        Case{"register " + Path("no-such-library.so"), 3, "cannot load"},
                        Case{"register " + std::string(PRL_REGSVR), 3, "cannot load"}}) {
    const ToolRun run = Regsvr(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
  }
  // A store the caller may not write: the registration reports it.
  ASSERT_EQ(chmod(Path("machine.reg").c_str(), 0444), 0);
  const ToolRun run = Regsvr(std::string("register ") + PRL_ENGINE_LIBRARY);
  // Status 1 means that the library was loaded but its registration failed; 0x80070005 is the
  // HRESULT for access denied.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("failed (0x80070005)"), std::string::npos) << run.output;
  chmod(Path("machine.reg").c_str(), 0644);
}

}  // namespace
