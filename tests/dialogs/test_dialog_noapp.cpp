// The library in a process without a QApplication: every dialog fails
// cleanly.
#include <gtest/gtest.h>

#include "dialoghost.h"
#include "module/module.h"

TEST(DialogLibraryWithoutGui, Fails) {
  std::string error;
  HMODULE library = ModuleLoad(nullptr, PRL_DIALOG_LIBRARY, &error);
  ASSERT_NE(library, nullptr) << error;
  auto show = reinterpret_cast<PrlShowDialogFn>(ModuleSymbol(library, kPrlShowDialogEntry));
  ASSERT_NE(show, nullptr);
  int parent = 0;
  for (int kind : {kPrlDialogAbout, kPrlDialogGeneral, kPrlDialogLexicon})
    EXPECT_EQ(show(kind, nullptr, &parent, nullptr), E_FAIL);
  // Kept loaded, as the engine keeps it: Qt does not expect to be unloaded.
  (void)library;
}
