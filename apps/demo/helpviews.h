// The demo's three help dialogs as Qt dialogs, modal and read-only, each
// closed by "&Close". They implement the views of helpdialogs.h and pass
// the user's tab and method choices to its logic. Descriptions and examples
// are plain text ("&" shows as itself); examples are in the system's
// fixed-pitch font.
#pragma once

#include <QDialog>

#include "demo/helpdialogs.h"

class QComboBox;
class QLabel;
class QTabBar;

// Object names of the controls, for tests.
inline constexpr const char* kHelpName = "name";
inline constexpr const char* kHelpPicture = "picture";
inline constexpr const char* kHelpDescription = "description";
inline constexpr const char* kHelpExample = "example";
inline constexpr const char* kHelpTabs = "tabs";
inline constexpr const char* kHelpMethod = "method";
inline constexpr const char* kHelpClose = "close";

// The picture of a help bitmap id (null for an unknown id).
QPixmap HelpPicture(int bitmapId);

class CTTSApplicationsDlg : public QDialog, private IApplicationsView {
 public:
  explicit CTTSApplicationsDlg(QWidget* parent);
  // Before the dialog is shown: which program it shows (see CApplicationsHelp).
  bool SelectByName(uint32_t nameId) { return help_.SelectByName(nameId); }
  bool ShowEntry(int entry) { return help_.ShowEntry(entry); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetName(const std::string& text) override;
  void SetPicture(int bitmapId) override;
  void SetDescription(const std::string& text) override;

  CApplicationsHelp help_{*this};
  QLabel* name_;
  QLabel* picture_;
  QLabel* description_;
  bool initialised_ = false;
};

class COleInterfacesDlg : public QDialog, private IOleInterfacesView {
 public:
  explicit COleInterfacesDlg(QWidget* parent);
  bool ShowInterface(int tab) { return help_.ShowInterface(tab); }
  bool ShowMethod(int row) { return help_.ShowMethod(row); }

 private:
  void AddTab(const std::string& text) override;
  void SelectTab(int tab) override;
  void SetDescription(const std::string& text) override;
  void SetExample(const std::string& text) override;
  void ComboReset() override;
  void ComboAdd(const std::string& text, int data) override;
  int ComboCount() const override;
  void ComboSelect(int index) override;
  int ComboSelection() const override;
  int ComboData(int index) const override;

  COleInterfacesHelp help_{*this};
  QTabBar* tabs_;
  QComboBox* method_;
  QLabel* description_;
  QLabel* example_;
};

class CControlTagsDlg : public QDialog, private ITabbedHelpView {
 public:
  explicit CControlTagsDlg(QWidget* parent);
  bool ShowTag(int tab) { return help_.ShowTag(tab); }

 private:
  void AddTab(const std::string& text) override;
  void SelectTab(int tab) override;
  void SetDescription(const std::string& text) override;
  void SetExample(const std::string& text) override;

  CControlTagsHelp help_{*this};
  QTabBar* tabs_;
  QLabel* description_;
  QLabel* example_;
};
