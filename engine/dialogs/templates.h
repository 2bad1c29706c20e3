// The dialog templates as data: caption, size and every control with its
// number, kind, text and place, in dialog units of the dialogs' font
// (Arial 8 pt). The Qt view builds its widgets from them.
#pragma once

#include <span>

enum class ControlKind {
  Label,   // static text, left-aligned
  Value,   // static text, right-aligned
  Frame,   // a thin raised line
  Bitmap,  // the product picture, sunken
  Icon,    // the engine's icon
  Button,
  DefButton,   // a default push button
  WrapButton,  // a push button whose text takes several lines
  CheckLeft,   // automatic check box, text on the left
  Combo,       // drop-down list (the dialog keeps it sorted)
  List,        // list box (the dialog keeps it sorted)
  Edit,        // one line, scrolling horizontally
  EditMulti,   // several lines, scrolling vertically
  Group,
  Slider,  // trackbar with ticks
};

struct ControlTemplate {
  int id;  // 0: none
  ControlKind kind;
  const char* text;
  int x, y, width, height;
};

struct DialogTemplate {
  int number;
  const char* caption;
  int width, height;
  std::span<const ControlTemplate> controls;
};

// Null for an unknown number.
const DialogTemplate* FindDialogTemplate(int number);
