#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ in build-fuzz/ (beside the
# normal build folder; clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 20) from a fresh copy of its seed corpus
# tests/fuzz/corpus/<target>/, as many targets at a time as there are cores
# (GLOWSAVER_FUZZ_JOBS to choose; each target is one process on one core).
# Prints one line per target with its executions as it ends. Fails on any
# crash, leak, sanitizer report, time-out or memory blow-up; the input that
# caused it is kept under $GLOWSAVER_FUZZ_FINDINGS/<target>/ (default
# build-fuzz/findings/), the target's whole output under
# build-fuzz/logs/<target>.log.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      all targets when none is named
#
# GLOWSAVER_FUZZ_KEEP_GOING=1 keeps fuzzing after a finding (libFuzzer's fork
# mode), for long runs by hand; the run still fails at its end when anything
# was found.
#
# Compiles through ccache (scripts/ccache-env.sh). When the normal build
# folder is configured, its mesh tables are brought up to date and copied
# rather than built and run again with the fuzzer's instrumentation.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=20
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
build=${GLOWSAVER_BUILD:-$top/build}
build_parent=$(dirname "$build")
fuzz_build=$build_parent/build-fuzz
jobs=${GLOWSAVER_FUZZ_JOBS:-$(nproc)}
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

. "$top/scripts/ccache-env.sh"
generated_from=""
if [ -f "$build/build.ninja" ]; then
  cmake --build "$build" --target glowsaver_mesh_tables >/dev/null
  generated_from=$build
fi
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLOWSAVER_FUZZ=ON -DGLOWSAVER_TESTS=OFF -DGLOWSAVER_BENCH=OFF -DGLOWSAVER_GENERATED_FROM="$generated_from" \
  "${glowsaver_launcher_args[@]}" >/dev/null
cmake --build "$fuzz_build" -j "$(nproc)" --target "${targets[@]}"

# The run's own scratch folder (in memory when /dev/shm is there): the
# working corpora, the files the targets write (a folder per target, as they
# run side by side) and each target's verdict.
scratch_parent=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_parent=/dev/shm; fi
work=$(mktemp -d "$scratch_parent/glowsaver-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$fuzz_build/logs" "$work/verdicts"

keep_going=()
if [ "${GLOWSAVER_FUZZ_KEEP_GOING:-0}" = 1 ]; then
  keep_going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

# fuzz_target TARGET: runs one target for its seconds, prints its line and
# writes "ok" or "failed" to $work/verdicts/TARGET; a target without a
# verdict (its run could not even start) counts as failed.
fuzz_target() {
  local t=$1
  local corpus=$work/corpus/$t
  mkdir -p "$corpus" "$findings_root/$t" "$work/tmp/$t"
  cp "$top/tests/fuzz/corpus/$t"/* "$corpus"/
  local log=$fuzz_build/logs/$t.log
  local before after start took rc runs verdict
  before=$(find "$findings_root/$t" -type f | wc -l)
  start=$(date +%s)
  set +e
  TMPDIR=$work/tmp/$t \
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
  fi
  printf 'fuzz: %-22s %10s executions in %4s s  %s\n' "$t" "${runs:-?}" "$took" "$verdict"
  if [ "$verdict" = ok ]; then echo ok >"$work/verdicts/$t"; else echo failed >"$work/verdicts/$t"; fi
}

# At most $jobs targets at a time: a new one starts when one ends.
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$t" &
  running=$((running + 1))
done
wait || true

# What each failed target reported, one after the other.
failed=()
for t in "${targets[@]}"; do
  if [ "$(cat "$work/verdicts/$t" 2>/dev/null)" != ok ]; then
    failed+=("$t")
    log=$fuzz_build/logs/$t.log
    echo "fuzz: $t:" >&2
    grep -nE -A40 'ERROR: |runtime error:|property broken' "$log" | head -80 >&2 || tail -40 "$log" >&2 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a finding"
