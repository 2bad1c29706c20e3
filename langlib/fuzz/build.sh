#!/usr/bin/env bash
# Builds the libFuzzer target on norm with clang, apart from the CMake build:
#   langlib/fuzz/build.sh [OUT]        (default: build/fuzz-nordlex)
# then runs it, for example for 30 minutes at low priority:
#   nice -n 19 OUT/fuzz_norm -max_total_time=1800 -max_len=128 OUT/corpus
# Needs clang and libclang-rt-dev (apt-get install clang libclang-rt-14-dev).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$src/build/fuzz-nordlex}
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -I"$src/langlib" -I"$src/langlib/gen" \
  "$src/langlib/gen/morphgen.cpp" "$src/langlib/gen/main.cpp" -o "$out/nordlex-gen"
"$out/nordlex-gen" "$out/lexicon_tables.cpp" "$src"/langlib/data/*.lex
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src/langlib" -I"$src/platform" \
  "$src/langlib/fuzz/fuzz_norm.cpp" "$src/langlib/nordlex.cpp" "$src/langlib/analyser.cpp" \
  "$src/langlib/morph_grammar.cpp" "$out/lexicon_tables.cpp" -o "$out/fuzz_norm"
# A few seeds: the engine's form of some words, a long one, bytes of code page 850.
printf ' KATTEN ' >"$out/corpus/katten"
printf 'KONGEHUSET' >"$out/corpus/kongehus"
printf 'SKOLEL[RERNES' >"$out/corpus/skolelaerer"
printf 'K\x91RLIGHEDSBREVE' >"$out/corpus/kaerlighed"
printf 'ABC4-5 789' >"$out/corpus/digits"
printf 'VELSTANDSSAMFUNDETSUDVIKLINGSMULIGHEDERNE' >"$out/corpus/long"
echo "built $out/fuzz_norm"
