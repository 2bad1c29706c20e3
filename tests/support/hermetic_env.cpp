// Linked into every test program: before any test runs, the registry stores
// and the Windows directory point into the build folder (where nothing has
// been written yet) unless the environment already names them, so that no
// test reads or changes what is installed on the machine.
#include <cstdlib>
#include <string>

namespace {

struct HermeticEnvironment {
  HermeticEnvironment() {
    const std::string root = std::string(PRL_TEST_STORES) + "/absent";
    ::setenv("PRL470_MACHINE_REG", (root + "/machine.reg").c_str(), 0);
    ::setenv("PRL470_USER_REG", (root + "/user.reg").c_str(), 0);
    ::setenv("PRL470_WINDIR", (root + "/windows").c_str(), 0);
  }
};

const HermeticEnvironment environment;

}  // namespace
