// The demo editor's resources as data: command ids, the two menus (128 while
// no document is open, 129 while a text document is active), the
// accelerators of table 128, the toolbar buttons and the string table the
// status prompts, tooltips, captions and messages come from.
//
// A prompt string holds the status text, then after "\n" the tooltip;
// PromptStatus and PromptTip split it (an id without prompt gives "").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace demo {

// Commands.
enum : uint32_t {
  kCmdModeSelect = 32774,  // Ctrl+M; no handler takes it
  kCmdPlay = 32782,
  kCmdStop = 32783,
  kCmdPause = 32784,
  kCmdSpeechOptions = 32786,
  kCmdEngineObject = 32787,
  kCmdSpeechClipboard = 32788,
  kCmdSpeechToolbar = 32789,
  kCmdOleInterfaces = 32790,
  kCmdControlTags = 32791,
  kCmdProperties = 32793,
  kCmdLexicon = 32794,
  kCmdAboutEngine = 32795,
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdFileClose = 57602,
  kCmdFileSave = 57603,
  kCmdFileSaveAs = 57604,
  kCmdPrintSetup = 57606,
  kCmdPrint = 57607,
  kCmdPrintDirect = 57608,
  kCmdPrintPreview = 57609,
  kCmdRecentFile = 57616,  // the first of four: 57616..57619
  kCmdEditClear = 57632,
  kCmdEditCopy = 57634,
  kCmdEditCut = 57635,
  kCmdEditPaste = 57637,
  kCmdEditSelectAll = 57642,
  kCmdEditUndo = 57643,
  kCmdNewWindow = 57648,
  kCmdArrange = 57649,
  kCmdCascade = 57650,
  kCmdTile = 57651,
  kCmdAppAbout = 57664,
  kCmdAppExit = 57665,
  kCmdHelpIndex = 57667,
  kCmdContextHelp = 57669,
  kCmdHelp = 57670,
  kCmdDefaultHelp = 57671,
  kCmdNextPane = 57680,
  kCmdPrevPane = 57681,
  kCmdViewToolbar = 59392,
  kCmdViewStatusBar = 59393,
};

inline constexpr int kRecentFileCount = 4;

// Strings.
enum : uint32_t {
  kStrOleInitFailed = 100,
  kStrCloneFailed = 102,
  kStrDocTemplate = 129,
  kStrEngineStartFailed = 32776,
  kStrAppTitle = 57344,
  kStrIdle = 57345,
  // Ours: texts the resources leave to the program.
  kStrNoHelpFile = 61700,
  kStrCannotOpen,   // %1: the file
  kStrCannotSave,   // %1: the file, %2: why
  kStrSaveChanges,  // %1: the document's name
  kStrSavedAsUtf8,  // %1: the file
  kStrAboutLine1,
  kStrAboutLine2,
  kStrCannotPrint,  // %1: the file
  kStrNoPrinter,    // %1: the printer
  kStrRecentEmpty,
};

// The text of a string id, or null when the table has none.
const char* DemoString(uint32_t id);
std::string_view PromptStatus(uint32_t id);
std::string_view PromptTip(uint32_t id);

// Menus: each top-level menu is a title and its items; an item with id 0 is
// a separator, one with the id kCmdRecentFile stands for the recent files.
struct MenuItem {
  const char* text;  // "&New\tCtrl+N": the part after the tab is the key shown
  uint32_t id;
};
struct MenuDef {
  const char* title;
  std::span<const MenuItem> items;
};
std::span<const MenuDef> Menu128();
std::span<const MenuDef> Menu129();

// Accelerator table 128, in Qt's portable key text.
struct Accelerator {
  const char* keys;
  uint32_t id;
};
std::span<const Accelerator> Accelerators128();

// Toolbar 128: command ids in order, 0 for a separator; the image of a
// button is ":/demo/toolbar/<id>.xpm".
std::span<const uint32_t> Toolbar128();

}  // namespace demo
