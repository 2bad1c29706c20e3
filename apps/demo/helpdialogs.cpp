// The help dialogs' tables and the logic that shows their rows.
#include "demo/helpdialogs.h"

#include "demo/helpstrings.h"

namespace {

// Holds string ids for the texts, but a bitmap id for the picture.
struct ApplicationRow {
  uint32_t name;
  int picture;
  uint32_t description;
};

// The row number is the entry that ShowEntry takes. Row 0 must stay the engine, where entry_
// starts.
constexpr ApplicationRow kApplications[kApplicationRows] = {
    {kAppEngineName, 140, 61312},
    {kAppClipboardName, 142, 61314},
    {kAppToolbarName, 141, 61313},
};

// Interface name strings, in tab order.
constexpr uint32_t kInterfaces[kInterfaceTabs] = {61362, 61360, 61363, 61366, 61361, 61364, 61365};

// interfaceName is the key that ties a method to its tab; it is compared with kInterfaces, so rows
// need no tab number.
struct MethodRow {
  uint32_t interfaceName;
  uint32_t method;
  uint32_t description;
  uint32_t example;
};

// The ids follow no fixed offset (two examples are 112 and 113), so each is written out. 61403
// stands under two interfaces with one description but different examples.
constexpr MethodRow kMethods[kMethodRows] = {
    {61362, 61388, 61468, 61516}, {61362, 61389, 61469, 61517}, {61362, 61390, 61470, 61518},
    {61362, 61391, 61471, 61519}, {61362, 61392, 61472, 61520}, {61362, 61393, 61473, 61521},
    {61362, 61394, 61474, 61522}, {61362, 61395, 61475, 61523}, {61362, 61396, 61476, 61524},
    {61362, 61397, 61477, 61525}, {61362, 61398, 61478, 61526}, {61360, 61376, 61456, 61504},
    {61360, 61377, 61457, 112},   {61360, 61378, 61458, 113},   {61360, 61379, 61459, 61507},
    {61360, 61380, 61460, 61508}, {61360, 61381, 61461, 61509}, {61360, 61382, 61462, 61510},
    {61360, 61383, 61463, 61511}, {61363, 61399, 61479, 61527}, {61363, 61400, 61480, 61528},
    {61363, 61401, 61481, 61529}, {61363, 61402, 61482, 61530}, {61366, 61405, 61485, 61534},
    {61366, 61406, 61486, 61535}, {61366, 61407, 61487, 61536}, {61366, 61408, 61488, 61537},
    {61361, 61384, 61464, 61512}, {61361, 61385, 61465, 61513}, {61361, 61386, 61466, 61514},
    {61361, 61387, 61467, 61515}, {61364, 61403, 61483, 61531}, {61365, 61404, 61484, 61532},
    {61365, 61403, 61483, 61533},
};

struct TagRow {
  uint32_t name;
  uint32_t description;
  uint32_t example;
};

// The row number is the tab number, so reordering rows reorders the tabs.
constexpr TagRow kTags[kControlTagTabs] = {
    {61552, 61584, 61616}, {61553, 61585, 61617}, {61554, 61586, 61618},
    {61555, 61587, 61619}, {61556, 61588, 61620}, {61557, 61589, 61621},
};

}  // namespace

// A std::string cannot be made from null, so an unknown id becomes empty text here.
std::string HelpText(uint32_t id) {
  const char* text = HelpString(id);
  return text != nullptr ? text : "";
}

// Changes only entry_ and not the view, so call it before OnInitDialog, which shows that entry.
bool CApplicationsHelp::SelectByName(uint32_t nameId) {
  for (int row = 0; row < kApplicationRows; ++row) {
    if (kApplications[row].name == nameId) {
      entry_ = row;
      return true;
    }
  }
  return false;
}

bool CApplicationsHelp::ShowEntry(int entry) {
  if (entry < 0 || entry >= kApplicationRows) return false;
  const ApplicationRow& row = kApplications[entry];
  view_.SetName(HelpText(row.name));
  view_.SetPicture(row.picture);
  view_.SetDescription(HelpText(row.description));
  return true;
}

// Fills the first page itself rather than counting on SelectTab to report a change. A second call
// through OnTabChange does no harm, as ShowInterface empties the combo box first.
void COleInterfacesHelp::OnInitDialog() {
  for (uint32_t name : kInterfaces) view_.AddTab(HelpText(name));
  view_.SelectTab(0);
  ShowInterface(0);
}

bool COleInterfacesHelp::ShowInterface(int tab) {
  // Clearing comes before the range check, so a bad tab leaves an empty page and not the previous
  // interface's methods.
  view_.ComboReset();
  view_.SetDescription("");
  view_.SetExample("");
  if (tab < 0 || tab >= kInterfaceTabs) return false;
  const std::string prefix = HelpText(kInterfaces[tab]) + "::";
  for (int row = 0; row < kMethodRows; ++row) {
    if (kMethods[row].interfaceName == kInterfaces[tab]) {
      // The table row goes along as item data because combo positions restart at 0 on each tab: on
      // tab 1, item 0 is "ITTSAttributes::PitchGet()" and carries row 11.
      view_.ComboAdd(prefix + HelpText(kMethods[row].method) + "()", row);
    }
  }
  // With no methods there is nothing to select, and the texts stay empty. Otherwise the first
  // method's texts are filled in by a direct call.
  if (view_.ComboCount() > 0) {
    view_.ComboSelect(0);
    OnMethodChange();
  }
  return true;
}

bool COleInterfacesHelp::ShowMethod(int row) {
  view_.SetDescription("");
  view_.SetExample("");
  if (row < 0 || row >= kMethodRows) return false;
  view_.SetDescription(HelpText(kMethods[row].description));
  view_.SetExample(HelpText(kMethods[row].example));
  return true;
}

void COleInterfacesHelp::OnMethodChange() {
  const int index = view_.ComboSelection();
  // Without a selection the index is -1; the texts are then left as they are.
  if (index >= 0) ShowMethod(view_.ComboData(index));
}

void CControlTagsHelp::OnInitDialog() {
  for (const TagRow& row : kTags) view_.AddTab(HelpText(row.name));
  view_.SelectTab(0);
  ShowTag(0);
}

bool CControlTagsHelp::ShowTag(int tab) {
  // As in ShowMethod, the old texts go first, so a tab outside 0..5 shows nothing.
  view_.SetDescription("");
  view_.SetExample("");
  if (tab < 0 || tab >= kControlTagTabs) return false;
  view_.SetDescription(HelpText(kTags[tab].description));
  view_.SetExample(HelpText(kTags[tab].example));
  return true;
}
