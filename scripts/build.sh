#!/usr/bin/env bash
# Configures and builds everything into build/ (the install tree is build/tree),
# through ccache when it is installed (scripts/ccache-env.sh).
#
#   scripts/build.sh [TARGET...]      every target when none is named
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOWSAVER_BUILD:-$top/build}
. "$top/scripts/ccache-env.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${glowsaver_launcher_args[@]}" \
  ${GLOWSAVER_CMAKE_ARGS:-} >/dev/null
targets=()
if [ $# -gt 0 ]; then targets=(--target "$@"); fi
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
