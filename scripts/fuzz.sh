#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for the given seconds
# (default 60) over its regression corpus (tests/fuzz/corpus/<target>), its
# seeds from the repository's files and the inputs earlier runs kept
# (build/fuzz/work/<target>). Inputs that crash go to
# build/fuzz/findings/<target>/; a summary per target is printed at the end.
#   scripts/fuzz.sh [seconds] [target...]
# FUZZ_JOBS: targets run at once (default 4); FUZZ_NICE: their niceness
# (default 19, so that builds beside them go first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
jobs="${FUZZ_JOBS:-4}"
niceness="${FUZZ_NICE:-19}"

# target: longest input, seconds one input may take, dictionary
declare -A max_len=([fuzz_langfile]=32768 [fuzz_langc]=65536 [fuzz_speak_core]=512 [fuzz_speak_driver]=512
                    [fuzz_reg_import]=4096 [fuzz_ulex]=4096 [fuzz_ctrltag]=256 [fuzz_phonsym]=4096)
declare -A timeout=([fuzz_langfile]=30 [fuzz_langc]=30 [fuzz_speak_core]=60 [fuzz_speak_driver]=60
                    [fuzz_reg_import]=20 [fuzz_ulex]=20 [fuzz_ctrltag]=20 [fuzz_phonsym]=20)
declare -A dict=([fuzz_langfile]="" [fuzz_langc]=langc [fuzz_speak_core]=tags [fuzz_speak_driver]=tags
                 [fuzz_reg_import]=reg [fuzz_ulex]=ulex [fuzz_ctrltag]=tags [fuzz_phonsym]=ulex)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_langfile fuzz_langc fuzz_speak_core fuzz_speak_driver fuzz_reg_import
                                    fuzz_ulex fuzz_ctrltag fuzz_phonsym)

scripts/deps.sh fuzz
# The speaking targets load the American English voice of the default build.
cmake --preset default >/dev/null
cmake --build --preset default --target prl_lang_enus
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin="$root/build/fuzz/tests/fuzz"
out="$root/build/fuzz"
# The targets write their files to a private folder; in memory where it can.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

run_one() {
  local t="$1"
  local work="$out/work/$t" findings="$out/findings/$t" log="$out/logs/$t.log"
  mkdir -p "$work" "$findings" "$out/logs" "$root/tests/fuzz/corpus/$t"
  local args=(-max_total_time="$seconds" -timeout="${timeout[$t]}" -max_len="${max_len[$t]}" -rss_limit_mb=2560
              -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "${dict[$t]}" ] && args+=(-dict="$root/tests/fuzz/dict/${dict[$t]}.dict")
  local status=0
  touch "$out/logs/$t.start"
  /usr/bin/time -f "cpu_seconds %U %S" -o "$out/logs/$t.time" \
    nice -n "$niceness" "$bin/$t" "${args[@]}" "$work" "$root/tests/fuzz/corpus/$t" "$bin/seeds/$t" >"$log" 2>&1 || status=$?
  echo "$status" >"$out/logs/$t.status"
}

running=0
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]+x}" ] || { echo "unknown target $t" >&2; exit 2; }
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-18s %8s %12s %8s  %s\n' target cpu-min executions crashes result
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  status=$(cat "$out/logs/$t.status")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cpu=$(awk '/^cpu_seconds/ {printf "%.1f", ($2 + $3) / 60}' "$out/logs/$t.time")
  crashes=$(find "$out/findings/$t" -type f -newer "$out/logs/$t.start" | wc -l)
  result=ok
  if [ "$status" != 0 ]; then
    result="FAILED (exit $status, see $log)"
    failed=1
  fi
  printf '%-18s %8s %12s %8s  %s\n' "$t" "$cpu" "${execs:-?}" "$crashes" "$result"
done
exit "$failed"
