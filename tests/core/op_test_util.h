// Shared fixture of the output-stage tests: a text context with a small pool,
// made and bound through the command interface, and helpers that build elements with own target
// entries (spilling into continuation blocks) and pull frames.
#pragma once

#include <cstdint>
#include <vector>

#include "rule_image_builder.h"
#include "ttsctx.h"

// An image with `count` parameters, every transition code 0 (no transition).
RuleImageBuilder op_image_builder(int32_t count = 32);

// Entry header of `key` with `words` data words, and a target point.
uint16_t op_entry(int32_t key, int32_t words);
uint16_t op_point(int32_t time, int32_t value);

class OpContext {
 public:
  explicit OpContext(const RuleImageBuilder &b, int16_t pool = 64) : builder(b), core(b, pool) {}

  // Appends an element of phoneme `phoneme` to the pending list with own
  // entry words `words` (native order), laid out in areas of `areas` bytes:
  // the inline area first, then one continuation block per further size.
  // Without sizes the areas are filled in turn.
  phoneme_element *add(size_t phoneme, const std::vector<uint16_t> &words = {}, std::vector<int32_t> areas = {});

  RuleImageBuilder builder;
  TestCore core;
  tts_context *ctx = core.ctx;
};

// Pulls frames until the producer returns null (at most `limit`); each frame
// as the words the record holds for `count` parameters.
std::vector<std::vector<int16_t>> op_pull_frames(tts_context *ctx, int32_t limit = 2000);
