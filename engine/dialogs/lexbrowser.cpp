/*
 * Lets the user browse and edit the engine's user lexicon in two stages: SaveEntry puts the edited
 * fields into the lexicon the engine holds, and SaveLexiconFile has the engine write that to disk.
 * OnCommand routes the control events to these steps, which share three flags (modified_, new_,
 * editing_) and the sorted entries_ that mirror the list. Steps that can lose an edit first go
 * through SaveEntry or QuerySaveLexicon, where 1 means go on and 0 means stay. After the flags,
 * the list or the lexicon change, UpdateControls must run, since it derives the state of the
 * buttons and fields from them.
 */
#include "lexbrowser.h"

namespace {

constexpr int kList = 1003, kFileName = 1004, kModeName = 1005;
constexpr int kNewEntry = 1022, kEditEntry = 1023, kDeleteEntry = 1024, kSayEntry = 1025;
constexpr int kName = 1026, kTranslation = 1027, kTranscription = 1028;
constexpr int kSave = 1018, kDiscard = 1019, kSayTranslation = 1016, kSuggest = 5, kSayTranscription = 1017, kCopy = 6;
constexpr int kNewFile = 1008, kOpenFile = 1020, kSaveFile = 1021;
constexpr size_t kMaxText = 511;

}  // namespace

// Template 0 would make the base DoModal show nothing, so this class has its own, which runs the
// file chooser instead.
CLexiconFileDlg::CLexiconFileDlg(IDialogEngine* engine, IDialogUi* ui, CTTSDialog* owner, const char* title, bool open)
    : CTTSDialog(0, engine, ui, owner, title) {
  choice_.title = open ? "Open Lexicon" : "Create Lexicon";
  choice_.filter = "Parlora User Lexicon (*.ulx *.plx)";
  choice_.suffix = "ulx";
  choice_.directory = LexiconDir();
  choice_.open = open;
}

int CLexiconFileDlg::DoModal() {
  path_.clear();
  fileTitle_.clear();
  std::string path;
  // The chooser takes a slot in the live table beside the browser that owns it. With the table
  // full it returns 0 without asking, just as for a cancelled choice, and both paths stay empty.
  if (!Engine() || !Ui() || !IsRegistered() || !Ui()->ChooseFile(*this, choice_, &path) || path.empty()) return 0;
  path_ = path;
  // "/lex/my.ulx" gives the title "my.ulx"; a path without a separator is its own title.
  const size_t slash = path.find_last_of("/\\");
  fileTitle_ = slash == std::string::npos ? path : path.substr(slash + 1);
  return 1;
}

int CLexiconBrowserDlg::OnInitDialog() {
  if (!Engine()) {
    Beep(MB_ICONERROR);
    Message("Cannot connect to the Engine object!", MB_ICONERROR);
    EndDialog(0);
    return 0;
  }
  View()->SetLimit(kName, static_cast<int>(kMaxText));
  View()->SetLimit(kTranslation, static_cast<int>(kMaxTranslation));
  FillEntryList();
  UpdateControls();
  return CTTSDialog::OnInitDialog();
}

// Rows go into the view in the order of entries_, so row i in the list is entries_.At(i).
// GetSelectedName relies on this, and both must be refilled together.
void CLexiconBrowserDlg::FillEntryList() {
  entries_.Clear();
  if (Engine() && Engine()->HasLexicon())
    for (const auto& word : Engine()->LexiconWords()) entries_.Add(word);
  if (IDialogView* view = View()) {
    view->ListClear(kList);
    for (int i = 0; i < entries_.Count(); ++i) view->ListInsert(kList, i, entries_.At(i).text);
  }
}

bool CLexiconBrowserDlg::GetSelectedName(std::string* name) {
  // Cleared first, so that callers which ignore the result, as SelectionChanged does, get an empty
  // name when no row is selected.
  name->clear();
  const int selected = View() ? View()->ListSelected(kList) : -1;
  if (!entries_.Valid(selected)) return false;
  *name = entries_.At(selected).text;
  return !name->empty();
}

// An empty word blanks the fields, and only then does isNew count; a named entry is never new.
// Without a lexicon it returns 0 and leaves fields and flags as they were.
int CLexiconBrowserDlg::ShowEntry(const std::string& word, bool isNew) {
  if (!Engine() || !Engine()->HasLexicon() || !View()) return 0;
  if (!word.empty()) {
    std::string translation;
    if (!Engine()->GetEntry(word, &translation)) translation.clear();
    View()->SetText(kName, word);
    View()->SetText(kTranslation, translation);
    modified_ = new_ = false;
  } else {
    View()->SetText(kName, {});
    View()->SetText(kTranslation, {});
    modified_ = false;
    new_ = isNew;
  }
  return 1;
}

// Returns 1 when the caller may go on and 0 when it must stay with the entry. Answering No also
// gives 1 but leaves modified_ set, so the callers that ask clear it themselves.
int CLexiconBrowserDlg::SaveEntry(bool ask) {
  if (!modified_) return 1;
  if (ask) {
    Beep(MB_ICONQUESTION);
    const int answer =
        Message("The current entry has been edited.\n\nDo you want to save it?", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return 1;
    if (answer != IDYES) return 0;
  }
  std::string selected;
  // An existing entry needs a selected row; a new one has none yet.
  if (!new_ && !GetSelectedName(&selected)) return 0;
  const std::string name = View()->GetText(kName).substr(0, kMaxText);
  const std::string translation = View()->GetText(kTranslation).substr(0, kMaxText);
  if (name.empty()) {
    Beep(MB_ICONWARNING);
    Message("The edited entry does not have a name.\n\nGive it a name of at least one character.", MB_ICONWARNING);
    View()->Focus(kName);
    return 0;
  }
  // The lexicon file holds one entry a line, the word up to the first blank:
  // such a name or translation would come back as other entries.
  if (name.find_first_of(" \t\r\n\v\f") != std::string::npos) {
    Beep(MB_ICONWARNING);
    Message("The name of an entry is one word: it cannot hold spaces, tabs or line breaks.", MB_ICONWARNING);
    View()->Focus(kName);
    return 0;
  }
  if (translation.find_first_of("\r\n") != std::string::npos) {
    Beep(MB_ICONWARNING);
    Message("The translation must be on one line.", MB_ICONWARNING);
    View()->Focus(kTranslation);
    return 0;
  }
  // The cut to 511 above does not hide an overlong text: 300 characters stay 300 and 600 become
  // 511, both over 255 and refused.
  if (translation.size() > kMaxTranslation) {
    Beep(MB_ICONWARNING);
    Message("The translation is longer than 255 characters.", MB_ICONWARNING);
    View()->Focus(kTranslation);
    return 0;
  }
  // An empty translation is allowed, but only after a Yes; No is the default button.
  if (translation.empty()) {
    Beep(MB_ICONQUESTION);
    const int answer =
        Message("This entry will be translated to nothing (it has an empty translation string).\n\nIs this correct?",
                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) {
      View()->Focus(kTranslation);
      return 0;
    }
  }
  // On failure the flags stay set, so the text remains open for another try.
  if (!Engine()->CreateEntry(name, translation)) {
    Beep(MB_ICONWARNING);
    Message("Failed to save current edited entry.", MB_ICONWARNING);
    return 0;
  }
  modified_ = new_ = editing_ = false;
  FillEntryList();
  // The refill may have moved the entry, so its row is looked up by name; -1 selects nothing.
  View()->ListSelect(kList, entries_.FindTextNoCase(name));
  return 1;
}

int CLexiconBrowserDlg::DeleteEntry(bool ask) {
  if (!View()) return 0;
  if (ask) {
    Beep(MB_ICONQUESTION);
    if (Message("Do you want to delete the current entry?", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
      return 0;
  }
  // A new entry is not in the engine yet, so dropping it only refills the list and blanks the
  // fields.
  if (new_) {
    FillEntryList();
    ShowEntry({}, false);
    return 1;
  }
  std::string word;
  if (!GetSelectedName(&word)) return 0;
  if (!Engine()->DeleteEntry(word)) {
    Beep(MB_ICONWARNING);
    Message("Failed to delete current entry.", MB_ICONWARNING);
    return 0;
  }
  FillEntryList();
  ShowEntry({}, false);
  return 1;
}

// Speaks what the field shows, saved or not, up to 511 characters. Empty text returns 0 without a
// message; only a negative result from Speak is reported.
int CLexiconBrowserDlg::SayField(int id) {
  if (!Engine() || !View() || !View()->Has(id)) return 0;
  const std::string text = View()->GetText(id).substr(0, kMaxText);
  if (text.empty()) return 0;
  if (Engine()->Speak(text, 0) < 0) {
    Beep(MB_ICONWARNING);
    Message("Failed to play sample test.", MB_ICONWARNING);
    return 0;
  }
  return 1;
}

void CLexiconBrowserDlg::UpdateControls() {
  IDialogEngine* engine = Engine();
  IDialogView* view = View();
  if (!engine || !view) return;
  std::string mode;
  if (!engine->ModeName(engine->CurrentMode(), &mode)) mode.clear();
  view->SetText(kModeName, mode);
  const bool lexicon = engine->HasLexicon();
  std::string file = lexicon ? engine->LexiconPath() : std::string();
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
  // For "/a/b.ulx" the last slash is at 2, and erasing 3 characters leaves "b.ulx".
  file.erase(0, file.find_last_of("/\\") + 1);  // the file's name
  view->SetText(kFileName, lexicon ? file : "<none>");
  view->Enable(kOpenFile, true);
  view->Enable(kNewFile, true);
  view->Enable(kSaveFile, lexicon && engine->LexiconModified());
  view->Enable(kNewEntry, lexicon && !file.empty() && file != "<none>");
  const bool selected = entries_.Valid(view->ListSelected(kList));
  for (int id : {kEditEntry, kDeleteEntry, kSayEntry}) view->Enable(id, selected);
  // Save and Discard follow modified_, the other buttons follow the text they would use. The
  // transcription stays read-only even here, as it is filled by Suggest alone.
  if (editing_) {
    const bool transcription = !view->GetText(kTranscription).empty();
    view->Enable(kSave, modified_);
    view->Enable(kDiscard, modified_);
    view->Enable(kSayTranslation, !view->GetText(kTranslation).empty());
    view->Enable(kSuggest, !view->GetText(kName).empty());
    view->Enable(kSayTranscription, lexicon && transcription);
    view->Enable(kCopy, transcription);
    view->SetReadOnly(kName, false);
    view->SetReadOnly(kTranslation, false);
    view->SetReadOnly(kTranscription, true);
  } else {
    for (int id : {kSave, kDiscard, kSayTranslation, kSuggest, kSayTranscription, kCopy}) view->Enable(id, false);
    // A suggestion belongs to the edit it was made for and goes when editing ends.
    view->SetText(kTranscription, {});
    for (int id : {kName, kTranslation, kTranscription}) view->SetReadOnly(id, true);
  }
}

void CLexiconBrowserDlg::SelectionChanged() {
  IDialogView* view = View();
  std::string clicked;
  // Read before SaveEntry, which moves the selection to the entry it saved.
  GetSelectedName(&clicked);
  if (modified_) {
    // Saving refills the list and selects the saved entry: the clicked one is
    // selected again afterwards.
    if (!SaveEntry(true)) return;
    // Needed after a No, where SaveEntry returns without touching the flags.
    new_ = editing_ = false;
    int index = -1;
    // Compares exactly, so that "Polish" and "polish" remain different rows; FindTextNoCase would
    // give the first of them.
    for (int i = 0; i < entries_.Count() && index < 0; ++i)
      if (entries_.At(i).text == clicked) index = i;
    view->ListSelect(kList, index);
  }
  // With nothing modified, editing_ is left as it was, so the user can step through entries in
  // edit mode.
  modified_ = false;
  std::string word;
  GetSelectedName(&word);
  ShowEntry(word, false);
  UpdateControls();
}

// The fields still show an entry of the previous lexicon. Dropping the flags along with the text
// keeps that edit from being saved into the new one.
void CLexiconBrowserDlg::ClearAfterFileChange() {
  for (int id : {kTranslation, kTranscription, kName}) View()->SetText(id, {});
  modified_ = new_ = editing_ = false;
  FillEntryList();
  UpdateControls();
}

// Returns 1 for the dialog's own controls even when the notification is of no interest; OK, Cancel
// and unknown numbers go to the base class.
int CLexiconBrowserDlg::OnCommand(int id, int notification) {
  IDialogEngine* engine = Engine();
  IDialogView* view = View();
  if (!engine || !view) return CTTSDialog::OnCommand(id, notification);
  const bool clicked = notification == kNotifyClicked;
  switch (id) {
    case kSuggest:
      if (clicked) {
        const std::string name = view->GetText(kName).substr(0, kMaxText);
        std::string transcription;
        if (name.empty() || !engine->Translate(name, &transcription)) return 1;
        const std::string escape = engine->EscapeText();
        // The escape text goes on both sides: with "~" as escape, "abc" becomes "~abc~".
        if (!escape.empty()) transcription = escape + transcription + escape;
        view->SetText(kTranscription, transcription);
        UpdateControls();
      }
      return 1;
    case kCopy:
      if (clicked) {
        view->SetText(kTranslation, view->GetText(kTranscription));
        // Set by hand, because the change notification stands for edits made by the user, not for
        // SetText.
        modified_ = true;
        UpdateControls();
        view->Focus(kTranslation);
      }
      return 1;
    case kList:
      if (notification == kNotifySelChange) SelectionChanged();
      return 1;
    case kNewEntry:
      if (clicked) {
        if (modified_ && !SaveEntry(true)) return 1;
        modified_ = false;
        view->ListSelect(kList, -1);
        ShowEntry({}, true);
        // Must precede UpdateControls, which unlocks the fields only while editing_ is set; the
        // focus then goes to a field ready for typing.
        new_ = editing_ = true;
        UpdateControls();
        view->Focus(kName);
      }
      return 1;
    case kEditEntry:
      if (clicked) {
        if (modified_ && !SaveEntry(true)) return 1;
        modified_ = false;
        // Set after SaveEntry, since a successful save clears it.
        editing_ = true;
        UpdateControls();
        view->Focus(kTranslation);
      }
      return 1;
    case kDeleteEntry:
      if (clicked && DeleteEntry(true)) UpdateControls();
      return 1;
    case kSayEntry:
    case kSayTranslation:
      if (clicked) SayField(kTranslation);
      return 1;
    case kSayTranscription:
      if (clicked) SayField(kTranscription);
      return 1;
    case kSave:
      if (clicked && SaveEntry(false)) {
        // SaveEntry also returns 1 when nothing was modified, without clearing the flags, so
        // editing is ended here.
        modified_ = new_ = editing_ = false;
        UpdateControls();
        view->Focus(kList);
      }
      return 1;
    case kDiscard:
      if (clicked) {
        modified_ = new_ = editing_ = false;
        FillEntryList();
        // Discarding returns to the first entry, not to the one being edited; an empty list gives
        // -1 and blank fields.
        view->ListSelect(kList, entries_.Count() > 0 ? 0 : -1);
        ShowEntry(entries_.Count() > 0 ? entries_.At(0).text : std::string(), false);
        UpdateControls();
      }
      return 1;
    case kNewFile:
      // The order matters: unsaved changes are settled before the chooser appears, and the fields
      // are cleared only once the engine has the new lexicon.
      if (clicked && QuerySaveLexicon() && NewLexiconFile()) ClearAfterFileChange();
      return 1;
    case kOpenFile:
      if (clicked && QuerySaveLexicon() && OpenLexiconFile()) ClearAfterFileChange();
      return 1;
    case kSaveFile:
      if (clicked) {
        // A pending entry is offered first so that it gets into the file; after a No the lexicon
        // is written without it.
        if (modified_ && !SaveEntry(true)) return 1;
        modified_ = false;
        if (SaveLexiconFile()) UpdateControls();
      }
      return 1;
    case kName:
    case kTranslation:
    case kTranscription:
      if (!editing_ && !new_) return 1;
      if (notification == kNotifySetFocus) {
        view->SelectAll(id);
      } else if (notification == kNotifyChange) {
        std::string selected;
        // Text in the transcription is not part of the entry, so it never marks it modified. An
        // edit counts only for a new entry or a selected one.
        if (id != kTranscription && (new_ || GetSelectedName(&selected))) modified_ = true;
        UpdateControls();
      }
      return 1;
    default:
      return CTTSDialog::OnCommand(id, notification);
  }
}

// Returns 1 even when the dialog stays open, as the command has been handled either way.
int CLexiconBrowserDlg::OnOK() {
  if (QuerySaveLexicon()) EndDialog(1);
  return 1;
}

int CLexiconBrowserDlg::OnCancel() {
  if (QuerySaveLexicon()) EndDialog(0);
  return 1;
}

// Returns 1 when the lexicon may be left: nothing to save, a No, or a successful save. Cancel or a
// failed save gives 0. A pending field edit counts as a change even if the engine's lexicon is
// unmodified.
int CLexiconBrowserDlg::QuerySaveLexicon() {
  IDialogEngine* engine = Engine();
  if (!engine || !engine->HasLexicon() || (!engine->LexiconModified() && !modified_)) return 1;
  Beep(MB_ICONQUESTION);
  const int answer = Message("Current lexicon has been edited in memory.\n\nDo you want to save changes to disk?",
                             MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDNO) return 1;
  if (answer != IDYES) return 0;
  // The entry must reach the engine before the file is written, as SaveLexicon knows nothing of
  // the fields. No question about saving is put again, but the checks in SaveEntry can still stop
  // it.
  if (modified_ && !SaveEntry(false)) return 0;
  return SaveLexiconFile();
}

int CLexiconBrowserDlg::OpenLexiconFile() {
  CLexiconFileDlg chooser(Engine(), Ui(), this, Title() ? Title()->c_str() : nullptr, true);
  // A cancelled choice ends quietly with 0; only a failed load is reported.
  if (!chooser.DoModal()) return 0;
  if (Engine()->LoadLexicon(chooser.GetPathName())) return 1;
  Message("Error loading the lexicon file.", MB_ICONWARNING);
  return 0;
}

int CLexiconBrowserDlg::NewLexiconFile() {
  if (!Engine()) return 0;
  CLexiconFileDlg chooser(Engine(), Ui(), this, Title() ? Title()->c_str() : nullptr, false);
  if (!chooser.DoModal()) return 0;
  if (Engine()->CreateLexicon(chooser.GetPathName())) return 1;
  Beep(MB_ICONWARNING);
  Message("Failed to create lexicon.", MB_ICONWARNING);
  return 0;
}

int CLexiconBrowserDlg::SaveLexiconFile() {
  if (!Engine() || !Engine()->HasLexicon()) return 0;
  if (Engine()->SaveLexicon()) return 1;
  Beep(MB_ICONWARNING);
  Message("Failed to save lexicon.", MB_ICONWARNING);
  return 0;
}
