/*
 * Keeps the layout of three dialogs in constant tables and finds one by its number. Each control
 * table is a plain array, and the dialog table refers to it through a span, so no control is
 * copied. A caller asks FindDialogTemplate for a number and walks the controls of the entry it
 * gets. Everything is static and read-only, so the pointers stay valid for the whole run.
 */
#include "templates.h"

namespace {

using K = ControlKind;

// Fields run id, kind, text, x, y, width, height. Control ids are unique only within one table:
// 1007 is a label here but the pitch value in kProperties, so an id means nothing without its
// dialog.
constexpr ControlTemplate kAbout[] = {
    {1, K::DefButton, "&Close", 204, 4, 41, 12},
    {1007, K::Label, "", 6, 4, 185, 16},
    {0, K::Label, "Text-to-Speech Engine for Windows 95/NT", 6, 25, 185, 9},
    {0, K::Frame, "", 6, 40, 119, 3},
    {1024, K::Label, "Version X.X", 6, 51, 185, 9},
    {0, K::Label, "Copyright Kestrel-Parlora AB. A rule-based\nmultilingual speech synthesizer.", 6, 67, 185, 19},
    {0, K::Bitmap, "", 204, 45, 41, 45},
};

// Combo heights include the opened list: the first combo starts at y 8 and is 116 high, yet the
// next one starts at y 22. The right-hand column ends at 284 + 56 = 340, four units inside the
// dialog's width of 344.
constexpr ControlTemplate kProperties[] = {
    {0, K::Label, "&Mode", 15, 10, 27, 8},
    {1019, K::Combo, "", 59, 8, 209, 116},
    {0, K::Label, "&Lexicon", 15, 24, 28, 8},
    {1034, K::Combo, "", 59, 22, 209, 56},
    {0, K::Group, "Rea&ding mode", 4, 40, 132, 80},
    {1015, K::Combo, "", 15, 52, 116, 56},
    {0, K::Label, "&Rate", 15, 72, 16, 8},
    {1018, K::Value, "0", 64, 72, 15, 8},
    {1002, K::Slider, "", 84, 68, 48, 11},
    {0, K::Label, "&Volume", 15, 88, 25, 8},
    {1020, K::Value, "", 64, 88, 15, 8},
    {1003, K::Slider, "", 84, 84, 48, 11},
    {1042, K::CheckLeft, "&Pause between sentences", 15, 104, 116, 10},
    {0, K::Group, "Voice", 144, 40, 132, 80},
    {0, K::Label, "P&itch", 152, 56, 20, 8},
    {1007, K::Value, "", 204, 56, 15, 8},
    {1010, K::Slider, "", 224, 52, 48, 11},
    {0, K::Label, "Dy&namics", 152, 72, 33, 8},
    {1008, K::Value, "", 204, 72, 15, 8},
    {1011, K::Slider, "", 224, 68, 48, 11},
    {1023, K::Label, "A&spiration", 152, 88, 36, 8},
    {1009, K::Value, "", 204, 88, 15, 8},
    {1012, K::Slider, "", 224, 84, 48, 11},
    {1022, K::Button, "R&eset to defaults for voice", 156, 104, 108, 12},
    {0, K::Group, "Special Characters", 4, 125, 132, 36},
    {0, K::Label, "P&honetic prefix", 15, 138, 68, 8},
    {1043, K::Edit, "", 96, 137, 32, 12},
    {0, K::Group, "Sample &text", 4, 164, 272, 32},
    {1028, K::Edit, "", 15, 176, 232, 12},
    {1016, K::Button, "Sa&y", 244, 176, 24, 12},
    {1, K::DefButton, "&Close", 284, 4, 56, 12},
    {0, K::Frame, "", 284, 24, 56, 3},
    {1017, K::Button, "Le&xicon...", 284, 30, 56, 12},
    {1013, K::Button, "&About...", 284, 45, 56, 12},
    {0, K::Bitmap, "", 290, 138, 41, 45},
};

constexpr ControlTemplate kBrowser[] = {
    {0, K::Icon, "", 10, 3, 20, 20},
    {0, K::Label, "Lexicon File", 44, 4, 48, 8},
    {1004, K::Label, "", 98, 4, 214, 8},
    {0, K::Label, "Current mode", 44, 18, 48, 8},
    {1005, K::Label, "", 98, 18, 214, 8},
    {0, K::Group, "Le&xicon Entries", 4, 42, 174, 144},
    {1003, K::List, "", 10, 53, 115, 129},
    {1022, K::Button, "Ne&w Entry", 129, 53, 44, 12},
    {1023, K::Button, "Ed&it Entry", 129, 67, 44, 12},
    {1024, K::Button, "De&lete Entry", 129, 81, 44, 12},
    {1025, K::Button, "S&ay it !", 129, 95, 44, 12},
    {0, K::Group, "Entry Properties", 185, 42, 190, 84},
    {0, K::Label, "Na&me", 190, 53, 20, 8},
    {1026, K::Edit, "", 190, 62, 129, 12},
    {0, K::Label, "&Translation", 190, 79, 36, 8},
    {1027, K::EditMulti, "", 190, 89, 129, 30},
    {1018, K::Button, "Sav&e", 324, 53, 44, 12},
    {1019, K::Button, "&Discard", 324, 67, 44, 12},
    {1016, K::Button, "&Say it !", 324, 81, 44, 12},
    {0, K::Group, "Phonetic Transcription", 185, 126, 190, 60},
    {0, K::Label, "T&ranscription", 190, 137, 51, 8},
    {1028, K::EditMulti, "", 190, 146, 129, 36},
    {5, K::Button, "S&uggest", 324, 134, 44, 12},
    {1017, K::Button, "Sa&y it !", 324, 148, 44, 12},
    {6, K::WrapButton, "Co&py to Entry", 324, 162, 44, 20},
    {1008, K::Button, "&New File", 324, 3, 44, 12},
    {1020, K::Button, "&Open File", 324, 16, 44, 12},
    {1021, K::Button, "Sa&ve File", 324, 29, 44, 12},
    {1, K::DefButton, "&Close", 324, 191, 44, 12},
};

// The numbers have a gap at 102, so an entry's position can't stand in for its number.
constexpr DialogTemplate kTemplates[] = {
    {101, "About...", 249, 94, kAbout},
    {103, "Text-To-Speech Engine Properties", 344, 199, kProperties},
    {104, "Text-to-Speech Lexicon Browser", 386, 211, kBrowser},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int number) {
  // The loop variable must be a reference, because its address is returned; a copy would be gone
  // after the return.
  for (const auto& t : kTemplates)
    if (t.number == number) return &t;
  return nullptr;
}
