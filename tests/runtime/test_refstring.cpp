#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "refstring.h"

namespace {

// Copies share until one of them is written; every kind of write detaches
// the writer and leaves the other string as it was.
TEST(RefString, CopyOnWriteDetachesTheWriter) {
  struct Case {
    const char* name;
    void (*write)(CRefString&);
    const char* expected;
  };
  const Case cases[] = {
      {"append", [](CRefString& s) { s += "!"; }, "Hello!"},
      {"append char", [](CRefString& s) { s += '?'; }, "Hello?"},
      {"lower", [](CRefString& s) { s.ToLower(); }, "hello"},
      {"trim end", [](CRefString& s) { s.TrimEnd(); }, "Hello"},
      {"trim start", [](CRefString& s) { s.TrimStart(); }, "Hello"},
      {"buffer",
       [](CRefString& s) {
         std::strcpy(s.WriteBuffer(5), "Jelly");
         s.CommitBuffer(-1);
       },
       "Jelly"},
      {"buffer no growth",
       [](CRefString& s) {
         s.WriteBuffer(0)[0] = 'Y';
         s.CommitBuffer(-1);
       },
       "Yello"},
      {"assign text", [](CRefString& s) { s = "Bye"; }, "Bye"},
      {"printf", [](CRefString& s) { s.Printf("%d", 42); }, "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRefString first("Hello");
    CRefString second(first);
    EXPECT_EQ(first.Text(), second.Text());
    EXPECT_EQ(first.RefCount(), 2);
    c.write(second);
    EXPECT_STREQ(first.Text(), "Hello");
    EXPECT_EQ(first.Length(), 5);
    EXPECT_EQ(first.RefCount(), 1);
    EXPECT_STREQ(second.Text(), c.expected);
    EXPECT_EQ(second.Length(), static_cast<int32_t>(std::strlen(c.expected)));
    EXPECT_EQ(second.RefCount(), 1);
  }
}

TEST(RefString, SharingAndReleaseCounts) {
  CRefString a("abc");
  {
    CRefString b = a;
    CRefString c;
    c = b;
    EXPECT_EQ(a.RefCount(), 3);
    c = c;  // self-assignment changes nothing
    EXPECT_EQ(a.RefCount(), 3);
  }
  EXPECT_EQ(a.RefCount(), 1);
  CRefString moved(std::move(a));
  EXPECT_TRUE(a.IsSharedEmpty());
  EXPECT_STREQ(moved.Text(), "abc");
}

TEST(RefString, EmptyStringsNeverTouchTheSharedEmptyCount) {
  CRefString empty;
  CRefString copy(empty);
  CRefString assigned("x");
  assigned = empty;  // private target keeps its block
  CRefString fromNull(static_cast<const char*>(nullptr));
  CRefString fromCount("abc", 0);
  EXPECT_EQ(empty.RefCount(), -1);
  EXPECT_TRUE(copy.IsSharedEmpty());
  EXPECT_TRUE(fromNull.IsSharedEmpty());
  EXPECT_TRUE(fromCount.IsSharedEmpty());
  EXPECT_EQ(assigned.Length(), 0);
  EXPECT_EQ(assigned.Capacity(), 1);
  copy += "";
  copy += static_cast<const char*>(nullptr);
  copy.TrimEnd();
  copy.TrimStart();
  copy.ToLower();
  copy.CommitBuffer(-1);
  copy.Clear();
  EXPECT_TRUE(copy.IsSharedEmpty());
  EXPECT_EQ(CRefString().RefCount(), -1);
  EXPECT_STREQ(CRefString::EmptyRep(), "");
}

TEST(RefString, AssigningEmptyTextKeepsAPrivateBlockButDropsASharedOne) {
  CRefString owned("abcdef");
  owned = "";
  EXPECT_FALSE(owned.IsSharedEmpty());
  EXPECT_EQ(owned.Length(), 0);
  EXPECT_EQ(owned.Capacity(), 6);

  CRefString shared("abcdef");
  CRefString other(shared);
  shared = "";
  EXPECT_TRUE(shared.IsSharedEmpty());
  EXPECT_STREQ(other.Text(), "abcdef");

  CRefString cleared("abc");
  cleared.Clear();
  EXPECT_TRUE(cleared.IsSharedEmpty());
}

TEST(RefString, AppendingNothingChangesNothing) {
  CRefString a("ab");
  CRefString b(a);
  b += "";
  b.AppendChars(0, "zz");
  EXPECT_EQ(a.RefCount(), 2);
  CRefString e1, e2(e1);
  e2 += "";
  EXPECT_TRUE(e2.IsSharedEmpty());
}

TEST(RefString, AppendingGrowsExactlyAndAppendsToItself) {
  CRefString s("ab");
  s += s;
  EXPECT_STREQ(s.Text(), "abab");
  EXPECT_EQ(s.Capacity(), 4);  // no slack
  s.WriteBuffer(10);
  s.CommitBuffer(-1);
  s += s;  // fits in place now
  EXPECT_STREQ(s.Text(), "abababab");
  EXPECT_EQ(s.Capacity(), 10);
  s += 'x';
  s += '\0';
  EXPECT_EQ(s.Length(), 10);
  EXPECT_EQ(std::string(s.Text(), 10), std::string("ababababx\0", 10));
}

TEST(RefString, Joining) {
  CRefString a("foo"), b("bar");
  EXPECT_STREQ((a + b).Text(), "foobar");
  EXPECT_STREQ((a + "!").Text(), "foo!");
  EXPECT_STREQ(("<" + b).Text(), "<bar");
  EXPECT_STREQ((a + static_cast<const char*>(nullptr)).Text(), "foo");
  EXPECT_TRUE((CRefString() + "").IsSharedEmpty());
}

TEST(RefString, AssigningTheZeroCharacterGivesLengthOne) {
  CRefString s("abc");
  s = '\0';
  EXPECT_EQ(s.Length(), 1);
  CRefString e;
  e = 'q';
  EXPECT_STREQ(e.Text(), "q");
}

TEST(RefString, AssigningPartOfItself) {
  CRefString s("hello world");
  s = s.Text() + 6;
  EXPECT_STREQ(s.Text(), "world");
}

TEST(RefString, Extracting) {
  const CRefString six("abcdef");
  const CRefString three("abc");
  struct Case {
    CRefString got;
    const char* expected;
  };
  const Case cases[] = {
      {six.Substr(2, 100), "cdef"}, {six.Substr(9, 1), ""}, {six.Substr(-3, 2), "ab"}, {six.Substr(6, 1), ""},
      {six.Substr(1, -4), ""},      {six.From(4), "ef"},    {six.From(-1), "abcdef"},  {three.Head(10), "abc"},
      {three.Head(-2), ""},         {three.Head(2), "ab"},  {three.Tail(-1), ""},      {three.Tail(2), "bc"},
      {three.Tail(99), "abc"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(cases[i].got.Text(), cases[i].expected);
    EXPECT_EQ(cases[i].got.Length(), static_cast<int32_t>(std::strlen(cases[i].expected)));
  }
  EXPECT_STREQ(six.Text(), "abcdef");
}

TEST(RefString, Trimming) {
  CRefString s("  a b ");
  int32_t capacity = s.Capacity();
  s.TrimStart();
  EXPECT_STREQ(s.Text(), "a b ");
  EXPECT_EQ(s.Capacity(), capacity);
  s.TrimEnd();
  EXPECT_STREQ(s.Text(), "a b");
  EXPECT_EQ(s.Length(), 3);
  CRefString ws(" \t\n\v\f\r");
  ws.TrimEnd();
  EXPECT_EQ(ws.Length(), 0);
}

TEST(RefString, ToLowerUsesTheCodePage) {
  CRefString s("ABC xyz 09 \xC0\xC9\x8A\xDF");
  s.ToLower();
  EXPECT_STREQ(s.Text(), "abc xyz 09 \xE0\xE9\x9A\xDF");
}

TEST(RefString, Searching) {
  CRefString s("path/to\\file.ext");
  EXPECT_EQ(s.FindLast('.'), 12);
  EXPECT_EQ(s.FindLast('#'), -1);
  EXPECT_EQ(s.FindAny("\\/"), 4);
  EXPECT_EQ(s.FindAny("#"), -1);
  EXPECT_EQ(s.FindAny(""), -1);
  EXPECT_EQ(s.Find("file"), 8);
  EXPECT_EQ(s.Find("missing"), -1);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(CRefString().Find("a"), -1);
}

TEST(RefString, PrintfFormats) {
  struct Case {
    CRefString got;
    const char* expected;
  };
  CRefString a, b, c, d;
  a.Printf("%01d", 5);
  b.Printf("%01d", 0);
  c.Printf("[%8.8x][%5.5ld.%3.3ld] ", 0x4d2u, 123L, 456L);
  d.Printf("%s=%c%%", "key", 'v');
  const Case cases[] = {{a, "5"}, {b, "0"}, {c, "[000004d2][00123.456] "}, {d, "key=v%"}};
  for (const Case& k : cases) {
    EXPECT_STREQ(k.got.Text(), k.expected);
    EXPECT_EQ(k.got.Length(), static_cast<int32_t>(std::strlen(k.expected)));
  }
}

// The formatted text is held whole even where a guess from the format would
// fall short: long floating-point output and long string arguments.
TEST(RefString, PrintfHoldsLongResultsWhole) {
  CRefString s;
  int32_t n = s.Printf("%f", 1e300);
  EXPECT_GT(n, 300);
  EXPECT_EQ(s.Length(), n);
  EXPECT_EQ(static_cast<int32_t>(std::strlen(s.Text())), n);
  std::string big(5000, 'z');
  n = s.Printf("<%s>", big.c_str());
  EXPECT_EQ(n, 5002);
  EXPECT_EQ(std::string(s.Text()), "<" + big + ">");
  // Formatting a string with its own text as an argument.
  CRefString self("abc");
  self.Printf("%s-%s", self.Text(), self.Text());
  EXPECT_STREQ(self.Text(), "abc-abc");
  // A result that fits keeps the string's own block.
  CRefString room;
  room.WriteBuffer(64);
  room.CommitBuffer(0);
  room.Printf("%d", 7);
  EXPECT_EQ(room.Capacity(), 64);
}

TEST(RefString, CommitBufferNeverGoesPastTheCapacity) {
  CRefString s;
  char* p = s.WriteBuffer(4);
  std::memcpy(p, "abcd", 4);  // no terminator written
  EXPECT_EQ(s.CommitBuffer(-1), 4);
  EXPECT_EQ(s.CommitBuffer(1000), 4);
  EXPECT_STREQ(s.Text(), "abcd");
  EXPECT_EQ(s.CommitBuffer(2), 2);
  EXPECT_STREQ(s.Text(), "ab");
  // WriteBuffer keeps the text and grows to the larger of n and the length.
  CRefString t("hello");
  CRefString u(t);
  char* q = u.WriteBuffer(2);
  EXPECT_STREQ(q, "hello");
  EXPECT_EQ(u.Capacity(), 5);
  EXPECT_EQ(u.Length(), 5);
  EXPECT_STREQ(t.Text(), "hello");
}

TEST(RefString, ArraysOfStrings) {
  alignas(CRefString) unsigned char raw[3 * sizeof(CRefString)];
  auto* slots = reinterpret_cast<CRefString*>(raw);
  CRefString::ConstructArray(slots, 3);
  slots[1] = "x";
  EXPECT_TRUE(slots[0].IsSharedEmpty());
  CRefString::ClearArray(slots, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(slots[i].IsSharedEmpty());
    slots[i].~CRefString();
  }
}

TEST(RefString, CopiesOnManyThreadsCountAtomically) {
  CRefString shared("shared text");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 2000; ++i) {
        CRefString copy(shared);
        CRefString other;
        other = copy;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.RefCount(), 1);
}

TEST(HashText, Values) {
  struct Case {
    const char* text;
    uint32_t hash;
  };
  // Bytes from 0x80 count as negative; the sum wraps in 32 bits.
  const Case cases[] = {
      {"", 0u},
      {"abc", 108966u},
      {"\xE9", 4294967273u},
      {"a\xE9", 97u * 33u - 23u},
      {"\xFF\xFF", 4294967295u * 33u - 1u},
  };
  for (const Case& c : cases) EXPECT_EQ(HashText(c.text), c.hash) << c.text;
  EXPECT_EQ(HashText(nullptr), 0u);
}

}  // namespace
