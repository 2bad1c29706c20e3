// The demo editor's menus, accelerators, toolbar and string table.
#include "demo/demoresources.h"

#include <algorithm>
#include <iterator>

#include "common/modeid.h"

namespace demo {
namespace {

// One row of the string table. The same table serves menu commands and plain messages, so both
// kinds of id share one number range: kStrEngineStartFailed (32776) lies between kCmdModeSelect
// (32774) and kCmdPlay (32782).
struct StringEntry {
  uint32_t id;
  // Points at constant text that lives as long as the program, so callers may keep the pointer and
  // must not free it. Messages such as kStrCannotSave also hold a line break that is no tooltip
  // split; fetch those with DemoString.
  const char* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {kStrOleInitFailed, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {kStrCloneFailed, "Couldn't clone ITTSEnum state."},
    {kStrDocTemplate, "\nText\nText\nText Files (*.txt)\n.TXT\nPrlDemo.Document\nText Document"},
    {kCmdModeSelect, "Select speech engine mode\nSpeech Engine Mode"},
    {kStrEngineStartFailed, kEngineStartFailed},
    {kCmdPlay, "Play all or selected text in document\nPlay (F2)"},
    {kCmdStop, "Stop speech\nStop (F3)"},
    {kCmdPause, "Pause or resume speech\nPause/Resume (F4)"},
    {kCmdSpeechOptions, "Show descriptions of speech options\nSpeech Options"},
    {kCmdEngineObject, "Show description of Speech Engine object\nSpeech Engine"},
    {kCmdSpeechClipboard, "Show description of Speech Clipboard\nSpeech Clipboard"},
    {kCmdSpeechToolbar, "Show description of Speech Toolbar\nSpeech Toolbar"},
    {kCmdOleInterfaces, "Show descriptions of Engine Object OLE interfaces\nOLE Interfaces"},
    {kCmdControlTags, "Show descriptions of speech control tags\nControl Tags"},
    {kCmdProperties, "Show selected speech engine properties\nSpeech Properties (Alt+Enter)"},
    {kCmdLexicon, "Show speech lexicon editor\nEdit Lexicon (Ctrl+L)"},
    {kCmdAboutEngine, "Show About box for the Speech Engine\nAbout Speech Engine"},
    {kStrAppTitle, "Parlora Speech Demo"},
    {kStrIdle, "Open a document or select a demo. For Help, press F1"},
    {kCmdFileNew, "Create a new document\nNew"},
    {kCmdFileOpen, "Open an existing document\nOpen"},
    {kCmdFileClose, "Close the active document\nClose"},
    {kCmdFileSave, "Save the active document\nSave"},
    {kCmdFileSaveAs, "Save the active document under a new name\nSave As"},
    {kCmdPrintSetup, "Choose the printer and its options\nPrint Setup"},
    {kCmdPrint, "Print the active document\nPrint"},
    {kCmdPrintDirect, "Print the active document on the current printer\nPrint"},
    {kCmdPrintPreview, "Show the pages as they will print\nPrint Preview"},
    {kCmdRecentFile + 0, "Open this document"},
    {kCmdRecentFile + 1, "Open this document"},
    {kCmdRecentFile + 2, "Open this document"},
    {kCmdRecentFile + 3, "Open this document"},
    {kCmdEditClear, "Delete the selection\nDelete"},
    {kCmdEditCopy, "Copy the selection to the clipboard\nCopy"},
    {kCmdEditCut, "Move the selection to the clipboard\nCut"},
    {kCmdEditPaste, "Insert the clipboard's text\nPaste"},
    {kCmdEditSelectAll, "Select the whole document\nSelect All"},
    {kCmdEditUndo, "Undo the last change\nUndo"},
    {kCmdNewWindow, "Open another window on the active document\nNew Window"},
    {kCmdArrange, "Line up the minimised windows\nArrange Icons"},
    {kCmdCascade, "Lay the windows over each other\nCascade Windows"},
    {kCmdTile, "Lay the windows side by side\nTile Windows"},
    {kCmdAppAbout, "Show the program's version and copyright\nAbout"},
    {kCmdAppExit, "Quit the program, asking to save documents first\nExit"},
    {kCmdContextHelp, "Show help on the next button, menu or window clicked\nHelp"},
    {kCmdHelp, "Show help\nHelp"},
    {kCmdViewToolbar, "Show or hide the toolbar\nToolbar"},
    {kCmdViewStatusBar, "Show or hide the status bar\nStatus Bar"},
    {kStrNoHelpFile, "No help file is installed for this program."},
    {kStrCannotOpen, "Cannot open %1."},
    {kStrCannotSave, "Cannot save %1: %2\nThe file on disk is unchanged."},
    {kStrSaveChanges, "Save changes to %1?"},
    {kStrSavedAsUtf8, "%1 holds characters that Windows-1252 has no code for, so it was saved as UTF-8."},
    {kStrAboutLine1, "A text editor that reads its documents aloud"},
    {kStrAboutLine2, "with the Parlora 470 text-to-speech engine."},
    {kStrCannotPrint, "Cannot print %1."},
    {kStrNoPrinter, "There is no printer named %1."},
    {kStrRecentEmpty, "Recent File"},
};

// Compares each id with the one before it, from index 1 so that i - 1 exists. The test is >=, so a
// duplicate id fails as well as a misplaced one.
constexpr bool Sorted() {
  for (size_t i = 1; i < std::size(kStrings); ++i) {
    if (kStrings[i - 1].id >= kStrings[i].id) return false;
  }
  return true;
}
// DemoString searches by halving, which would miss rows that are out of order and answer null for
// ids that are present. A new row in the wrong place therefore stops the build.
static_assert(Sorted(), "the string table is sorted by id");

// Tell the rows without text apart by their id: 0 is a separator, while kCmdRecentFile with null
// text marks where the recent files go. The key after the tab is only shown; the working key comes
// from kAccelerators, so change both together.
constexpr MenuItem kFile128[] = {
    {"&New\tCtrl+N", kCmdFileNew},
    {"&Open...\tCtrl+O", kCmdFileOpen},
    {nullptr, 0},
    {"P&rint Setup...", kCmdPrintSetup},
    {nullptr, 0},
    {nullptr, kCmdRecentFile},
    {nullptr, 0},
    {"E&xit", kCmdAppExit},
};
// Only menu 128 holds these two commands; menu 129 has no View menu.
constexpr MenuItem kView128[] = {{"&Toolbar", kCmdViewToolbar}, {"&Status Bar", kCmdViewStatusBar}};
// Shared by both menus, as "Speak" in kMenu128 and as "Settings" in kMenu129, so a change here
// shows in both.
constexpr MenuItem kEngine[] = {
    {"&Properties...\tAlt+Enter", kCmdProperties},
    {"&Lexicon...\tCtrl+L", kCmdLexicon},
    {"&About...", kCmdAboutEngine},
};
// Two items to a source line, read left to right. kTour129 is a separate list, so a new help
// dialog must be added to both.
constexpr MenuItem kTour128[] = {
    {"&Speech Options...", kCmdSpeechOptions},      {nullptr, 0},
    {"Speech &Engine Object...", kCmdEngineObject}, {"&Speech &Clipboard...", kCmdSpeechClipboard},
    {"Speech &Toolbar...", kCmdSpeechToolbar},      {nullptr, 0},
    {"&OLE Interfaces...", kCmdOleInterfaces},      {"&Control Tags...", kCmdControlTags},
};
// Each span takes its length from the array, so a menu can grow without a count to update. The
// item arrays have static storage, which keeps the spans valid for the whole run.
constexpr MenuDef kMenu128[] = {
    {"&File", kFile128},
    {"&View", kView128},
    {"&Speak", kEngine},
    {"&ParloraTour", kTour128},
};

// Has the items of kFile128 under the same ids, plus those that need a document: close, save, save
// as, print and preview.
constexpr MenuItem kFile129[] = {
    {"&New\tCtrl+N", kCmdFileNew},
    {"&Open...\tCtrl+O", kCmdFileOpen},
    {"&Close", kCmdFileClose},
    {"&Save\tCtrl+S", kCmdFileSave},
    {"Save &As...", kCmdFileSaveAs},
    {nullptr, 0},
    {"&Print...\tCtrl+P", kCmdPrint},
    {"Print Pre&view", kCmdPrintPreview},
    {"P&rint Setup...", kCmdPrintSetup},
    {nullptr, 0},
    {nullptr, kCmdRecentFile},
    {nullptr, 0},
    {"E&xit", kCmdAppExit},
};
// Shows one key for each command. The second keys, such as Ctrl+Ins for copy or Alt+Backspace for
// undo, appear in kAccelerators alone.
constexpr MenuItem kEdit129[] = {
    {"&Undo\tCtrl+Z", kCmdEditUndo},
    {nullptr, 0},
    {"Cu&t\tCtrl+X", kCmdEditCut},
    {"&Copy\tCtrl+C", kCmdEditCopy},
    {"&Paste\tCtrl+V", kCmdEditPaste},
    {"&Delete\tDel", kCmdEditClear},
    {nullptr, 0},
    {"Select &All\tCtrl+A", kCmdEditSelectAll},
};
// These keys are written in three places: here, in kAccelerators and in the tooltips of kStrings,
// such as "Play (F2)". Change all three together.
constexpr MenuItem kSpeak129[] = {
    {"Pla&y\tF2", kCmdPlay},
    {"&Stop\tF3", kCmdStop},
    {"Pa&use\tF4", kCmdPause},
};
// Differs from kTour128 in leaving out kCmdSpeechToolbar.
constexpr MenuItem kTour129[] = {
    {"&Speech Options...", kCmdSpeechOptions},     {nullptr, 0}, {"Speech &Engine Object...", kCmdEngineObject},
    {"Speech Clip&board...", kCmdSpeechClipboard}, {nullptr, 0}, {"&OLE Interfaces...", kCmdOleInterfaces},
    {"&Control Tags...", kCmdControlTags},
};
constexpr MenuItem kWindow129[] = {
    {"&New Window", kCmdNewWindow},
    {"&Cascade", kCmdCascade},
    {"&Tile", kCmdTile},
    {"&Arrange Icons", kCmdArrange},
};
// "Speak" means something else here than in kMenu128: it plays, stops and pauses, while the
// engine's dialogs move to "Settings".
constexpr MenuDef kMenu129[] = {
    {"&File", kFile129},   {"&Edit", kEdit129},        {"&Settings", kEngine},
    {"S&peak", kSpeak129}, {"&ParloraTour", kTour129}, {"&Window", kWindow129},
};

// Several keys may lead to one command, but each key stands here once, since Qt treats a key bound
// to two active shortcuts as ambiguous and triggers neither. Alt+Return and Alt+Enter are both
// needed because Qt tells the main Return key from the keypad's Enter.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+A", kCmdEditSelectAll},
    {"Ctrl+C", kCmdEditCopy},
    {"Ctrl+Ins", kCmdEditCopy},
    {"Ctrl+L", kCmdLexicon},
    {"Ctrl+M", kCmdModeSelect},
    {"Ctrl+N", kCmdFileNew},
    {"Ctrl+O", kCmdFileOpen},
    {"Ctrl+P", kCmdPrint},
    {"Ctrl+S", kCmdFileSave},
    {"Ctrl+V", kCmdEditPaste},
    {"Shift+Ins", kCmdEditPaste},
    {"Ctrl+X", kCmdEditCut},
    {"Shift+Del", kCmdEditCut},
    {"Ctrl+Z", kCmdEditUndo},
    {"Alt+Backspace", kCmdEditUndo},
    {"F1", kCmdHelp},
    {"Shift+F1", kCmdContextHelp},
    {"F2", kCmdPlay},
    {"F3", kCmdStop},
    {"F4", kCmdPause},
    {"F6", kCmdNextPane},
    {"Shift+F6", kCmdPrevPane},
    {"Alt+Return", kCmdProperties},
    {"Alt+Enter", kCmdProperties},
};

// An id added here also needs its image, named by number (57600.xpm for kCmdFileNew), and a row in
// kStrings, or PromptTip gives it no text. The ids here now all have such a row.
constexpr uint32_t kToolbar[] = {
    kCmdFileNew, kCmdFileOpen,   kCmdFileSave, 0, kCmdPrint,    0, kCmdPlay, kCmdPause, kCmdStop,
    0,           kCmdProperties, kCmdLexicon,  0, kCmdAppAbout,
};

}  // namespace

// Null is a normal answer, also for some commands: kCmdNextPane, kCmdPrevPane, kCmdHelpIndex and
// kCmdDefaultHelp have no row.
const char* DemoString(uint32_t id) {
  // Finds the first row whose id is not below the one asked for, which need not be a match: 101
  // lands on the row of 102.
  const auto* it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                    [](const StringEntry& e, uint32_t v) { return e.id < v; });
  // The end test must come first, because an id above the last row gives the end, which must not
  // be read. The second test turns a near miss such as 101 into null.
  return it != std::end(kStrings) && it->id == id ? it->text : nullptr;
}

std::string_view PromptStatus(uint32_t id) {
  const char* text = DemoString(id);
  // A string_view cannot be made from a null pointer, so an unknown id leaves here.
  if (text == nullptr) return {};
  const std::string_view s(text);
  // Without a line break find gives npos and substr keeps the whole text, as for "Open this
  // document". A text that begins with the break, such as kStrDocTemplate, gives an empty status.
  return s.substr(0, s.find('\n'));
}

std::string_view PromptTip(uint32_t id) {
  const char* text = DemoString(id);
  if (text == nullptr) return {};
  const std::string_view s(text);
  const size_t nl = s.find('\n');
  // The npos case needs its own answer: npos + 1 wraps to 0, and the whole status text would come
  // back as the tooltip. Only the first break splits, so later ones stay in the result.
  return nl == std::string_view::npos ? std::string_view() : s.substr(nl + 1);
}

std::span<const MenuDef> Menu128() { return kMenu128; }
std::span<const MenuDef> Menu129() { return kMenu129; }
std::span<const Accelerator> Accelerators128() { return kAccelerators; }
std::span<const uint32_t> Toolbar128() { return kToolbar; }

}  // namespace demo
