// The lexicon browser (template 104) over the engine's current user lexicon:
// the entry list, one entry's editing (Name, Translation), a suggested
// transcription, speaking, and the file commands (New, Open and Save File,
// the question before leaving unsaved changes) with the file chooser.
#pragma once

#include "dlgcore.h"

// The file chooser for a lexicon (no template of its own): opens an existing
// file or names a new one.
class CLexiconFileDlg : public CTTSDialog {
 public:
  CLexiconFileDlg(IDialogEngine* engine, IDialogUi* ui, CTTSDialog* owner, const char* title, bool open);
  int DoModal();  // 1 with a chosen file, else 0
  const std::string& GetPathName() const { return path_; }
  const std::string& GetFileTitle() const { return fileTitle_; }
  const FileChoice& Choice() const { return choice_; }

 private:
  FileChoice choice_;
  std::string fileTitle_;
  std::string path_;
};

class CLexiconBrowserDlg : public CTTSDialog {
 public:
  CLexiconBrowserDlg(IDialogEngine* engine, IDialogUi* ui, CTTSDialog* parent, const char* title)
      : CTTSDialog(104, engine, ui, parent, title) {}

  int OnInitDialog() override;
  int OnCommand(int id, int notification) override;
  int OnOK() override;
  int OnCancel() override;

  void FillEntryList();
  bool GetSelectedName(std::string* name);
  int ShowEntry(const std::string& word, bool isNew);
  int SaveEntry(bool ask);
  int DeleteEntry(bool ask);
  int SayField(int id);
  void UpdateControls();

  int QuerySaveLexicon();
  int OpenLexiconFile();
  int NewLexiconFile();
  int SaveLexiconFile();

  bool EntryModified() const { return modified_; }
  bool NewEntry() const { return new_; }
  bool Editing() const { return editing_; }
  const CListMirror& Entries() const { return entries_; }

  static constexpr size_t kMaxTranslation = 255;

 private:
  void SelectionChanged();
  void ClearAfterFileChange();

  bool modified_ = false;
  bool new_ = false;
  bool editing_ = false;
  CListMirror entries_;
};
