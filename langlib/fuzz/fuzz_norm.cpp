// libFuzzer target on norm: any bytes as a word. An answer every time,
// within the output buffer, the same when asked again; the sanitizers catch
// any read or write outside the tables, the word and the state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analyser.h"

extern "C" const char *norm(void *user, const char *word, int32_t zero);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string word(reinterpret_cast<const char *>(data), size);  // cut at a zero byte by norm itself
  const char *answer = norm(nullptr, word.c_str(), 0);
  if (answer == nullptr) std::abort();
  if (answer != word.c_str() && std::strlen(answer) >= static_cast<size_t>(nordlex::kOutputSize)) std::abort();
  const std::string first = answer;
  const char *again = norm(nullptr, word.c_str(), 0);
  if (first != again) std::abort();
  return 0;
}
