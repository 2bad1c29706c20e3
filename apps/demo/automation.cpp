/*
 * Serves text documents to COM clients through a class factory that CDemoAutomation registers and
 * revokes. Each document takes a lock on the CDemoAutomation when made and returns it when its
 * last reference goes. Factory and documents keep a plain reference to that object, so it must
 * outlive them.
 */
#include "demo/automation.h"

#include <atomic>
#include <memory>

#include "demo/textdoc.h"

namespace {

// QueryInterface and reference counting of an object with one interface
// besides IUnknown; the last Release deletes it.
template <typename Interface>
class CSingleInterface : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != iid_) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  explicit CSingleInterface(const IID& iid) : iid_(iid) {}
  virtual ~CSingleInterface() = default;

 private:
  // Held by reference: the IID passed in must outlive the object, as the namespace-scope constants
  // do.
  const IID& iid_;
  // Starts at 1, the reference of whoever called new.
  std::atomic<ULONG> refs_{1};
};

// A text document made for an automation client: no window of its own.
class CTextDocObject final : public CSingleInterface<IUnknown> {
 public:
  explicit CTextDocObject(CDemoAutomation& owner)
      : CSingleInterface(IID_IPrlDemoDocument),
        owner_(owner),
        doc_(std::make_unique<CTextDoc>(QStringLiteral("Text"), nullptr)) {
    owner_.Lock();
    owner_.DocumentMade();
  }

 private:
  ~CTextDocObject() {
    // The document goes before the lock, because Unlock may run the callback for the last lock.
    doc_.reset();
    owner_.Unlock();
  }
  CDemoAutomation& owner_;
  std::unique_ptr<CTextDoc> doc_;
};

class CDocFactory final : public CSingleInterface<IClassFactory> {
 public:
  explicit CDocFactory(CDemoAutomation& owner) : CSingleInterface(IID_IClassFactory), owner_(owner) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* doc = new CTextDocObject(owner_);
    const HRESULT hr = doc->QueryInterface(iid, object);
    // Drops the creation reference. After a successful query the count goes 2 to 1 and the client
    // owns the document; after a failed one it goes 1 to 0, which deletes the document and returns
    // its lock.
    doc->Release();
    return hr;
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      owner_.Lock();
    } else {
      owner_.Unlock();
    }
    return S_OK;
  }

 private:
  ~CDocFactory() = default;
  CDemoAutomation& owner_;
};

}  // namespace

CDemoAutomation::CDemoAutomation(std::function<void()> lastUnlock) : lastUnlock_(std::move(lastUnlock)) {}

CDemoAutomation::~CDemoAutomation() { Revoke(); }

HRESULT CDemoAutomation::Register() {
  if (cookie_ != 0) return S_FALSE;
  if (factory_ == nullptr) factory_ = new CDocFactory(*this);
  const HRESULT hr =
      CoRegisterClassObject(CLSID_PrlDemoDocument, factory_, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  // Keeps registered() false after a failure; the factory stays for another attempt until Revoke
  // releases it.
  if (FAILED(hr)) cookie_ = 0;
  return hr;
}

void CDemoAutomation::Revoke() {
  if (cookie_ != 0) CoRevokeClassObject(cookie_);
  cookie_ = 0;
  if (factory_ != nullptr) factory_->Release();
  factory_ = nullptr;
}

void CDemoAutomation::Lock() { ++locks_; }

void CDemoAutomation::Unlock() {
  // Surplus calls at zero are ignored: after two locks, three unlocks run the callback once, on
  // the second.
  if (locks_ > 0 && --locks_ == 0 && lastUnlock_) lastUnlock_();
}
