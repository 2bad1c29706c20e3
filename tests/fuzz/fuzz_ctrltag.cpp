// The control-tag parser on arbitrary text, from every start offset: it
// reads nothing past the length it is given (the input is handed over
// without a terminator), consumes within the text and up to a backslash or
// the text's end, and the bounded and the zero-terminated forms agree.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "ctrltag.h"
#include "fuzz_util.h"

namespace {

// What a parse gave, for comparing the two forms.
std::string Summary(const CControlTag &tag, int32_t consumed) {
  std::string s = std::to_string(consumed) + ":" + std::to_string(tag.GetTagId());
  for (int32_t i = 0; i < tag.GetParamCount(); ++i) {
    const TagParam *p = tag.GetParam(i);
    s += "|" + std::string(p->GetName().Text()) + "=" + std::string(p->GetValue().Text());
  }
  return s;
}

int32_t ReferenceInt(const char *text) {
  const long long v = std::strtoll(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void Check(const CControlTag &tag, const uint8_t *data, size_t size, size_t start, int32_t consumed) {
  const size_t left = size - start;
  FUZZ_CHECK(consumed >= 0 && static_cast<size_t>(consumed) <= left, "consumed %d of %zu", consumed, left);
  if (data[start] != '\\') {
    FUZZ_CHECK(consumed == 0, "consumed %d where no tag starts", consumed);
    return;
  }
  if (left == 1) {
    FUZZ_CHECK(consumed == 0, "a single backslash at the end consumed");
    return;
  }
  FUZZ_CHECK(consumed >= 2, "a tag consumed %d characters", consumed);
  const size_t end = start + static_cast<size_t>(consumed);
  FUZZ_CHECK(end == size || data[end - 1] == '\\', "a tag ends at %zu, not at a backslash", end);

  const int32_t id = tag.GetTagId();
  FUZZ_CHECK(id >= kTagEscapedBackslash && id <= kTagVol, "tag id %d", id);
  FUZZ_CHECK((tag.GetTagInfo() != nullptr) == (id >= kTagChr), "table row of id %d", id);
  if (const ControlTagInfo *info = tag.GetTagInfo()) FUZZ_CHECK(info->id == id, "row %d for id %d", info->id, id);
  const int32_t count = tag.GetParamCount();
  FUZZ_CHECK(count >= 0 && tag.GetParam(count) == nullptr, "parameter past the count");
  for (int32_t i = 0; i < count; ++i) {
    const TagParam *p = tag.GetParam(i);
    FUZZ_CHECK(p != nullptr, "parameter %d of %d missing", i, count);
    const std::string value = p->GetValue().Text();
    FUZZ_CHECK(p->GetIntValue() == ReferenceInt(value.c_str()), "\"%s\" read as %d", value.c_str(), p->GetIntValue());
    const std::string name = p->GetName().Text();
    if (!name.empty()) {
      const TagParam *found = tag.FindParam(name.c_str());
      FUZZ_CHECK(found != nullptr, "named parameter \"%s\" not found", name.c_str());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  const std::string terminated(text, size);
  const bool hasZero = std::memchr(data, 0, size) != nullptr;
  for (size_t start = 0; start < size; ++start) {
    CControlTag tag;
    const int32_t consumed = tag.Parse(text, size, start);
    Check(tag, data, size, start, consumed);
    if (!hasZero && start <= INT32_MAX) {
      CControlTag other;
      const int32_t n = other.Parse(terminated.c_str(), static_cast<int32_t>(start));
      FUZZ_CHECK(Summary(tag, consumed) == Summary(other, n), "the two forms differ at %zu: %s / %s", start,
                 Summary(tag, consumed).c_str(), Summary(other, n).c_str());
    }
  }
  return 0;
}
