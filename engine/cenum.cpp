/*
 * Serves a mode table it does not own through one integer cursor, with the wide and narrow entry
 * points funnelled into shared helpers. Next, Skip and Reset move that cursor, and a clone starts
 * from its current value; Select and Find search the table without reading or changing it. A new
 * object holds zero references, so its creator must take the first one through QueryInterface or
 * delete the object directly.
 */
#include "cenum.h"

#include <cstring>
#include <new>

#include "enginemaker.h"
#include "guid.h"
#include "modetable.h"
#include "processlog.h"
#include "shared.h"

CEnum::CEnum(CModeTable* modes, CTTSResourceManager* resources, int32_t position)
    : m_position(position), m_modes(modes), m_resources(resources) {
  EngineObjectCreated();
}

CEnum::~CEnum() { EngineObjectDestroyed(); }

HRESULT CEnum::QueryInterface(REFIID iid, void** object) {
  HRESULT hr = E_NOINTERFACE;
  if (!object) {
    hr = E_INVALIDARG;
  } else {
    *object = nullptr;
    // Each base interface has its own address inside the object, so the casts pick the matching
    // one. IUnknown always maps to the ITTSEnumW base, because COM clients compare IUnknown
    // pointers to tell whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_ITTSEnumW)
      *object = static_cast<ITTSEnumW*>(this);
    else if (iid == IID_ITTSEnumA)
      *object = static_cast<ITTSEnumA*>(this);
    else if (iid == IID_ITTSFindW)
      *object = static_cast<ITTSFindW*>(this);
    else if (iid == IID_ITTSFindA)
      *object = static_cast<ITTSFindA*>(this);
    if (*object) {
      AddRef();
      hr = S_OK;
    }
  }
  char name[64];
  IidName(iid, name, sizeof name);
  ProcessLogWrite(36, name, hr);
  return hr;
}

ULONG CEnum::AddRef() {
  ++m_refs;
  ProcessLogWrite(40, "CEnum", static_cast<int32_t>(m_refs));
  return m_refs;
}

ULONG CEnum::Release() {
  --m_refs;
  ProcessLogWrite(41, "CEnum", static_cast<int32_t>(m_refs));
  if (m_refs == 0) {
    delete this;
    // The count is a member and is gone after the delete, so a literal zero is returned.
    return 0;
  }
  return m_refs;
}

namespace {

// Fills up to n records and moves the caller's cursor past them. With five modes, position 3 and n
// = 4, two records are filled, the cursor ends at 5, fetched gets 2 and the result is S_FALSE; the
// other two stay zeroed. With n = 0 a null array is accepted and the result is S_OK.
template <typename Info, typename Copy>
HRESULT NextOf(int32_t& position, ULONG n, Info* modes, ULONG* fetched, Copy copy) {
  if (n > 0 && !modes) return E_INVALIDARG;
  if (n > 0) std::memset(static_cast<void*>(modes), 0, sizeof(Info) * n);
  ULONG filled = 0;
  // The cursor moves only after a successful copy, so a refused index is tried again by the next
  // call.
  while (filled < n && copy(position, modes[filled])) {
    ++filled;
    ++position;
  }
  if (fetched) *fetched = filled;
  return filled == n ? S_OK : S_FALSE;
}

}  // namespace

HRESULT CEnum::Next(ULONG n, TTSMODEINFOW* modes, ULONG* fetched) {
  return NextOf(m_position, n, modes, fetched,
                [this](int32_t i, TTSMODEINFOW& out) { return m_modes->GetModeInfoW(i, out) != 0; });
}

HRESULT CEnum::Next(ULONG n, TTSMODEINFOA* modes, ULONG* fetched) {
  return NextOf(m_position, n, modes, fetched,
                [this](int32_t i, TTSMODEINFOA& out) { return m_modes->GetModeInfoA(i, out) != 0; });
}

HRESULT CEnum::Skip(ULONG n) {
  const int64_t count = m_modes->GetCount();
  int64_t next = static_cast<int64_t>(m_position) + n;
  if (next > count) next = count;
  m_position = static_cast<int32_t>(next);
  // S_FALSE tells that the cursor is now at the end: with five modes and position 3, Skip(1) gives
  // S_OK and Skip(2) gives S_FALSE.
  return next == count ? S_FALSE : S_OK;
}

HRESULT CEnum::Reset() {
  m_position = 0;
  return S_OK;
}

HRESULT CEnum::MakeClone(REFIID iid, void** clone) {
  if (!clone) return E_INVALIDARG;
  *clone = nullptr;
  auto* e = new (std::nothrow) CEnum(m_modes, m_resources, m_position);
  if (!e) return E_OUTOFMEMORY;
  const HRESULT hr = e->QueryInterface(iid, clone);
  // A failed query took no reference, so the clone is deleted directly; Release would decrement a
  // count of zero.
  if (FAILED(hr)) delete e;
  return hr;
}

HRESULT CEnum::Clone(ITTSEnumW** clone) { return MakeClone(IID_ITTSEnumW, reinterpret_cast<void**>(clone)); }
HRESULT CEnum::Clone(ITTSEnumA** clone) { return MakeClone(IID_ITTSEnumA, reinterpret_cast<void**>(clone)); }

HRESULT CEnum::SelectAs(const GUID& modeId, REFIID iid, void** central, IUnknown* audio, const char* entering) {
  if (!central) return E_INVALIDARG;
  *central = nullptr;
  ProcessLogWrite(20, entering, 0);
  const int32_t index = m_modes->FindByModeID(modeId);
  ProcessLogWrite(20, "Mode Index Found:", index);
  // A negative index ends here as an invalid mode, so no engine object is attempted for it.
  const HRESULT hr =
      index < 0 ? TTSERR_INVALIDMODE : MakeEngineObject(m_modes, m_resources, index, audio, iid, central);
  if (FAILED(hr)) *central = nullptr;
  ProcessLogWrite(20, "Return value:", hr);
  return hr;
}

HRESULT CEnum::Select(GUID modeId, ITTSCentralW** central, IUnknown* audio) {
  return SelectAs(modeId, IID_ITTSCentralW, reinterpret_cast<void**>(central), audio, "Entering (W)");
}

HRESULT CEnum::Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) {
  return SelectAs(modeId, IID_ITTSCentralA, reinterpret_cast<void**>(central), audio, "Entering (A)");
}

int32_t CEnum::Nearest(const void* wanted, bool wide, const TTSMODEINFORANK* rank) {
  const int32_t count = m_modes->GetCount();
  int32_t best = -1;
  DWORD bestDistance = 0;
  for (int32_t i = 0; i < count; ++i) {
    DWORD d = 0;
    if (wanted)
      d = wide ? m_modes->CompareW(i, static_cast<const TTSMODEINFOW*>(wanted), rank)
               : m_modes->Compare(i, static_cast<const TTSMODEINFOA*>(wanted), rank);
    // The first mode is taken whatever its distance, so the initial bestDistance is never
    // compared. The strict comparison keeps the earliest of equals: distances 7, 3, 3 give index
    // 1.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

HRESULT CEnum::Find(TTSMODEINFOW* wanted, TTSMODEINFORANK* rank, TTSMODEINFOW* found) {
  if (!found) return E_INVALIDARG;
  const int32_t best = Nearest(wanted, true, rank);
  // The test for -1 comes first, so an empty table never reaches the record copy; a failed copy
  // reports the same error.
  if (best < 0 || !m_modes->GetModeInfoW(best, *found)) return TTSERR_INVALIDMODE;
  return S_OK;
}

HRESULT CEnum::Find(TTSMODEINFOA* wanted, TTSMODEINFORANK* rank, TTSMODEINFOA* found) {
  if (!found) return E_INVALIDARG;
  const int32_t best = Nearest(wanted, false, rank);
  if (best < 0 || !m_modes->GetModeInfoA(best, *found)) return TTSERR_INVALIDMODE;
  return S_OK;
}
