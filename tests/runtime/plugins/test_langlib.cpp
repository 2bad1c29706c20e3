// A language library for the resource tests. Export 1 answers a word with
// the word in angle brackets, written into static storage one character at a
// time, so overlapping calls would mix their answers; "=" followed by
// anything is answered with the word passed in, and "!" with no answer.
#include <cstdint>
#include <cstring>

#include "module/module.h"

namespace {

char g_answer[128];

}  // namespace

PRL_EXPORT const char* test_langlib_norm(void* /*user*/, const char* word, int32_t /*zero*/) {
  if (word[0] == '!') return nullptr;
  if (word[0] == '=') return word;
  size_t n = 0;
  g_answer[n++] = '<';
  for (const char* p = word; *p && n < sizeof g_answer - 2; ++p) {
    volatile char* slot = &g_answer[n++];
    *slot = *p;
  }
  g_answer[n++] = '>';
  g_answer[n] = 0;
  return g_answer;
}
PRL_EXPORT_ORDINAL(1, test_langlib_norm)
