// Damaged files that the engine still accepts may hold what no source can
// say. The dump then says so: in its text, in `lost`, and by the command's
// exit code; it never passes off a text that does not compile back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "langc_test_util.h"

using namespace langc_test;

namespace {

const std::string kSource = kPrelude +
                            "param DU 0 0 0\nparam F1 16 4 0\n"
                            "feature vowel 0\nattribute stress 0x90\n"
                            "phoneme a +vowel end\nphoneme b end\nphoneme \" \" end\n"
                            "word AB a b\n"
                            "section 0\nrewrite a -> b / _ b\n";

// The image starts after the 512-byte header.
size_t image(size_t at) { return 512 + at; }

struct Damage {
  const char *name;
  std::function<void(std::vector<uint8_t> &)> apply;
  const char *reason;  // in the dump's comments and in `lost`
};

uint32_t word32(const std::vector<uint8_t> &f, size_t at) { return be32(f, image(at)); }

const Damage kDamage[] = {
    {"a renamed phoneme that the lexicon still writes by its old symbol",
     [](std::vector<uint8_t> &f) {
       const size_t table = image(word32(f, 32));
       f[table + 12 + 3] = 'c';  // b is now c; AB is still "ab"
     },
     "undefined phoneme 'b' in the transcription of 'AB'"},
    {"a phoneme renamed to the symbol of another",
     [](std::vector<uint8_t> &f) {
       const size_t table = image(word32(f, 32));
       f[table + 12 + 2] = 0;  // b's key: 'a'
       f[table + 12 + 3] = 'a';
     },
     "phoneme 'a' is already declared"},
    {"a phoneme renamed to a symbol with a zero byte",
     [](std::vector<uint8_t> &f) {
       const size_t table = image(word32(f, 32));
       f[table + 12 + 2] = 'b';  // key 0x6200: "b" and a zero
       f[table + 12 + 3] = 0;
     },
     "compiling this text gives another file"},
    {"a zero byte in a feature name",
     [](std::vector<uint8_t> &f) {
       const size_t names = image(word32(f, 60));
       ASSERT_EQ(f[names], 1);  // kind 1: feature "vowel"
       f[names + 3 + 2] = 0;
     },
     "a feature name begins with a letter"},
    {"two parameters of one name",
     [](std::vector<uint8_t> &f) {
       // Entry 1 of the name table is parameter 1 (F1), entry 2 parameter 0.
       f[image(112 + 2)] = 'D';
       f[image(112 + 3)] = 'U';
     },
     "parameter 'DU' is already declared"},
    {"a speaker name that can never match",
     [](std::vector<uint8_t> &f) {
       std::memset(f.data() + 128, 0, 384);
       std::memcpy(f.data() + 128, "Ab\n", 3);
     },
     "can never match a voice mode"},
    {"a language code that is no two letters",
     [](std::vector<uint8_t> &f) {
       f[image(64)] = 'E';
       f[image(65)] = 0;
     },
     "language code must be two ASCII letters"},
    {"data in an unused header word", [](std::vector<uint8_t> &f) { f[image(3)] = 7; },
     "compiling this text gives another file"},
};

TEST(LangcDumpExact, DamagedFilesAreDumpedWithWhatCannotRoundTrip) {
  const std::vector<uint8_t> good = compile_ok(kSource).bytes;
  ASSERT_FALSE(good.empty());
  ASSERT_TRUE(prl::langc::dump(good).exact());
  for (const Damage &c : kDamage) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = good;
    c.apply(bad);
    prl::langc::Dump d = prl::langc::dump(bad, "damaged.prl");
    ASSERT_TRUE(d.ok()) << "the file is still readable";
    EXPECT_FALSE(d.exact());
    ASSERT_FALSE(d.lost.empty());
    bool named = false;
    for (const std::string &why : d.lost) named = named || why.find(c.reason) != std::string::npos;
    EXPECT_TRUE(named) << d.lost[0];
    EXPECT_EQ(d.text.rfind("# NOT EXACT: ", 0), 0u) << d.text.substr(0, 200);
    EXPECT_NE(d.text.find("#   " + d.lost[0] + "\n"), std::string::npos);
    EXPECT_EQ(d.text.find('\0'), std::string::npos) << "the text holds no zero byte";
    // The promise is visibly broken, not silently: the text does not give
    // the file back.
    prl::langc::Output again = prl::langc::compile(d.text, "dumped.lang");
    EXPECT_TRUE(!again.ok() || again.bytes != bad);
  }
}

TEST(LangcDumpExact, LineNumbersOfTheReasonsAreThoseOfTheText) {
  std::vector<uint8_t> bad = compile_ok(kSource).bytes;
  kDamage[4].apply(bad);  // two parameters DU
  prl::langc::Dump d = prl::langc::dump(bad);
  ASSERT_FALSE(d.lost.empty());
  // "line N: parameter 'DU' is already declared on line M": line N of the
  // text is the second DU.
  int n = 0;
  ASSERT_EQ(std::sscanf(d.lost[0].c_str(), "line %d:", &n), 1) << d.lost[0];
  size_t at = 0;
  for (int line = 1; line < n; ++line) at = d.text.find('\n', at) + 1;
  EXPECT_EQ(d.text.compare(at, 9, "param DU "), 0) << d.text.substr(at, 40);
}

TEST(LangcDumpExact, CommandWritesTheTextAndExitsWithThree) {
  std::vector<uint8_t> bad = compile_ok(kSource).bytes;
  kDamage[5].apply(bad);  // the speaker name
  // Names of this process's own, so builds testing side by side do not share them.
  const std::string base = ::testing::TempDir() + "/damaged-" + std::to_string(getpid());
  const std::string in = base + ".prl", out = base + ".lang", err = base + ".err";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char *>(bad.data()), static_cast<std::streamsize>(bad.size()));
  const std::string cmd = std::string(PRL_LANGC_EXE) + " dump " + in + " -o " + out + " 2>" + err;
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const std::vector<uint8_t> text = read_bytes(out);
  EXPECT_EQ(std::string(text.begin(), text.end()).rfind("# NOT EXACT", 0), 0u);
  const std::vector<uint8_t> message = read_bytes(err);
  EXPECT_NE(std::string(message.begin(), message.end()).find("not exact"), std::string::npos);
  // A sound file still dumps with 0.
  const std::vector<uint8_t> good = compile_ok(kSource).bytes;
  std::ofstream(in, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(good.data()), static_cast<std::streamsize>(good.size()));
  const int ok = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(ok));
  EXPECT_EQ(WEXITSTATUS(ok), 0);
  for (const std::string &f : {in, out, err}) std::remove(f.c_str());
}

}  // namespace
