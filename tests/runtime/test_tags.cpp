// The control-tag parser: tag texts, names and values, malformed tags, and
// nothing read beyond the text it is given.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ctrltag.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

struct TagCase {
  const char* text;
  int32_t consumed;  // -1: the whole text
  int32_t id;
  Params params;
};

Params ParamsOf(const CControlTag& tag) {
  Params params;
  for (int32_t i = 0; i < tag.GetParamCount(); ++i)
    params.emplace_back(tag.GetParam(i)->GetName().Text(), tag.GetParam(i)->GetValue().Text());
  return params;
}

// The text in a heap block of exactly its length, without a terminator, so
// that the sanitizer catches any read beyond it.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() ? text.size() : 1);
  std::memcpy(copy.get(), text.data(), text.size());
  return copy;
}

const TagCase kCases[] = {
    // Escaped backslash, whatever follows.
    {"\\\\pau=5\\", 2, kTagEscapedBackslash, {}},
    // Names are matched without regard to case; numbers are digit runs.
    {"\\Pau=250\\ ", 9, kTagPau, {{"", "250"}}},
    {"\\MRK=5\\x", 7, kTagMrk, {{"", "5"}}},
    {"\\pau=\\ ", 6, kTagPau, {{"", ""}}},
    {"\\pau=12a\\ ", 9, kTagPau, {}},
    {"\\pau=100 and more text", -1, kTagPau, {}},
    {"\\pit=-5\\ ", 8, kTagPit, {}},
    {"\\spd=100,200\\ ", 13, kTagSpd, {{"", "100"}}},
    {"\\pau\\ ", 5, kTagPau, {}},  // a value is required
    // Tags without values.
    {"\\emp\\ ", 5, kTagEmp, {}},
    {"\\emp=1\\ ", 7, kTagEmp, {}},
    {"\\rst\\", 5, kTagRst, {}},
    // Unknown names end at the next backslash.
    {"\\abc=1\\ ", 7, kTagUnknown, {}},
    {"\\abc", 4, kTagUnknown, {}},
    // Single binary digit.
    {"\\pro=1\\ ", 7, kTagPro, {{"", "1"}}},
    {"\\pro=10\\ ", 8, kTagPro, {{"", "1"}}},
    {"\\pro=\\", 6, kTagPro, {{"", ""}}},
    {"\\pro=2\\", 7, kTagPro, {}},
    // Named values, quoted, in a list.
    {"\\vce=Gender=\"Female\",Age=\"Adult\"\\ ", 33, kTagVce, {{"Gender", "Female"}, {"Age", "Adult"}}},
    {"\\vce=Gender\\", 12, kTagVce, {}},         // no bare names here
    {"\\vce=Gender=Female\\", 19, kTagVce, {}},  // values are quoted
    {"\\vce=Age=\"Adult\",\\", 18, kTagVce, {{"Age", "Adult"}}},
    {"\\prn=word\\ ", 10, kTagPrn, {{"word", ""}}},  // a bare name
    {"\\prn=word=\"w3rd\"\\", 17, kTagPrn, {{"word", "w3rd"}}},
    {"\\prn=a,b\\", 9, kTagPrn, {}},                   // a comma cannot follow a name
    {"\\prn=a=\"x\",b\\", 13, kTagPrn, {{"a", "x"}}},  // no list
    // Quoted texts.
    {"\\chr=\"a\",\"b\"\\ ", 13, kTagChr, {{"", "a"}, {"", "b"}}},
    {"\\com=\"a,b=c\"\\", 13, kTagCom, {{"", "a,b=c"}}},
    {"\\com=\"a\\b\"\\", 8, kTagCom, {}},  // a backslash inside the quotes
    {"\\com=\"a\"b\\", 10, kTagCom, {{"", "a"}}},
    {"\\com=\"abc", -1, kTagCom, {{"", "abc"}}},  // the text ends inside the quotes
    {"\\com=abc\\", 9, kTagCom, {}},
    // The rest of the tag, character for character.
    {"\\eng=\"x\",y=z\\ ", 13, kTagEng, {{"", "\"x\",y=z"}}},
    {"\\eng=\\", 6, kTagEng, {{"", ""}}},
    {"\\eng=abc", -1, kTagEng, {{"", "abc"}}},
    // Malformed names.
    {"\\=5\\", 4, kTagEscapedBackslash, {}},
    {"\\p\"u=1\\", 7, kTagEscapedBackslash, {}},
    {"\\p,u\\z", 5, kTagEscapedBackslash, {}},
    // No tag starts here.
    {"\\", 0, kTagEscapedBackslash, {}},
    {"x\\pau=1\\", 0, kTagEscapedBackslash, {}},
    {"", 0, kTagEscapedBackslash, {}},
};

TEST(ControlTag, TableOfTagTexts) {
  CControlTag tag;
  for (const TagCase& c : kCases) {
    const std::string text = c.text;
    const int32_t expected = c.consumed < 0 ? static_cast<int32_t>(text.size()) : c.consumed;
    SCOPED_TRACE(text);
    EXPECT_EQ(tag.Parse(c.text, 0), expected);
    EXPECT_EQ(tag.GetTagId(), c.id);
    EXPECT_EQ(ParamsOf(tag), c.params);

    // The same from a block that ends exactly where the text does.
    auto exact = ExactCopy(text);
    EXPECT_EQ(tag.Parse(exact.get(), text.size(), 0), expected);
    EXPECT_EQ(tag.GetTagId(), c.id);
    EXPECT_EQ(ParamsOf(tag), c.params);
  }
}

// Every prefix of a tag is parsed from a block that ends right there: the
// parse stays inside it and never consumes more than it holds.
TEST(ControlTag, NothingIsReadBeyondTheText) {
  const char* texts[] = {"\\pau=250\\",
                         "\\vce=Gender=\"Female\",Age=\"Adult\"\\",
                         "\\prn=word=\"x\"\\",
                         "\\eng=\"a\",b\\",
                         "\\pro=1\\",
                         "\\chr=\"a\",\"b\"\\",
                         "\\emp\\",
                         "\\abc=1\\",
                         "\\\\"};
  CControlTag tag;
  for (const char* text : texts) {
    const std::string full = text;
    for (size_t n = 0; n <= full.size(); ++n) {
      const std::string prefix = full.substr(0, n);
      SCOPED_TRACE(prefix);
      auto exact = ExactCopy(prefix);
      const int32_t consumed = tag.Parse(exact.get(), n, 0);
      EXPECT_LE(consumed, static_cast<int32_t>(n));
      if (n >= 2) {
        EXPECT_GT(consumed, 0);  // a started tag is always skipped
      }
    }
  }
  // A tag at the end of a longer text, the block ending at its backslash.
  const std::string text = "say \\mrk=12\\";
  auto exact = ExactCopy(text);
  EXPECT_EQ(tag.Parse(exact.get(), text.size(), 4), 8);
  EXPECT_EQ(tag.GetParam(0)->GetIntValue(), 12);
  EXPECT_EQ(tag.Parse(exact.get(), text.size(), text.size()), 0);
}

TEST(ControlTag, ParsesFromAnOffsetAndStartsAfreshEachTime) {
  CControlTag tag("\\vce=Gender=\"Male\"\\");
  EXPECT_EQ(tag.GetTagId(), kTagVce);
  EXPECT_EQ(tag.GetParamCount(), 1);
  EXPECT_EQ(tag.Parse("ab\\pau=1\\cd", 2), 7);
  EXPECT_EQ(tag.GetTagId(), kTagPau);
  EXPECT_EQ(ParamsOf(tag), (Params{{"", "1"}}));
  EXPECT_EQ(tag.Parse("ab", 5), 0);
  EXPECT_EQ(tag.Parse(nullptr, 0), 0);
  EXPECT_EQ(tag.GetTagId(), kTagEscapedBackslash);
  EXPECT_EQ(tag.GetParamCount(), 0);
  tag.Parse("\\pau=1\\", 0);
  tag.Clear();
  EXPECT_EQ(tag.GetTagId(), kTagEscapedBackslash);
  EXPECT_EQ(tag.GetParam(0), nullptr);
}

TEST(ControlTag, ParametersByPositionAndByNameWithoutRegardToCase) {
  CControlTag tag("\\vce=Gender=\"Female\",Age=\"Adult\",gender=\"Male\"\\");
  ASSERT_EQ(tag.GetParamCount(), 3);
  EXPECT_EQ(tag.GetParam(-1), nullptr);
  EXPECT_EQ(tag.GetParam(3), nullptr);
  ASSERT_NE(tag.FindParam("GENDER"), nullptr);
  EXPECT_STREQ(tag.FindParam("GENDER")->GetValue().Text(), "Female");  // the first one
  EXPECT_STREQ(tag.FindParam("age")->GetValue().Text(), "Adult");
  EXPECT_EQ(tag.FindParam("Language"), nullptr);
  EXPECT_EQ(tag.FindParam(nullptr), nullptr);

  // Eleven values take a second node block and come back in order.
  std::string text = "\\chr=";
  for (int i = 0; i < 11; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  text += "\\";
  ASSERT_EQ(tag.Parse(text.c_str(), 0), static_cast<int32_t>(text.size()));
  ASSERT_EQ(tag.GetParamCount(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(tag.GetParam(i)->GetIntValue(), i);
}

TEST(ControlTag, TableRowsAndTagInfo) {
  const struct {
    int32_t id;
    const char* name;
    DWORD flags;
  } rows[] = {{2, "chr", 0x20001}, {3, "com", 0x1}, {4, "ctx", 0x1},  {5, "emp", 0},        {6, "eng", 0x8},
              {7, "mrk", 0x2},     {8, "pau", 0x2}, {9, "pit", 0x2},  {10, "prn", 0x11001}, {11, "pro", 0x4},
              {12, "prt", 0x1},    {13, "rst", 0},  {14, "spd", 0x2}, {15, "vce", 0x30001}, {16, "vol", 0x2}};
  ASSERT_EQ(kControlTagCount, 15);
  for (int i = 0; i < kControlTagCount; ++i) {
    EXPECT_EQ(ControlTagTable[i].id, rows[i].id);
    EXPECT_STREQ(ControlTagTable[i].name, rows[i].name);
    EXPECT_EQ(ControlTagTable[i].flags, rows[i].flags);
    CControlTag tag(("\\" + std::string(rows[i].name) + "\\").c_str());
    EXPECT_EQ(tag.GetTagId(), rows[i].id);
    ASSERT_NE(tag.GetTagInfo(), nullptr);
    EXPECT_STREQ(tag.GetTagInfo()->name, rows[i].name);
  }
  EXPECT_EQ(CControlTag("\\\\").GetTagInfo(), nullptr);
  EXPECT_EQ(CControlTag("\\xyz\\").GetTagInfo(), nullptr);
  EXPECT_TRUE(CControlTag::IsTagStart("\\x"));
  EXPECT_FALSE(CControlTag::IsTagStart("x\\"));
  EXPECT_FALSE(CControlTag::IsTagStart(""));
  EXPECT_FALSE(CControlTag::IsTagStart(nullptr));
}

// Numbers too long for 32 bits give the nearest end of the range.
TEST(TagParam, IntegerValues) {
  const struct {
    const char* value;
    int32_t expected;
  } cases[] = {
      {"250", 250},
      {"", 0},
      {"  -17x", -17},
      {"+5", 5},
      {"\t\n 42", 42},
      {"abc", 0},
      {"-", 0},
      {"0007", 7},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TagParam("", c.value).GetIntValue(), c.expected);
  }
  CControlTag tag("\\spd=99999999999999999999\\");
  ASSERT_EQ(tag.GetParamCount(), 1);
  EXPECT_EQ(tag.GetParam(0)->GetIntValue(), INT_MAX);
}

}  // namespace
