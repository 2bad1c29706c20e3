// The demo's own About box ("About..."): the title "Parlora 470" in a bold
// font of twice the dialog's height, the line "Parlora Speech Application",
// an etched separator, two lines about the program, its picture and OK.
#pragma once

#include <QDialog>

class QLabel;

inline constexpr const char* kAboutTitle = "title";

class CDemoAboutDlg : public QDialog {
 public:
  explicit CDemoAboutDlg(QWidget* parent);
  QLabel* title() const { return title_; }

 private:
  QLabel* title_;
};
