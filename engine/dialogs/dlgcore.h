// The dialog framework: CTTSDialog (one object per shown dialog, bound to its
// view through the process-wide table of live dialogs), the view each dialog
// drives by control number, and the services a dialog is given (message
// boxes, beeps, the file chooser, running a dialog modally). Nothing here
// knows Qt; the Qt views and services are in qtui.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialoghost.h"

// Control numbers every dialog shares; notification codes the logic reads.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int kNotifyClicked = 0;       // a button was clicked
constexpr int kNotifySelChange = 1;     // a list's selection was changed by the user
constexpr int kNotifySetFocus = 0x100;  // an edit gained the focus
constexpr int kNotifyChange = 0x300;    // the user changed an edit's text

// Message box styles (buttons, icon, default button) and beep kinds.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_DEFBUTTON2 = 0x100;

// What a dialog's logic does to its window. Lists keep no data: the dialog
// mirrors each list (CListMirror) and tells the view where to insert.
class IDialogView {
 public:
  virtual ~IDialogView() = default;
  virtual bool Has(int id) = 0;  // the dialog has that control
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetText(int id, const std::string& text) = 0;
  virtual std::string GetText(int id) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual bool IsEnabled(int id) = 0;
  virtual void SetReadOnly(int id, bool readOnly) = 0;
  virtual void SetLimit(int id, int characters) = 0;
  virtual void Focus(int id) = 0;
  virtual void SelectAll(int id) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual bool IsChecked(int id) = 0;
  // Trackbars.
  virtual void SetSliderRange(int id, int minimum, int maximum, int tick, int line, int page) = 0;
  virtual void SetSlider(int id, int position) = 0;
  virtual int GetSlider(int id) = 0;
  // Lists (drop-down and list box); -1 selects nothing.
  virtual void ListClear(int id) = 0;
  virtual void ListInsert(int id, int index, const std::string& text) = 0;
  virtual void ListSelect(int id, int index) = 0;
  virtual int ListSelected(int id) = 0;
  // The title in bold at twice the dialog font (the About box), and back.
  virtual bool SetTitleFont(int id, bool big) = 0;
  virtual void End(int result) = 0;
};

class CTTSDialog;

// A file the user is asked for.
struct FileChoice {
  std::string title;      // "Open Lexicon" or "Create Lexicon"
  std::string filter;     // description with its patterns
  std::string suffix;     // default suffix
  std::string directory;  // start folder, empty for the chooser's own
  bool open = true;       // true: must exist; false: confirm overwriting
};

// Services a dialog is given.
class IDialogUi {
 public:
  virtual ~IDialogUi() = default;
  // Shows the dialog modally over its parent: makes its view, binds it,
  // OnInitDialog, runs until the dialog ends, unbinds it. The result.
  virtual int RunModal(CTTSDialog& dialog) = 0;
  virtual int Message(CTTSDialog& owner, const std::string& text, UINT style) = 0;
  virtual void Beep(UINT kind) = 0;
  // True with the chosen path; false when cancelled.
  virtual bool ChooseFile(CTTSDialog& owner, const FileChoice& choice, std::string* path) = 0;
};

// A sorted list's items with their data, in our case-insensitive order;
// equal texts keep the order they were added in.
class CListMirror {
 public:
  struct Item {
    std::string text;
    std::string data;
    intptr_t number = 0;
  };
  void Clear() { items_.clear(); }
  int Add(const std::string& text, const std::string& data = {}, intptr_t number = 0);  // index
  int Count() const { return static_cast<int>(items_.size()); }
  const Item& At(int index) const { return items_[static_cast<size_t>(index)]; }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  int FindNumber(intptr_t number) const;                // first item with that data, or -1
  int FindData(const std::string& data) const;          // exact, case-sensitive
  int FindTextNoCase(const std::string& text) const;    // whole text, ignoring case
  int FindPrefixNoCase(const std::string& text) const;  // first item starting with text, ignoring case

 private:
  std::vector<Item> items_;
};

// One engine dialog. Constructed on the stack of whoever shows it, entered in
// the live table (at most 8 at once), shown with DoModal, destroyed.
class CTTSDialog {
 public:
  static constexpr int kMaxLive = 8;

  CTTSDialog(int templateNo, IDialogEngine* engine, IDialogUi* ui, CTTSDialog* parent, const char* title);
  virtual ~CTTSDialog();
  CTTSDialog(const CTTSDialog&) = delete;
  CTTSDialog& operator=(const CTTSDialog&) = delete;

  // The view's events.
  virtual int OnInitDialog();
  virtual int OnCommand(int id, int notification);
  virtual void OnHScroll(int id, int code, int thumb) {
    (void)id;
    (void)code;
    (void)thumb;
  }
  virtual int OnOK();
  virtual int OnCancel();
  virtual void OnDestroy() {}

  // Shows the dialog (nothing for template 0); -1 when it cannot be shown
  // (not in the live table). The result is also kept.
  int DoModal();
  int Result() const { return result_; }
  void EndDialog(int result);

  void SetTitle(const char* title);
  const std::string* Title() const { return hasTitle_ ? &title_ : nullptr; }
  int TemplateNo() const { return template_; }
  CTTSDialog* Parent() const { return parent_; }
  IDialogEngine* Engine() const { return engine_; }
  IDialogUi* Ui() const { return ui_; }
  const std::string& LexiconDir() const { return lexiconDir_; }
  IDialogView* View() const { return view_; }

  // Binding to a view (the services call these around the modal run).
  void Attach(IDialogView* view) { view_ = view; }
  void Detach() { view_ = nullptr; }

  // The live table.
  bool IsRegistered() const;
  static CTTSDialog* FromHandle(const IDialogView* view);
  static int LiveCount();

  // The product key's "LexiconDir" with a trailing '/', or empty.
  static std::string ReadLexiconDir();

 protected:
  int Message(const std::string& text, UINT style);
  void Beep(UINT kind);

 private:
  bool Register();
  bool Unregister();

  IDialogView* view_ = nullptr;
  CTTSDialog* parent_;
  int template_;
  std::string title_;
  bool hasTitle_ = false;
  int result_ = 0;
  IDialogEngine* engine_;
  IDialogUi* ui_;
  std::string lexiconDir_;
};

// The About box (template 101).
class CAboutDlg : public CTTSDialog {
 public:
  CAboutDlg(IDialogEngine* engine, IDialogUi* ui, CTTSDialog* parent, const char* title)
      : CTTSDialog(101, engine, ui, parent, title) {}
  int OnInitDialog() override;
  void OnDestroy() override;

 private:
  bool titleFont_ = false;
};
