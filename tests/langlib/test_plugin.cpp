// The built library as the engine sees it: loaded by path, entered by
// ordinal 1, with exactly its two exported names and no project library.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "module/module.h"

namespace {

using NormFn = const char *(*)(void *user, const char *word, int32_t zero);

// Each test gets its own fixture object, so the library is loaded before and unloaded after every
// test. A failed assertion in SetUp skips the test body.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module_ = ModuleLoad(nullptr, PRL_NORDLEX_PATH, &error);
    ASSERT_NE(module_, nullptr) << error;
    norm_ = reinterpret_cast<NormFn>(ModuleOrdinal(module_, 1));
    ASSERT_NE(norm_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, so a load that returned null must not be unloaded.
    if (module_) ModuleUnload(module_);
  }
  HMODULE module_ = nullptr;
  NormFn norm_ = nullptr;
};

TEST_F(PluginTest, RespellsByOrdinalOne) {
  struct Case {
    const char *word, *expected;
  };
  const Case cases[] = {
      {" KATTEN ", "KAT:+E0N"},
      {"KONGEHUSET", "KONG-E0#HUS+E0D"},
      {"SKOLEL[RER", "SKOL-E0#L[R*E0R"},
      {"K[RLIGHED", "K[R:*LI5G#HED+"},
      {"ABC4", "ABC~"},  // no analysis: upper-cased work form
      {"A-B",
       "A\x7F"
       "B"},          // '-' is 127 in the work form
      {"\x84", "["},  // code page 850 ae, unanalysed
  };
  for (const Case &c : cases) EXPECT_STREQ(norm_(nullptr, c.word, 0), c.expected) << c.word;
  // The exported name and ordinal 1 must lead to the same address, not just to functions that
  // answer alike.
  EXPECT_EQ(reinterpret_cast<void *>(ModuleSymbol(module_, "norm")), reinterpret_cast<void *>(norm_));
}

TEST_F(PluginTest, EmptyWorkFormGivesTheWordItself) {
  // EXPECT_EQ on two char pointers compares addresses, so the answer must be the very pointer
  // passed in; a copy with equal text would fail.
  for (const char *word : {"", "   ", " 0123 6 ", "\t!?.,", "\xA0\xFF"}) EXPECT_EQ(norm_(nullptr, word, 0), word);
}

// The dynamic symbols a shared object defines, and the libraries it needs.
struct ElfInfo {
  std::set<std::string> exported;
  std::vector<std::string> needed;
};

// Walks the section headers of a 64-bit ELF file in the host's byte order; the caller must pass
// such a file, since only its minimum size is checked.
ElfInfo read_elf(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ElfInfo info;
  // A file that can't be opened reads as zero bytes and ends here with both lists empty, which the
  // test below reports as a failure.
  if (bytes.size() < sizeof(Elf64_Ehdr)) return info;
  const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(bytes.data());
  const auto *sh = reinterpret_cast<const Elf64_Shdr *>(bytes.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sh[i].sh_type == SHT_DYNSYM) {
      // For a symbol table, sh_link is the index of the section that holds its strings; st_name is
      // an offset into that.
      const char *strtab = bytes.data() + sh[sh[i].sh_link].sh_offset;
      const auto *syms = reinterpret_cast<const Elf64_Sym *>(bytes.data() + sh[i].sh_offset);
      // Undefined symbols are imports and local ones can't be bound from outside, so neither
      // counts as exported.
      for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Sym); ++k)
        if (syms[k].st_shndx != SHN_UNDEF && ELF64_ST_BIND(syms[k].st_info) != STB_LOCAL)
          info.exported.insert(strtab + syms[k].st_name);
    } else if (sh[i].sh_type == SHT_DYNAMIC) {
      const char *strtab = bytes.data() + sh[sh[i].sh_link].sh_offset;
      const auto *dyn = reinterpret_cast<const Elf64_Dyn *>(bytes.data() + sh[i].sh_offset);
      // Each DT_NEEDED entry holds the string table offset of one library's name.
      for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Dyn); ++k)
        if (dyn[k].d_tag == DT_NEEDED) info.needed.push_back(strtab + dyn[k].d_un.d_val);
    }
  }
  return info;
}

TEST(PluginFile, ExportsExactlyNormAndItsOrdinalAndNeedsNoProjectLibrary) {
  const ElfInfo info = read_elf(PRL_NORDLEX_PATH);
  EXPECT_EQ(info.exported, (std::set<std::string>{"norm", "ordinal_1"}));
  // With an empty list the loop below would check nothing and pass.
  ASSERT_FALSE(info.needed.empty());
  for (const std::string &lib : info.needed) {
    // Matching by prefix leaves the version suffix open: "libstdc++.so.6" passes. The sanitizer
    // runtimes are allowed so that instrumented builds pass too.
    const bool system = lib.rfind("libc.", 0) == 0 || lib.rfind("libm.", 0) == 0 || lib.rfind("libstdc++", 0) == 0 ||
                        lib.rfind("libgcc_s", 0) == 0 || lib.rfind("ld-linux", 0) == 0 ||
                        lib.rfind("libasan", 0) == 0 || lib.rfind("libubsan", 0) == 0;
    EXPECT_TRUE(system) << "needs " << lib;
  }
}

}  // namespace
