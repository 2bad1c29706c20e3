// The logic of the demo's three help dialogs, without widgets. Each dialog's
// widgets sit behind a small view interface; the Qt dialogs implement it.
// All texts are string ids of helpstrings.h; none of these talks to the engine.
//
// CApplicationsHelp shows one of the three programs (engine, clipboard
// applet, toolbar applet): name, picture and description. It starts on the
// engine; SelectByName picks another row by its name string.
// COleInterfacesHelp lists the speech interfaces as tabs and, per tab, that
// interface's methods in the combo box ("Interface::Method()", with the
// method's row as item data); choosing a method shows its description and
// example. CControlTagsHelp shows one control tag per tab.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kAppEngineName = 61296;
inline constexpr uint32_t kAppToolbarName = 61297;
inline constexpr uint32_t kAppClipboardName = 61298;

inline constexpr int kApplicationRows = 3;
inline constexpr int kInterfaceTabs = 7;
inline constexpr int kMethodRows = 34;
inline constexpr int kControlTagTabs = 6;

// The text of a help string id ("" when unknown).
std::string HelpText(uint32_t id);

class IApplicationsView {
 public:
  virtual ~IApplicationsView() = default;
  virtual void SetName(const std::string& text) = 0;
  virtual void SetPicture(int bitmapId) = 0;  // replaces the one shown
  virtual void SetDescription(const std::string& text) = 0;
};

class CApplicationsHelp {
 public:
  explicit CApplicationsHelp(IApplicationsView& view) : view_(view) {}
  // Makes the row named nameId the entry to show; false (entry kept) when
  // no row has that name.
  bool SelectByName(uint32_t nameId);
  bool ShowEntry(int entry);  // false outside 0..2
  void OnInitDialog() { ShowEntry(entry_); }
  int entry() const { return entry_; }

 private:
  IApplicationsView& view_;
  int entry_ = 0;
};

// The views of the two tabbed dialogs.
class ITabbedHelpView {
 public:
  virtual ~ITabbedHelpView() = default;
  virtual void AddTab(const std::string& text) = 0;
  virtual void SelectTab(int tab) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetExample(const std::string& text) = 0;
};

class IOleInterfacesView : public ITabbedHelpView {
 public:
  virtual void ComboReset() = 0;
  virtual void ComboAdd(const std::string& text, int data) = 0;
  virtual int ComboCount() const = 0;
  virtual void ComboSelect(int index) = 0;
  virtual int ComboSelection() const = 0;  // -1: none
  virtual int ComboData(int index) const = 0;
};

class COleInterfacesHelp {
 public:
  explicit COleInterfacesHelp(IOleInterfacesView& view) : view_(view) {}
  void OnInitDialog();  // the seven tabs, tab 0 shown
  bool ShowInterface(int tab);
  bool ShowMethod(int row);
  void OnTabChange(int currentTab) { ShowInterface(currentTab); }
  void OnMethodChange();

 private:
  IOleInterfacesView& view_;
};

class CControlTagsHelp {
 public:
  explicit CControlTagsHelp(ITabbedHelpView& view) : view_(view) {}
  void OnInitDialog();  // the six tabs, tab 0 shown
  bool ShowTag(int tab);
  void OnTabChange(int currentTab) { ShowTag(currentTab); }

 private:
  ITabbedHelpView& view_;
};
