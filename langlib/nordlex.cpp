// The Danish word analyser as a loadable library: export norm, also by
// ordinal 1. The engine passes its user data and a third argument, 0,
// which are not read.
#include <cstdint>

#include "analyser.h"
#include "module/module.h"

PRL_EXPORT const char *norm(void * /*user*/, const char *word, int32_t /*zero*/) {
  return nordlex::norm_analyse(nordlex::nordlex_tables(), word);
}
PRL_EXPORT_ORDINAL(1, norm)
