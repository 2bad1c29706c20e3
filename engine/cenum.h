// The engine's mode enumerator: lists the process's mode table as speech
// API mode records (ITTSEnumW/A), finds the mode nearest a wanted record
// (ITTSFindW/A) and selects a mode, which makes one engine object bound to
// the caller's audio destination (through MakeEngineObject).
//
// It keeps only a position in the mode table. Counted as a live object of
// the module; its reference count is plain (apartment-threaded).
//
// Arguments: a null out pointer (Select's and Clone's, Find's found record,
// Next's array when n > 0) is E_INVALIDARG before anything else. Skip adds
// in 64 bits and stops at the end. Find takes the first mode of the least
// distance (distances saturate), so it fails (TTSERR_INVALIDMODE) only when
// the table is empty; a null wanted record scores every mode 0 in both
// widths; a null rank record takes the default weights.
#pragma once

#include <cstdint>

#include "speech/speechapi.h"

class CModeTable;
class CTTSResourceManager;

class CEnum final : public ITTSEnumW, public ITTSEnumA, public ITTSFindW, public ITTSFindA {
 public:
  CEnum(CModeTable* modes, CTTSResourceManager* resources, int32_t position = 0);
  ~CEnum();
  CEnum(const CEnum&) = delete;
  CEnum& operator=(const CEnum&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Next(ULONG n, TTSMODEINFOW* modes, ULONG* fetched) override;
  HRESULT Next(ULONG n, TTSMODEINFOA* modes, ULONG* fetched) override;
  HRESULT Skip(ULONG n) override;
  HRESULT Reset() override;
  HRESULT Clone(ITTSEnumW** clone) override;
  HRESULT Clone(ITTSEnumA** clone) override;
  HRESULT Select(GUID modeId, ITTSCentralW** central, IUnknown* audio) override;
  HRESULT Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) override;
  HRESULT Find(TTSMODEINFOW* wanted, TTSMODEINFORANK* rank, TTSMODEINFOW* found) override;
  HRESULT Find(TTSMODEINFOA* wanted, TTSMODEINFORANK* rank, TTSMODEINFOA* found) override;

  int32_t Position() const { return m_position; }

 private:
  HRESULT MakeClone(REFIID iid, void** clone);
  HRESULT SelectAs(const GUID& modeId, REFIID iid, void** central, IUnknown* audio, const char* entering);
  // The index of the first mode of least distance, or -1 for an empty table.
  int32_t Nearest(const void* wanted, bool wide, const TTSMODEINFORANK* rank);

  ULONG m_refs = 0;
  int32_t m_position;
  CModeTable* m_modes;
  CTTSResourceManager* m_resources;
};
