#include "language_file.h"

#include <fstream>
#include <iterator>

#include "tts.h"

bool bind_language_file(const char *path, std::vector<uint8_t> *file, tts_context **text) {
  std::ifstream in(path, std::ios::binary);
  file->assign(std::istreambuf_iterator<char>(in), {});
  if (file->size() <= 512) return false;
  uint8_t *image = file->data() + 512;
  if (tts_check_rules(image, file->size() - 512) != TTS_RULES_OK) return false;
  tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image));
  if (tts_init(text, 5000) != 0) return false;
  return tts_ctrl(*text, CMD_RULES, reinterpret_cast<intptr_t>(image)) == 0;
}
