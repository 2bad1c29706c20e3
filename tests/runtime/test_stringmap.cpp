#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stringmap.h"

namespace {

std::vector<std::string> Keys(const StringMap& map) {
  std::vector<std::string> keys;
  for (StringMap::Node* n = map.First(); n; n = map.Next(n)) keys.emplace_back(n->key.Text());
  return keys;
}

TEST(StringMap, InsertReplaceAndLookUp) {
  StringMap map;
  EXPECT_EQ(map.Lookup("a"), nullptr);
  EXPECT_EQ(map.First(), nullptr);
  map.Insert("a:", "aa");
  map.Insert("A", "upper");
  map.Insert("a:", "b");
  EXPECT_EQ(map.Count(), 2);
  ASSERT_NE(map.Lookup("a:"), nullptr);
  EXPECT_STREQ(map.Lookup("a:")->value.Text(), "b");
  EXPECT_EQ(map.Lookup("a"), nullptr);  // case-sensitive, exact
  EXPECT_EQ(map.Lookup("a: "), nullptr);
  EXPECT_STREQ(map.Lookup("A")->value.Text(), "upper");
  EXPECT_EQ(map.Lookup(nullptr), nullptr);
}

// Ten nodes per block: the eleventh new key takes a second block, and nodes
// given back by a removal are taken again before any new block.
TEST(StringMap, NodeBlocksAreAllocatedTenAtATimeAndReused) {
  StringMap map;
  for (int i = 0; i < 10; ++i) map.Insert(CRefString(std::to_string(i).c_str()), "v");
  EXPECT_EQ(map.BlockCount(), 1);
  map.Insert("10", "v");
  EXPECT_EQ(map.BlockCount(), 2);
  EXPECT_EQ(map.Count(), 11);
  for (int i = 11; i < 20; ++i) map.Insert(CRefString(std::to_string(i).c_str()), "v");
  EXPECT_EQ(map.BlockCount(), 2);
  EXPECT_TRUE(map.Remove("3"));
  EXPECT_TRUE(map.Remove("17"));
  EXPECT_FALSE(map.Remove("3"));
  EXPECT_EQ(map.Count(), 18);
  map.Insert("new1", "v");
  map.Insert("new2", "v");
  EXPECT_EQ(map.BlockCount(), 2);
  map.Insert("new3", "v");
  EXPECT_EQ(map.BlockCount(), 3);
  map.RemoveAll();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.BlockCount(), 0);
  EXPECT_EQ(map.First(), nullptr);
  map.Insert("again", "v");
  EXPECT_EQ(map.BlockCount(), 1);
  EXPECT_STREQ(map.Lookup("again")->value.Text(), "v");
}

TEST(StringMap, IterationRunsBucketsUpwardNewestFirst) {
  // "a" and "r" share bucket 97 % 17 = 12 and 114 % 17 = 12; "b" is in 13, "c" in 14.
  StringMap map;
  map.Insert("c", "3");
  map.Insert("a", "1");
  map.Insert("b", "2");
  map.Insert("r", "4");
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"r", "a", "b", "c"}));
  for (StringMap::Node* n = map.First(); n; n = map.Next(n)) EXPECT_EQ(n->bucket, HashText(n->key) % 17);
}

TEST(StringMap, ValuesAreSharedStrings) {
  StringMap map;
  CRefString value("text");
  map.Insert("k", value);
  EXPECT_EQ(value.RefCount(), 2);
  map.RemoveAll();
  EXPECT_EQ(value.RefCount(), 1);
}

}  // namespace
