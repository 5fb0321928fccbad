#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ in build-fuzz/ (beside the
# normal build folder; clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 20) from a fresh copy of its seed corpus
# tests/fuzz/corpus/<target>/. Prints one line per target with its
# executions. Fails on any crash, leak, sanitizer report, time-out or memory
# blow-up; the input that caused it is kept under
# $GLOWSAVER_FUZZ_FINDINGS/<target>/ (default build-fuzz/findings/), the
# target's whole output under build-fuzz/logs/<target>.log.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      all targets when none is named
#
# GLOWSAVER_FUZZ_KEEP_GOING=1 keeps fuzzing after a finding (libFuzzer's fork
# mode), for long runs by hand; the run still fails at its end when anything
# was found.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=20
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
build_parent=$(dirname "${GLOWSAVER_BUILD:-$top/build}")
fuzz_build=$build_parent/build-fuzz
findings_root=${GLOWSAVER_FUZZ_FINDINGS:-$fuzz_build/findings}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$top"/tests/fuzz/Fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("$name")
  done
fi
for t in "${targets[@]}"; do
  [ -f "$top/tests/fuzz/$t.cpp" ] || { echo "fuzz: no target $t (tests/fuzz/$t.cpp)" >&2; exit 2; }
  [ -d "$top/tests/fuzz/corpus/$t" ] || { echo "fuzz: no seed corpus tests/fuzz/corpus/$t/" >&2; exit 2; }
done

# Longest input each target is given: room for what its parser reads whole
# (a settings file, a small picture or module), little more.
max_len_of() {
  case $1 in
    Fuzz_Command_Line | Fuzz_Overlay_Text) echo 1024 ;;
    Fuzz_Settings_File | Fuzz_Catalogue) echo 8192 ;;
    Fuzz_Resource_Module) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLOWSAVER_FUZZ=ON -DGLOWSAVER_TESTS=OFF -DGLOWSAVER_BENCH=OFF >/dev/null
cmake --build "$fuzz_build" -j "$(nproc)" --target "${targets[@]}"

# The run's own scratch folder (in memory when /dev/shm is there): the
# working corpora and the files the targets write.
scratch_parent=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_parent=/dev/shm; fi
work=$(mktemp -d "$scratch_parent/glowsaver-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$fuzz_build/logs" "$work/tmp"

keep_going=()
if [ "${GLOWSAVER_FUZZ_KEEP_GOING:-0}" = 1 ]; then
  keep_going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

failed=()
for t in "${targets[@]}"; do
  corpus=$work/corpus/$t
  mkdir -p "$corpus" "$findings_root/$t"
  cp "$top/tests/fuzz/corpus/$t"/* "$corpus"/
  log=$fuzz_build/logs/$t.log
  before=$(find "$findings_root/$t" -type f | wc -l)
  start=$(date +%s)
  set +e
  TMPDIR=$work/tmp \
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$fuzz_build/tests/fuzz/$t" -max_total_time="$seconds" -max_len="$(max_len_of "$t")" -timeout=25 \
    -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings_root/$t/" "${keep_going[@]}" \
    "$corpus" >"$log" 2>&1
  rc=$?
  set -e
  took=$(($(date +%s) - start))
  after=$(find "$findings_root/$t" -type f | wc -l)
  # Executions: the final statistics, or in fork mode the last status line.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -1)
  verdict=ok
  if [ $rc -ne 0 ] || [ "$after" -gt "$before" ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer' "$log"; then
    verdict="FAILED (exit $rc; findings in $findings_root/$t/, log $log)"
    failed+=("$t")
  fi
  printf 'fuzz: %-22s %10s executions in %4s s  %s\n' "$t" "${runs:-?}" "$took" "$verdict"
  if [ "$verdict" != ok ]; then
    grep -nE -A40 'ERROR: |runtime error:|property broken' "$log" | head -80 >&2 || tail -40 "$log" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a finding"
