// The library's one entry point.
#include <QApplication>
#include <QThread>

#include "lexbrowser.h"
#include "module/module.h"
#include "propsdlg.h"
#include "qtui.h"

namespace {

template <class Dialog>
HRESULT Show(IDialogEngine* engine, CQtDialogUi* ui, const char* title) {
  Dialog dialog(engine, ui, nullptr, title);
  if (!dialog.IsRegistered()) return E_OUTOFMEMORY;
  dialog.DoModal();
  return S_OK;
}

}  // namespace

PRL_EXPORT HRESULT PrlShowDialog(int32_t kind, IDialogEngine* engine, void* parent, const char* title) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || QThread::currentThread() != app->thread()) return E_FAIL;
  // The parent is only compared, never used, until it is known to be one of
  // the application's live widgets.
  QWidget* root = nullptr;
  for (QWidget* widget : QApplication::allWidgets())
    if (static_cast<void*>(widget) == parent) root = widget;
  if (root == nullptr) return E_INVALIDARG;
  CQtDialogUi ui(root);
  switch (kind) {
    case kPrlDialogAbout:
      return Show<CAboutDlg>(engine, &ui, title);
    case kPrlDialogGeneral:
      return Show<CPropertiesDlg>(engine, &ui, title);
    case kPrlDialogLexicon:
      return Show<CLexiconBrowserDlg>(engine, &ui, title);
    default:
      return E_INVALIDARG;
  }
}
