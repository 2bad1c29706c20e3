// A view and services without widgets: every control is a record by number,
// message boxes answer from a script, the chooser from a list of paths, and
// a modal run calls the script for the dialog's template.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "dlgcore.h"

// Stands in for the widgets, so a dialog's logic runs without a window and its effects can be read
// from records. A test either attaches a view itself and sends commands through it, or lets the
// fake services run the dialog modally, which makes a view for that run and hands both to the
// script for the template. User actions change the record first and then notify the dialog,
// because its handlers read the control back. Message answers and chosen files are queues, used up
// in the order the dialog asks.
class FakeView : public IDialogView {
 public:
  struct Control {
    std::string text;
    bool enabled = true, readOnly = false, checked = false, titleFont = false;
    // A limit of -1 means unlimited and a selection of -1 means none; selectAll counts the calls,
    // so a test can see that none was made.
    int limit = -1, slider = 0, selected = -1, selectAll = 0;
    std::vector<std::string> items;
  };
  std::map<int, Control> controls;
  std::string caption;
  int focus = 0;
  bool ended = false;
  int result = 0;

  // Asking for an unknown number creates a default record, which is enabled; expecting a control
  // to be enabled therefore does not prove that the dialog touched it.
  Control& operator[](int id) { return controls[id]; }
  bool Has(int) override { return true; }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetText(int id, const std::string& text) override {
    auto& c = controls[id];
    // The cut applies to typed text as well, since Type comes through here: with a limit of 255,
    // 300 characters are stored as 255.
    c.text = c.limit >= 0 ? text.substr(0, static_cast<size_t>(c.limit)) : text;
  }
  std::string GetText(int id) override {
    auto& c = controls[id];
    // A list control has no text of its own, so its selected item is returned; text that was set
    // explicitly wins.
    if (!c.items.empty() && c.selected >= 0 && c.text.empty()) return c.items[static_cast<size_t>(c.selected)];
    return c.text;
  }
  void Enable(int id, bool enabled) override { controls[id].enabled = enabled; }
  bool IsEnabled(int id) override { return controls[id].enabled; }
  void SetReadOnly(int id, bool readOnly) override { controls[id].readOnly = readOnly; }
  void SetLimit(int id, int characters) override { controls[id].limit = characters; }
  void Focus(int id) override { focus = id; }
  void SelectAll(int id) override { ++controls[id].selectAll; }
  void SetChecked(int id, bool checked) override { controls[id].checked = checked; }
  bool IsChecked(int id) override { return controls[id].checked; }
  void SetSliderRange(int, int, int, int, int, int) override {}
  void SetSlider(int id, int position) override { controls[id].slider = position; }
  int GetSlider(int id) override { return controls[id].slider; }
  void ListClear(int id) override {
    controls[id].items.clear();
    controls[id].selected = -1;
  }
  void ListInsert(int id, int index, const std::string& text) override {
    auto& items = controls[id].items;
    // The index must lie between 0 and the current number of items, since the iterator is not
    // checked.
    items.insert(items.begin() + index, text);
  }
  void ListSelect(int id, int index) override {
    auto& c = controls[id];
    // An index outside the list clears the selection, so a stored selection was valid when it was
    // made.
    c.selected = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
  }
  int ListSelected(int id) override { return controls[id].selected; }
  bool SetTitleFont(int id, bool big) override {
    controls[id].titleFont = big;
    return true;
  }
  void End(int r) override {
    ended = true;
    result = r;
  }
  // The user picks item `index` of a list.
  void Pick(CTTSDialog& dialog, int id, int index) {
    // The selection moves before the dialog hears of it, so its handler sees the new item and must
    // remember the old one itself.
    ListSelect(id, index);
    dialog.OnCommand(id, kNotifySelChange);
  }
  // The user types into an edit.
  void Type(CTTSDialog& dialog, int id, const std::string& text) {
    SetText(id, text);
    dialog.OnCommand(id, kNotifyChange);
  }
  int Find(int id, const std::string& text) const {
    // Throws if the control has no record yet. An absent text gives -1, which Pick would turn into
    // no selection.
    const auto& items = controls.at(id).items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return static_cast<int>(i);
    return -1;
  }
};

class FakeUi : public IDialogUi {
 public:
  struct Shown {
    std::string text;
    UINT style;
  };
  std::vector<Shown> messages;
  std::deque<int> answers;  // IDOK/IDYES... in order; empty: the first button
  int beeps = 0;
  // An empty queue counts as cancelled too.
  std::deque<std::optional<std::string>> files;  // nullopt: cancelled
  std::vector<FileChoice> choices;
  // Runs while a dialog of that template is shown; without one the dialog
  // ends with 1 at once.
  std::map<int, std::function<void(CTTSDialog&, FakeView&)>> scripts;
  std::vector<int> shown;
  std::vector<int> liveWhileShown;

  int RunModal(CTTSDialog& dialog) override {
    FakeView view;
    dialog.Attach(&view);
    shown.push_back(dialog.TemplateNo());
    // Counted while the dialog is up, so a nested one is counted together with the parents that
    // opened it.
    liveWhileShown.push_back(CTTSDialog::LiveCount());
    dialog.OnInitDialog();
    // A dialog that ends itself while initialising, for instance on refusing to open, skips its
    // script and keeps its own result.
    if (!view.ended) {
      auto script = scripts.find(dialog.TemplateNo());
      if (script != scripts.end()) script->second(dialog, view);
      if (!view.ended) view.End(1);
    }
    dialog.OnDestroy();
    // The view is local to this call, so the dialog must let go of it before the return.
    dialog.Detach();
    return view.result;
  }
  int Message(CTTSDialog&, const std::string& text, UINT style) override {
    messages.push_back({text, style});
    if (!answers.empty()) {
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    // The low four bits of the style hold the button set. Without a scripted answer a Yes/No box
    // gets Yes and the others get OK, so a test must script each No or Cancel.
    switch (style & 0xF) {
      case MB_YESNO:
      case MB_YESNOCANCEL:
        return IDYES;
      default:
        return IDOK;
    }
  }
  void Beep(UINT) override { ++beeps; }
  bool ChooseFile(CTTSDialog&, const FileChoice& choice, std::string* path) override {
    choices.push_back(choice);
    if (files.empty() || !files.front()) {
      // A scripted cancel is used up like a file, so the next request gets the next item.
      if (!files.empty()) files.pop_front();
      return false;
    }
    *path = *files.front();
    files.pop_front();
    return true;
  }
  std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().text; }
};
