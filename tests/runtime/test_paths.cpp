#include <gtest/gtest.h>

#include <string>

#include "paths.h"

namespace {

TEST(Paths, RootOfPathsWithBothSeparators) {
  struct Case {
    const char* path;
    const char* root;
  };
  const Case cases[] = {
      {"C:\\dir\\name.ext", "C:\\"},
      {"C:/dir/name.ext", "C:/"},
      {"\\\\host\\share\\dir\\file", "\\\\host\\share\\"},
      {"//host/share/dir", "//host/share/"},
      {"\\\\host/share\\dir", "\\\\host/share\\"},
      {"//host/share", "//host/share"},
      {"\\\\host", "\\\\host"},
      {"/usr/lib/x.so", "/"},
      {"name", "name"},
      {"dir\\file", "dir\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CRefString root("old");
    PathRootOf(c.path, root);
    EXPECT_STREQ(root.Text(), c.root) << c.path;
  }
  CRefString root("old");
  PathRootOf(nullptr, root);
  EXPECT_TRUE(root.IsEmpty());
}

TEST(Paths, RootLooksAtNoMoreThan259Characters) {
  std::string longName(300, 'a');
  CRefString root;
  PathRootOf(longName.c_str(), root);
  EXPECT_EQ(root.Length(), 259);
}

TEST(Paths, NameAndTitleAfterTheLastSeparatorOrColon) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\dir\\name.ext", "name.ext"},
      {"/home/u/dir/name.ext", "name.ext"},
      {"a/b\\c", "c"},
      {"a\\b/c", "c"},
      {"C:file.txt", "file.txt"},
      {"dir/", ""},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[64] = "garbage";
    EXPECT_EQ(FileNameOf(c.path, out, sizeof out), 0);
    EXPECT_STREQ(out, c.name) << c.path;
    char title[64] = "garbage";
    EXPECT_EQ(FileTitleOf(c.path, title, sizeof title), 0);
    EXPECT_STREQ(title, c.name) << c.path;
  }
  EXPECT_EQ(FileNameOf("\\dir\\name.ext", nullptr, 0), 9);
  EXPECT_EQ(FileTitleOf("\\dir\\name.ext", nullptr, 0), 9);
  char small[5] = "xxxx";
  FileNameOf("\\dir\\name.ext", small, 5);
  EXPECT_STREQ(small, "name");
  char none[2] = {'x', 'y'};
  FileNameOf("\\dir\\name.ext", none, 0);
  EXPECT_EQ(none[0], 'x');
}

}  // namespace
