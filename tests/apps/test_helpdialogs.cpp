// The demo's help dialogs without widgets: which rows each tab, name and
// method choice shows, and what an out-of-range choice leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/helpdialogs.h"
#include "demo/helpstrings.h"

namespace {

// One recorder implements both view interfaces, so the same object can serve every helper in these
// tests. The helpers go on writing to the view after construction, so each test declares its view
// first and the view outlives the helper.
struct RecordingView : IOleInterfacesView, IApplicationsView {
  std::vector<std::string> tabs;
  // Starts at -1 so that a selected tab 0 can be told from no SelectTab call at all.
  int selectedTab = -1;
  std::string name, description, example;
  int picture = 0;
  std::vector<std::string> combo;
  std::vector<int> data;
  int selection = -1;

  void AddTab(const std::string& text) override { tabs.push_back(text); }
  void SelectTab(int tab) override { selectedTab = tab; }
  void SetDescription(const std::string& text) override { description = text; }
  void SetExample(const std::string& text) override { example = text; }
  void SetName(const std::string& text) override { name = text; }
  void SetPicture(int id) override { picture = id; }
  // Drops the selection along with the entries, so ComboSelection answers -1 until the next
  // ComboSelect. The last check on method changes depends on this: after a refused interface there
  // is no entry left to show.
  void ComboReset() override {
    combo.clear();
    data.clear();
    selection = -1;
  }
  // Text and number are pushed together, so one index addresses both lists. The number is the
  // method row, which the tests also pass to ShowMethod.
  void ComboAdd(const std::string& text, int d) override {
    combo.push_back(text);
    data.push_back(d);
  }
  int ComboCount() const override { return int(combo.size()); }
  void ComboSelect(int index) override { selection = index; }
  int ComboSelection() const override { return selection; }
  // With a selection of -1 the cast gives a huge index and at() throws, which fails the test. A
  // helper therefore has to look for a missing selection before it asks for the data.
  int ComboData(int index) const override { return data.at(size_t(index)); }
};

// Each case gets a new view and helper, so the tabs may be listed in any order and nothing carries
// over from the previous tab.
TEST(HelpDialogs, EachInterfaceTabListsItsMethodsAndShowsTheFirst) {
  struct Case {
    int tab;
    std::vector<std::string> entries;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {6, {"ITTSFind::Find()", "ITTSFind::Select()"}, {32, 33}},
      {5, {"ITTSEnum::Select()"}, {31}},
      {1,
       {"ITTSAttributes::PitchGet()", "ITTSAttributes::PitchSet()", "ITTSAttributes::RealTimeGet()",
        "ITTSAttributes::RealTimeSet()", "ITTSAttributes::SpeedGet()", "ITTSAttributes::SpeedSet()",
        "ITTSAttributes::VolumeGet()", "ITTSAttributes::VolumeSet()"},
       {11, 12, 13, 14, 15, 16, 17, 18}},
      {4,
       {"ITTSBufNotifySink::BookMark()", "ITTSBufNotifySink::TextDataDone()", "ITTSBufNotifySink::TextDataStarted()",
        "ITTSBufNotifySink::WordPosition()"},
       {27, 28, 29, 30}},
  };
  for (const Case& c : cases) {
    RecordingView view;
    COleInterfacesHelp help(view);
    // An ASSERT leaves the whole test, so after a refused tab the later cases are not tried.
    ASSERT_TRUE(help.ShowInterface(c.tab));
    EXPECT_EQ(view.combo, c.entries) << c.tab;
    EXPECT_EQ(view.data, c.rows) << c.tab;
    EXPECT_EQ(view.selection, 0);
    // The expected texts come from a second helper that shows the tab's first row directly. For
    // tab 6 that is row 32, so opening the tab must give the same description and example as
    // ShowMethod(32).
    RecordingView first;
    COleInterfacesHelp(first).ShowMethod(c.rows[0]);
    EXPECT_EQ(view.description, first.description) << c.tab;
    EXPECT_EQ(view.example, first.example) << c.tab;
  }
}

TEST(HelpDialogs, InitShowsSevenTabsAndTheFirstMethod) {
  RecordingView view;
  COleInterfacesHelp help(view);
  help.OnInitDialog();
  EXPECT_EQ(view.tabs, (std::vector<std::string>{"ITTSCentral", "ITTSAttributes", "ITTSDialogs", "ITTSNotifySink",
                                                 "ITTSBufNotifySink", "ITTSEnum", "ITTSFind"}));
  EXPECT_EQ(view.selectedTab, 0);
  // The size is asserted before front() and back(), which are undefined on an empty vector.
  ASSERT_EQ(view.combo.size(), 11u);
  EXPECT_EQ(view.combo.front(), "ITTSCentral::AudioPause()");
  EXPECT_EQ(view.combo.back(), "ITTSCentral::UnRegister()");
  // The expected texts are looked up by id, so these two lines pin which strings the first method
  // uses and not their wording.
  EXPECT_EQ(view.description, HelpText(61468));
  EXPECT_EQ(view.example, HelpText(61516));
}

TEST(HelpDialogs, MethodRowsShowTheirStringsAndBadChoicesShowNothing) {
  RecordingView view;
  COleInterfacesHelp help(view);
  ASSERT_TRUE(help.ShowMethod(12));
  // Rows 12 and 13 take their examples from ids 112 and 113, while the first method's example is
  // 61516. The ids do not form one sequence, so an example id cannot be worked out by adding the
  // row to a base.
  EXPECT_EQ(view.example, HelpText(112));
  ASSERT_TRUE(help.ShowMethod(13));
  EXPECT_EQ(view.example, HelpText(113));
  // HelpText answers "" for an unknown id, so the comparison above would also hold if 113 were
  // absent from the table. This line rules that out.
  EXPECT_NE(view.example, "");
  // Every row has a description and an example in the string table.
  for (int row = 0; row < kMethodRows; ++row) {
    ASSERT_TRUE(help.ShowMethod(row));
    EXPECT_NE(view.description, "") << row;
    EXPECT_NE(view.example, "") << row;
  }
  // The two values just outside the valid range 0 to kMethodRows - 1. The loop above left the last
  // row's texts in the view, so finding "" after -1 shows that a refused row clears them.
  for (int bad : {-1, kMethodRows}) {
    EXPECT_FALSE(help.ShowMethod(bad));
    EXPECT_EQ(view.description, "");
    EXPECT_EQ(view.example, "");
  }
  // Fills the combo first. Otherwise the empty combo after the refused tab could just be its
  // initial state.
  help.ShowInterface(0);
  EXPECT_FALSE(help.ShowInterface(kInterfaceTabs));
  EXPECT_TRUE(view.combo.empty());
  EXPECT_EQ(view.description, "");
  // With no entry selected, a method change shows nothing.
  help.OnMethodChange();
  EXPECT_EQ(view.example, "");
}

// The entry order and the picture ids run differently: entries 0, 1 and 2 show pictures 140, 142
// and 141. A picture therefore cannot be derived from its entry number.
TEST(HelpDialogs, ApplicationsSelectByName) {
  struct Case {
    uint32_t nameId;
    bool found;
    int entry;
    const char* name;
    int picture;
  };
  const Case cases[] = {
      {kAppToolbarName, true, 2, "Text-to-Speech Toolbar Applet", 141},
      {kAppClipboardName, true, 1, "Text-to-Speech Clipboard Applet", 142},
      {kAppEngineName, true, 0, "Text-to-Speech Engine", 140},
      {61312, false, 0, "Text-to-Speech Engine", 140},  // a description, not a name
      {0, false, 0, "Text-to-Speech Engine", 140},
  };
  for (const Case& c : cases) {
    RecordingView view;
    CApplicationsHelp help(view);
    // SelectByName only picks the entry, and OnInitDialog then puts it into the view. When the id
    // matches no name, a new helper stays on entry 0, so the dialog still opens with the engine's
    // texts.
    EXPECT_EQ(help.SelectByName(c.nameId), c.found) << c.nameId;
    EXPECT_EQ(help.entry(), c.entry);
    help.OnInitDialog();
    EXPECT_EQ(view.name, c.name);
    EXPECT_EQ(view.picture, c.picture);
    EXPECT_NE(view.description, "");
  }
  // An unknown name after a good one keeps the good one.
  RecordingView view;
  CApplicationsHelp help(view);
  help.SelectByName(kAppClipboardName);
  EXPECT_FALSE(help.SelectByName(99));
  EXPECT_EQ(help.entry(), 1);
  EXPECT_FALSE(help.ShowEntry(3));
  EXPECT_FALSE(help.ShowEntry(-1));
  // The name is still empty because the successful SelectByName wrote nothing to the view, and the
  // two refused ShowEntry calls did not either.
  EXPECT_EQ(view.name, "");
}

TEST(HelpDialogs, ControlTagTabs) {
  struct Case {
    int tab;
    const char* name;
    const char* syntax;
    const char* example;
  };
  const Case cases[] = {
      {0, "Voice", "\\Vce=charact=value\\", "\\Vce=Language=Swedish\\\n\\Vce=Gender=Female\\"},
      {1, "Bookmark", "\\Mrk=number\\", "\\Mrk=75000\\"},
      {2, "Pitch", "\\Pit=number\\", "\\Pit=90\\"},
      {3, "Reset", "\\Rst\\", "\\Rst\\"},
      {4, "Speed", "\\Spd=number\\", "\\Spd=120\\"},
      {5, "Volume", "\\Vol=number\\", "\\Vol=32768\\"},
  };
  RecordingView view;
  CControlTagsHelp help(view);
  help.OnInitDialog();
  EXPECT_EQ(view.selectedTab, 0);
  // Guards the indexing of view.tabs in the loop, where c.tab goes up to 5.
  ASSERT_EQ(view.tabs.size(), 6u);
  for (const Case& c : cases) {
    EXPECT_EQ(view.tabs[size_t(c.tab)], c.name);
    ASSERT_TRUE(help.ShowTag(c.tab));
    // The description holds the syntax on its first line. Without a line break find returns npos,
    // substr returns the whole text, and the size check below then fails.
    const std::string firstLine = view.description.substr(0, view.description.find('\n'));
    EXPECT_EQ(firstLine, c.syntax);
    // Requires the line break and at least ten more characters. For the Reset tab, whose syntax
    // has 5 characters, the description must have 16 or more.
    EXPECT_GT(view.description.size(), firstLine.size() + 10) << "a sentence follows the syntax";
    EXPECT_EQ(view.example, c.example);
  }
  // Tab 6 is one past the last. The loop ended on the Volume tab, so the empty texts show that a
  // refused tab clears what was there.
  EXPECT_FALSE(help.ShowTag(6));
  EXPECT_EQ(view.description, "");
  EXPECT_EQ(view.example, "");
}

// HelpString reports an unknown id as null, while HelpText turns it into an empty string that can
// be compared or displayed directly. Id 61505 lies between ids used above, 61468 and 61516, so a
// gap inside the range is tried as well.
TEST(HelpDialogs, UnknownStringIds) {
  EXPECT_EQ(HelpString(1), nullptr);
  EXPECT_EQ(HelpString(61505), nullptr);
  EXPECT_EQ(HelpText(70000), "");
}

}  // namespace
