// A main frame for the demo's engine half with no windows: no mode combo
// box, no active text; its message boxes are dropped, or with messagesFail
// each one fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "demo/demoengine.h"

class NoFrame : public IDemoFrame {
 public:
  explicit NoFrame(bool messagesFail = false) : messagesFail_(messagesFail) {}
  void ComboReset() override {}
  void ComboAdd(const std::string&) override {}
  void ComboSelect(int) override {}
  int ComboSelection() const override { return 0; }
  bool HasActiveText() const override { return false; }
  std::u16string ActiveText() const override { return {}; }
  void ActiveSelection(int32_t* s, int32_t* e) const override { *s = *e = 0; }
  bool TaggedText() const override { return false; }
  void MessageBox(const std::string& text) override {
    if (messagesFail_) ADD_FAILURE() << text;
  }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  void* DialogParent() override { return nullptr; }

 private:
  bool messagesFail_;
};
