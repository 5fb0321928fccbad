#!/usr/bin/env bash
# Builds and runs every test, in three stages:
#   normal  unit, gl and e2e tests in the normal build (the gl and e2e tests
#           start their own Xvfb servers); arguments go to its ctest;
#   asan    the unit and gl tests again, built with AddressSanitizer and
#           UndefinedBehaviorSanitizer in build-asan/ beside the normal build;
#   fuzz    each fuzz target of tests/fuzz for GLOWSAVER_FUZZ_SECONDS (default
#           20) from its seed corpus, two at a time on two cores
#           (scripts/fuzz.sh, build-fuzz/).
# Every stage runs even when an earlier one failed; the script fails when any
# did, and prints how long each took. GLOWSAVER_TEST_STAGES (default
# "normal asan fuzz") picks stages for a quicker run by hand.
#
# All three builds compile through one ccache outside the clone
# (scripts/ccache-env.sh), so a second run on the same machine, from this or
# another clone, compiles little. The sanitizer and fuzzing builds copy the
# normal build's generated files (resource library, skin packs, songs, the
# manager's assets, mesh tables) instead of building and running the
# generators again with sanitizers (GLOWSAVER_GENERATED_FROM).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOWSAVER_BUILD:-$top/build}
asan_build=$(dirname "$build")/build-asan
stages=${GLOWSAVER_TEST_STAGES:-normal asan fuzz}
"$top/scripts/install-deps.sh"
. "$top/scripts/ccache-env.sh"
# The normal build's configuration, the same whichever stage configures it.
normal_cmake_args="-DGLOWSAVER_WERROR=ON ${GLOWSAVER_CMAKE_ARGS:-}"

stage_normal() {
  GLOWSAVER_CMAKE_ARGS=$normal_cmake_args "$top/scripts/build.sh"
  cd "$build"
  LIBGL_ALWAYS_SOFTWARE=1 ctest --output-on-failure -j 2 --timeout 300 "$@"
}

stage_asan() {
  # The normal build's generated files, brought up to date (nothing to do
  # after the normal stage; only the generators when it did not run).
  GLOWSAVER_CMAKE_ARGS=$normal_cmake_args "$top/scripts/build.sh" \
    glowsaver_resources glowsaver_songs saverdeck_resources glowsaver_mesh_tables
  # Only what the unit and gl tests need (no benches, no e2e programs).
  cmake -S "$top" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOWSAVER_WERROR=ON \
    -DGLOWSAVER_SANITIZE=ON -DGLOWSAVER_BENCH=OFF -DGLOWSAVER_GENERATED_FROM="$build" \
    "${glowsaver_launcher_args[@]}" >/dev/null
  cmake --build "$asan_build" -j "$(nproc)" --target glowsaver_unit_gl_tests
  # Mesa unloads its software driver when a GL display closes; what the
  # driver's own globals still held then looks leaked to LeakSanitizer, with a
  # stack into a library that is gone. Loaded first, the driver stays mapped
  # to the end and its memory stays reachable, so no leak report needs
  # suppressing. (The driver then comes before the sanitizer's runtime in the
  # library list, which the runtime would otherwise refuse.)
  local driver
  driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
  local preload=()
  if [ -f "$driver" ]; then preload=(LD_PRELOAD="$driver"); fi
  cd "$asan_build"
  env LIBGL_ALWAYS_SOFTWARE=1 "${preload[@]}" \
    ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j 2 --timeout 300 -L 'unit|gl'
}

stage_fuzz() {
  "$top/scripts/fuzz.sh" "${GLOWSAVER_FUZZ_SECONDS:-20}"
}

# The CPU time (user + system, whole seconds) of every child this shell has
# waited for so far, into $cpu_seconds: beside the wall time, what a stage
# cost on a machine shared with other work. ('times' runs in this shell: in a
# command substitution it would count the substitution's children only.)
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
children_cpu() {
  times >"$cpu_file"
  cpu_seconds=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] } printf "%d", n }' \
    "$cpu_file")
}

passed=0
failed=0
report=()
for stage in $stages; do
  start=$(date +%s)
  children_cpu
  cpu_start=$cpu_seconds
  # A subshell of its own with errexit on (an 'if' around it would switch
  # errexit off inside), so a failed build stops its stage.
  set +e
  (
    set -e
    "stage_$stage" "$@"
  )
  rc=$?
  set -e
  status=passed
  if [ $rc -ne 0 ]; then status="FAILED (exit $rc)"; fi
  children_cpu
  report+=("$(printf 'test: stage %-6s %s in %d s (CPU %d s)' "$stage" "$status" $(($(date +%s) - start)) \
    $((cpu_seconds - cpu_start)))")
  if [ $rc -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
printf '%s\n' "${report[@]}"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
