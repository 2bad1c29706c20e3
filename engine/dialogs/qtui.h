// The Qt side of the dialogs: a view built from a dialog template (each
// control's object name is "ctl" and its number), and the services over Qt
// (message boxes, the beep, the file chooser, the modal run that keeps the
// calling thread's platform loop running).
#pragma once

#include <QDialog>
#include <QHash>
#include <memory>

#include "dlgcore.h"
#include "templates.h"

class QFileDialog;

class CQtDialogView : public QDialog, public IDialogView {
 public:
  CQtDialogView(const DialogTemplate& dialogTemplate, QWidget* parent, CTTSDialog* dialog);

  QWidget* Control(int id) const { return controls_.value(id, nullptr); }
  bool Ended() const { return ended_; }
  int EndResult() const { return endResult_; }
  // Dialog units to pixels in the dialog's font.
  QRect MapDialogRect(int x, int y, int width, int height) const;

  bool Has(int id) override { return controls_.contains(id); }
  void SetCaption(const std::string& text) override;
  void SetText(int id, const std::string& text) override;
  std::string GetText(int id) override;
  void Enable(int id, bool enabled) override;
  bool IsEnabled(int id) override;
  void SetReadOnly(int id, bool readOnly) override;
  void SetLimit(int id, int characters) override;
  void Focus(int id) override;
  void SelectAll(int id) override;
  void SetChecked(int id, bool checked) override;
  bool IsChecked(int id) override;
  void SetSliderRange(int id, int minimum, int maximum, int tick, int line, int page) override;
  void SetSlider(int id, int position) override;
  int GetSlider(int id) override;
  void ListClear(int id) override;
  void ListInsert(int id, int index, const std::string& text) override;
  void ListSelect(int id, int index) override;
  int ListSelected(int id) override;
  bool SetTitleFont(int id, bool big) override;
  void End(int result) override;

  void reject() override;  // Esc and the close box: the dialog's Cancel

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build(const DialogTemplate& dialogTemplate);
  void Command(int id, int notification);

  CTTSDialog* dialog_;
  QHash<int, QWidget*> controls_;
  QHash<int, int> limits_;  // multi-line edits
  int baseX_ = 6, baseY_ = 13;
  bool quiet_ = false;  // changes made by the dialog itself notify nothing
  bool ended_ = false;
  int endResult_ = 0;
};

class CQtDialogUi : public IDialogUi {
 public:
  explicit CQtDialogUi(QWidget* root) : root_(root) {}
  int RunModal(CTTSDialog& dialog) override;
  int Message(CTTSDialog& owner, const std::string& text, UINT style) override;
  void Beep(UINT kind) override;
  bool ChooseFile(CTTSDialog& owner, const FileChoice& choice, std::string* path) override;

  // The chooser as it is shown (tests look at its settings).
  static std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* owner, const FileChoice& choice);
  QWidget* OwnerWidget(const CTTSDialog* dialog) const;

 private:
  QWidget* root_;
};

// The pictures of our own: the product bitmap and the engine's icon.
QPixmap PrlProductPicture(const QSize& size);
QPixmap PrlEngineIcon(const QSize& size);
