// A scratch folder per test, and the machine store naming it (or nothing)
// as the lexicon folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Builds a temporary folder with an empty lexicon folder in it and points the environment at a
// registry file, which names that folder unless the test asks for none. The object must exist
// before the dialog opens and outlive it, since its destructor deletes the files and puts the
// variable's earlier text back.
class ScratchLexiconDir {
 public:
  explicit ScratchLexiconDir(bool setValue = true) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process number and test name keep test processes running side by side out of each
    // other's folders.
    root_ = std::filesystem::temp_directory_path() /
            ("prl-dialogs-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "lex");
    std::ofstream reg(root_ / "machine.reg");
    reg << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470]\n";
    if (setValue) reg << "\"LexiconDir\"=\"" << (root_ / "lex").string() << "\"\n";
    // Closing writes the buffered text out, so the file is complete before the variable points to
    // it.
    reg.close();
    const char* old = std::getenv("PRL470_MACHINE_REG");
    old_ = old ? old : "";
    ::setenv("PRL470_MACHINE_REG", (root_ / "machine.reg").c_str(), 1);
  }
  ~ScratchLexiconDir() {
    ::setenv("PRL470_MACHINE_REG", old_.c_str(), 1);
    std::error_code error;
    // The overload with an error code reports a failed removal there and does not throw out of the
    // destructor.
    std::filesystem::remove_all(root_, error);
  }
  std::string Dir() const { return (root_ / "lex").string() + "/"; }
  std::string Root() const { return root_.string() + "/"; }
  std::string Write(const std::string& name, const std::string& text = "ULEX 1\n") const {
    const std::string path = Dir() + name;
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }

 private:
  std::filesystem::path root_;
  std::string old_;
};
