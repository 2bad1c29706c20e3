// The engine properties dialog (template 103): voice mode, user lexicon,
// reading mode, rate, volume, pause, pitch, dynamics, aspiration, phonetic
// prefix and a sample text, each change applied to the engine at once and
// announced with NotifyChange. Opens the About box and the lexicon browser.
#pragma once

#include "dlgcore.h"

class CPropertiesDlg : public CTTSDialog {
 public:
  CPropertiesDlg(IDialogEngine* engine, IDialogUi* ui, CTTSDialog* parent, const char* title)
      : CTTSDialog(103, engine, ui, parent, title) {}

  int OnInitDialog() override;
  int OnCommand(int id, int notification) override;
  void OnHScroll(int id, int code, int thumb) override;

  // Trackbar arithmetic: the position a scroll code gives from the read
  // one, clamped to the range; the volume level of a position and the
  // position shown for a level.
  static int ScrollPosition(int code, int position, int thumb, int minimum, int maximum);
  static DWORD VolumeLevel(int position);
  static int VolumePercent(int32_t audioLevel);

  const CListMirror& Modes() const { return modes_; }
  const CListMirror& Lexicons() const { return lexicons_; }
  const CListMirror& ReadingModes() const { return readingModes_; }

  void FillModeList(int select);
  void FillLexiconList();
  void FillReadingModeList(int32_t flags);
  void ResetVoice();
  void SaySample();
  void Refresh();  // every control again from the engine

 private:
  void SetSlider(int slider, int text, int value);
  void ChangeMode();
  void ChooseLexicon();

  CListMirror modes_;
  CListMirror lexicons_;
  CListMirror readingModes_;
};
