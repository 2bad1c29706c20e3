/*
 * Moves values between the engine and the controls, in both directions. OnInitDialog fills the
 * lists and sets the slider ranges, then Refresh reads the values; from there on OnHScroll and
 * OnCommand turn the user's actions into engine calls. The three list mirrors hold the same rows
 * as the list controls, so a selected row number is looked up in its mirror to get the mode index,
 * flag or file path behind it. A mirror and its control therefore have to be refilled together,
 * which the Fill methods do through ShowList.
 */
#include "propsdlg.h"

#include <algorithm>
#include <filesystem>

#include "base/text.h"
#include "lexbrowser.h"

namespace {

constexpr int kRate = 1002, kRateText = 1018;
constexpr int kVolume = 1003, kVolumeText = 1020;
// Pitch, dynamics and aspiration have consecutive numbers, for the sliders and for the texts.
// OnHScroll computes with that: slider 1011 gives index 2 and text 1007 + 2 - 1 = 1008, so these
// six can't be renumbered singly.
constexpr int kPitch = 1010, kPitchText = 1007;
constexpr int kDynamics = 1011, kDynamicsText = 1008;
constexpr int kAspiration = 1012, kAspirationText = 1009;
constexpr int kModeList = 1019, kLexiconList = 1034, kReadingList = 1015;
constexpr int kPause = 1042, kPrefix = 1043, kSample = 1028, kSay = 1016;
constexpr int kReset = 1022, kAbout = 1013, kLexicon = 1017;

std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The name has to be longer than the suffix, so a file called just ".ulx" doesn't match; the size
// test also keeps the subtraction from wrapping.
bool HasSuffixNoCase(const std::string& name, std::string_view suffix) {
  return name.size() > suffix.size() &&
         Cp1252CompareNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix) == 0;
}

void ShowList(IDialogView* view, int id, const CListMirror& list, int select) {
  view->ListClear(id);
  for (int i = 0; i < list.Count(); ++i) view->ListInsert(id, i, list.At(i).text);
  view->ListSelect(id, select);
}

}  // namespace

// Codes 0 to 3 step from the position read, 4 and 5 take the thumb, 6 and 7 jump to an end, and
// other codes keep the position. The clamp comes last and covers every case: position 95 with code
// 3 gives 105, then 100 in a range of 0 to 100.
int CPropertiesDlg::ScrollPosition(int code, int position, int thumb, int minimum, int maximum) {
  switch (code) {
    case 0:
      position -= 1;
      break;
    case 1:
      position += 1;
      break;
    case 2:
      position -= 10;
      break;
    case 3:
      position += 10;
      break;
    case 4:
    case 5:
      position = thumb;
      break;
    case 6:
      position = minimum;
      break;
    case 7:
      position = maximum;
      break;
    default:
      break;
  }
  return std::clamp(position, minimum, maximum);
}

// The same 16-bit level goes into the low and the high word. Position 50 gives 32767.5, cut to
// 32767 (0x7FFF), and so 0x7FFF7FFF.
DWORD CPropertiesDlg::VolumeLevel(int position) {
  const DWORD level = static_cast<DWORD>(static_cast<int>(position * 0.01 * 65535.0)) & 0xFFFFu;
  return level | (level << 16);
}

// Reads the low word alone. A full level in both words arrives as the int32_t -1; cast and masked
// it is 65535, which gives 100.
int CPropertiesDlg::VolumePercent(int32_t audioLevel) {
  return static_cast<int>(static_cast<double>(static_cast<DWORD>(audioLevel) & 0xFFFFu) * (1.0 / 65535.0) * 100.0);
}

void CPropertiesDlg::SetSlider(int slider, int text, int value) {
  if (!View()) return;
  View()->SetSlider(slider, value);
  View()->SetText(text, std::to_string(value));
}

int CPropertiesDlg::OnInitDialog() {
  IDialogView* view = View();
  if (!Engine()) {
    Beep(MB_ICONERROR);
    Message("Cannot connect to the Engine object", MB_ICONERROR);
    EndDialog(0);
    return 0;
  }
  FillModeList(Engine()->CurrentMode());
  FillLexiconList();
  view->Enable(kReset, true);
  // The ranges have to be set before Refresh: a Qt slider starts with 0 to 99 and would cut a
  // value of 100 to 99.
  for (int id : {kPitch, kDynamics, kAspiration, kRate, kVolume}) view->SetSliderRange(id, 0, 100, 10, 1, 10);
  view->SetLimit(kSample, 900);
  view->Enable(kSay, false);
  Refresh();
  return CTTSDialog::OnInitDialog();
}

void CPropertiesDlg::Refresh() {
  IDialogEngine* engine = Engine();
  IDialogView* view = View();
  if (!engine || !view) return;
  SetSlider(kPitch, kPitchText, engine->GetAttribute(IDialogEngine::kPitch));
  SetSlider(kDynamics, kDynamicsText, engine->GetAttribute(IDialogEngine::kDynamics));
  SetSlider(kAspiration, kAspirationText, engine->GetAttribute(IDialogEngine::kAspiration));
  FillReadingModeList(engine->GetAttribute(IDialogEngine::kTextFlags));
  SetSlider(kRate, kRateText, engine->GetAttribute(IDialogEngine::kSpeed));
  SetSlider(kVolume, kVolumeText, VolumePercent(engine->GetAttribute(IDialogEngine::kAudioLevel)));
  view->SetChecked(kPause, engine->GetAttribute(IDialogEngine::kPauseOn) == 1);
  const std::string escape = engine->EscapeText().substr(0, 3);
  if (!escape.empty()) view->SetText(kPrefix, escape);
}

void CPropertiesDlg::FillModeList(int select) {
  modes_.Clear();
  if (IDialogEngine* engine = Engine()) {
    const int count = engine->ModeCount();
    // A mode whose name can't be read gets no row, so rows and engine indexes can drift apart: if
    // mode 1 is skipped, row 1 is mode 2. The engine index is therefore kept as the entry's
    // number.
    for (int i = 0; i < count; ++i) {
      std::string name;
      if (engine->ModeName(i, &name)) modes_.Add(name, {}, i);
    }
  }
  if (View()) ShowList(View(), kModeList, modes_, select == -1 ? -1 : modes_.FindNumber(select));
}

void CPropertiesDlg::FillLexiconList() {
  lexicons_.Clear();
  int select = -1;
  // Paths are compared as strings, so the folder and the loaded lexicon's path both get forward
  // slashes. File names are appended directly, so LexiconDir has to end in a separator.
  const std::string dir = Slashes(LexiconDir());
  if (!dir.empty()) {
    lexicons_.Add("<none>");
    // Each suffix is a pass of its own, so the sorted .ulx files come before the sorted .plx
    // files. A folder that can't be opened sets the error code and adds no names.
    for (const char* suffix : {".ulx", ".plx"}) {
      std::error_code error;
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::error_code typeError;
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(typeError) && HasSuffixNoCase(name, suffix)) names.push_back(name);
      }
      std::sort(names.begin(), names.end());
      for (const auto& name : names) lexicons_.Add(name, dir + name);
    }
    select = lexicons_.FindData({});
    if (Engine() && Engine()->HasLexicon()) {
      const std::string current = Slashes(Engine()->LexiconPath());
      select = lexicons_.FindData(current);
      // A loaded lexicon from outside the folder still gets a row, with its full path as text and
      // data, so that the list can show it as selected.
      if (select < 0) select = lexicons_.Add(current, current);
    }
  }
  if (View()) ShowList(View(), kLexiconList, lexicons_, select);
}

void CPropertiesDlg::FillReadingModeList(int32_t flags) {
  readingModes_.Clear();
  readingModes_.Add("Sentence Mode", {}, 8);
  readingModes_.Add("Letter Mode", {}, 1);
  int select = -1;
  // Bit 1 is tested first and wins: flags 9 select Letter Mode, 8 selects Sentence Mode, and flags
  // with neither bit leave the list unselected.
  if (flags & 1)
    select = readingModes_.FindNumber(1);
  else if (flags & 8)
    select = readingModes_.FindNumber(8);
  if (View()) ShowList(View(), kReadingList, readingModes_, select);
}

void CPropertiesDlg::ResetVoice() {
  if (!Engine()) return;
  Engine()->ResetVoice();
  Refresh();
}

void CPropertiesDlg::SaySample() {
  if (!Engine() || !View()) return;
  const std::string text = View()->GetText(kSample).substr(0, 255);
  if (text.empty()) return;
  if (Engine()->Speak(text, 1) < 0) {
    Beep(MB_ICONWARNING);
    Message("Failed to play sample test.", MB_ICONWARNING);
  }
}

void CPropertiesDlg::OnHScroll(int id, int code, int thumb) {
  IDialogEngine* engine = Engine();
  IDialogView* view = View();
  if (!engine || !view) return;
  // GetSlider gives the value from before the action, so the step is added here: a page step from
  // 40 is 40 + 10 = 50. The text and the notification follow when the engine accepts the new
  // position.
  const int position = ScrollPosition(code, view->GetSlider(id), thumb, 0, 100);
  switch (id) {
    case kRate:
      if (engine->SetAttribute(IDialogEngine::kSetRate, static_cast<DWORD>(position))) {
        SetSlider(kRate, kRateText, position);
        engine->NotifyChange(5, 1);
      }
      break;
    case kVolume:
      if (engine->SetAttribute(IDialogEngine::kSetVolume, VolumeLevel(position))) {
        SetSlider(kVolume, kVolumeText, position);
        engine->NotifyChange(5, 3);
      }
      break;
    case kPitch:
    case kDynamics:
    case kAspiration: {
      const int index = id - kPitch + 1;
      if (engine->SetVoiceParameter(index, position)) {
        SetSlider(id, kPitchText + index - 1, position);
        engine->NotifyChange(6, index);
      }
      break;
    }
    default:
      break;
  }
}

// Relies on OnCommand having checked the engine and the view. After a switch the mode, the voice
// values and the lexicons are read again; after a refusal the list, which already shows the user's
// pick, is put back to the engine's mode.
void CPropertiesDlg::ChangeMode() {
  IDialogEngine* engine = Engine();
  const int selected = View()->ListSelected(kModeList);
  if (!modes_.Valid(selected)) return;
  const int index = static_cast<int>(modes_.At(selected).number);
  if (index < 0 || index >= engine->ModeCount()) return;
  engine->NotifyChange(1, -1);
  if (engine->SetMode(index)) {
    FillModeList(engine->CurrentMode());
    ResetVoice();
    FillLexiconList();
  } else {
    Message("Cannot switch language while processing is active", MB_ICONERROR);
    View()->ListSelect(kModeList, modes_.FindNumber(engine->CurrentMode()));
  }
}

void CPropertiesDlg::ChooseLexicon() {
  const int selected = View()->ListSelected(kLexiconList);
  // No selection and a row with an empty path are treated alike: both unload the lexicon.
  const std::string path = lexicons_.Valid(selected) ? lexicons_.At(selected).data : std::string();
  if (path.empty()) {
    Engine()->UnloadLexicon();
  } else if (!Engine()->LoadLexicon(path)) {
    Message("Error loading the lexicon file.", MB_ICONWARNING);
  }
}

int CPropertiesDlg::OnCommand(int id, int notification) {
  IDialogEngine* engine = Engine();
  IDialogView* view = View();
  if (!engine || !view) return 0;
  const char* title = Title() ? Title()->c_str() : nullptr;
  switch (id) {
    case kAbout:
      if (notification == kNotifyClicked) {
        CAboutDlg about(engine, Ui(), this, title);
        about.DoModal();
      }
      return 1;
    case kReadingList:
      if (notification == kNotifySelChange) {
        const int selected = view->ListSelected(kReadingList);
        if (readingModes_.Valid(selected)) {
          engine->SetReadingMode(static_cast<int>(readingModes_.At(selected).number));
          engine->NotifyChange(3, -1);
        }
      }
      return 1;
    case kSay:
      if (notification == kNotifyClicked) SaySample();
      return 1;
    case kLexicon:
      if (notification == kNotifyClicked) {
        CLexiconBrowserDlg browser(engine, Ui(), this, title);
        browser.DoModal();
        // The browser may have changed the files or the loaded lexicon, so the list is read again.
        FillLexiconList();
      }
      return 1;
    case kModeList:
      if (notification == kNotifySelChange) ChangeMode();
      return 1;
    case kReset:
      if (notification == kNotifyClicked) ResetVoice();
      return 1;
    case kSample:
      if (notification == kNotifyChange) view->Enable(kSay, !view->GetText(kSample).empty());
      return 1;
    case kLexiconList:
      if (notification == kNotifySelChange) ChooseLexicon();
      return 1;
    case kPause:
      if (notification == kNotifyClicked) {
        engine->SetAttribute(IDialogEngine::kSetPause, view->IsChecked(kPause) ? 1 : 0);
        engine->NotifyChange(5, 2);
      }
      return 1;
    case kPrefix:
      if (notification == kNotifyChange) {
        const std::string text = view->GetText(kPrefix);
        // An emptied edit is passed over, so clearing the field to type a new prefix sends nothing
        // to the engine.
        if (!text.empty()) {
          engine->SetEscapeText(text.substr(0, 3));
          engine->NotifyChange(4, 1);
        }
      }
      return 1;
    default:
      return CTTSDialog::OnCommand(id, notification);
  }
}
