/*
 * Keeps each dialog in a table of eight slots shared by the whole process and runs it through the
 * view and services it was given. The constructor takes a slot, DoModal refuses to run without
 * one, and the destructor frees it; liveMutex guards each walk over the table. RunModal hands back
 * the result that DoModal keeps, while EndDialog only tells the view to close. The list mirror
 * holds the sorted items, so an index it returns is the row to use in the view.
 */
#include "dlgcore.h"

#include <array>
#include <mutex>

#include "base/text.h"
#include "registry/registry.h"

namespace {

std::mutex liveMutex;
std::array<CTTSDialog*, CTTSDialog::kMaxLive> liveTable{};

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         Cp1252CompareNoCase(std::string_view(text).substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

int CListMirror::Add(const std::string& text, const std::string& data, intptr_t number) {
  // Stepping past equal texts as well puts a new one behind them: with "a" and "B" held, adding
  // "b" stops at 2.
  size_t at = 0;
  while (at < items_.size() && Cp1252CompareNoCase(items_[at].text, text) <= 0) ++at;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Item{text, data, number});
  return static_cast<int>(at);
}

int CListMirror::FindNumber(intptr_t number) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i).number == number) return i;
  return -1;
}

int CListMirror::FindData(const std::string& data) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i).data == data) return i;
  return -1;
}

int CListMirror::FindTextNoCase(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (Cp1252CompareNoCase(At(i).text, text) == 0) return i;
  return -1;
}

int CListMirror::FindPrefixNoCase(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (StartsWithNoCase(At(i).text, text)) return i;
  return -1;
}

// A full table is not reported here: Register's result is dropped, and callers learn of it from
// IsRegistered or from DoModal's -1.
CTTSDialog::CTTSDialog(int templateNo, IDialogEngine* engine, IDialogUi* ui, CTTSDialog* parent, const char* title)
    : parent_(parent), template_(templateNo), engine_(engine), ui_(ui), lexiconDir_(ReadLexiconDir()) {
  SetTitle(title);
  Register();
}

CTTSDialog::~CTTSDialog() { Unregister(); }

std::string CTTSDialog::ReadLexiconDir() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kestrel-Parlora AB\\Parlora 470", 0, KEY_READ, &key) != 0) return {};
  std::string dir;
  DWORD type = 0;
  DWORD size = 0;
  // The first query asks only for type and size, the second reads into a buffer of that size.
  if (RegQueryValueExA(key, "LexiconDir", nullptr, &type, nullptr, &size) == 0 && type == REG_SZ && size > 0) {
    std::string buffer(size, '\0');
    if (RegQueryValueExA(key, "LexiconDir", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) == 0) {
      buffer.resize(std::min<size_t>(size, buffer.size()));
      // Copying up to the first NUL drops a stored terminator: "/opt/lex" held in 9 bytes gives 8
      // characters, then 9 with the slash added below.
      dir.assign(buffer.c_str());
    }
  }
  RegCloseKey(key);
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

// Null and "" differ: null leaves the caption alone in OnInitDialog, while "" sets an empty one.
void CTTSDialog::SetTitle(const char* title) {
  hasTitle_ = title != nullptr;
  title_ = title ? title : "";
}

bool CTTSDialog::Register() {
  std::lock_guard<std::mutex> lock(liveMutex);
  for (auto& slot : liveTable) {
    if (slot == nullptr) {
      slot = this;
      return true;
    }
  }
  return false;
}

bool CTTSDialog::Unregister() {
  std::lock_guard<std::mutex> lock(liveMutex);
  for (auto& slot : liveTable) {
    if (slot == this) {
      slot = nullptr;
      return true;
    }
  }
  return false;
}

bool CTTSDialog::IsRegistered() const {
  std::lock_guard<std::mutex> lock(liveMutex);
  for (auto* slot : liveTable)
    if (slot == this) return true;
  return false;
}

CTTSDialog* CTTSDialog::FromHandle(const IDialogView* view) {
  // A registered dialog with no view attached holds null too, so a null handle would otherwise
  // match it.
  if (view == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(liveMutex);
  for (auto* slot : liveTable)
    if (slot != nullptr && slot->view_ == view) return slot;
  return nullptr;
}

int CTTSDialog::LiveCount() {
  std::lock_guard<std::mutex> lock(liveMutex);
  int count = 0;
  for (auto* slot : liveTable) count += slot != nullptr;
  return count;
}

int CTTSDialog::DoModal() {
  if (template_ == 0) return result_;
  if (!IsRegistered() || ui_ == nullptr) {
    result_ = -1;
    return result_;
  }
  result_ = ui_->RunModal(*this);
  return result_;
}

void CTTSDialog::EndDialog(int result) {
  if (view_) view_->End(result);
}

int CTTSDialog::OnInitDialog() {
  if (view_ && hasTitle_) view_->SetCaption(title_);
  return 1;
}

int CTTSDialog::OnCommand(int id, int notification) {
  (void)notification;
  if (id == IDOK) return OnOK();
  if (id == IDCANCEL) return OnCancel();
  return 0;
}

int CTTSDialog::OnOK() {
  EndDialog(1);
  return 1;
}

int CTTSDialog::OnCancel() {
  EndDialog(0);
  return 1;
}

// Without services the answer is 0, which is none of the ID codes, so a question counts as not
// confirmed.
int CTTSDialog::Message(const std::string& text, UINT style) { return ui_ ? ui_->Message(*this, text, style) : 0; }

void CTTSDialog::Beep(UINT kind) {
  if (ui_) ui_->Beep(kind);
}

// ---- About box ----

int CAboutDlg::OnInitDialog() {
  if (IDialogView* view = View()) {
    view->SetText(1007, "Parlora 470");
    view->SetText(1024, "Version 2.2 (February 2002)");
    titleFont_ = view->SetTitleFont(1007, true);
  }
  return CTTSDialog::OnInitDialog();
}

void CAboutDlg::OnDestroy() {
  // The font is put back only if the view reported setting it.
  if (titleFont_ && View()) View()->SetTitleFont(1007, false);
  titleFont_ = false;
}
