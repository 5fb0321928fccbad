#!/usr/bin/env bash
# Builds and starts the manager on the demonstration catalogue: a folder of
# its own, build/demo-manager/, whose data/ is a fresh copy of the catalogue
# the build makes, named by a key store of its own (the user's key store is
# not touched). With no display, starts Xvfb, shows the manager for a few
# seconds, and leaves a screenshot whose path it prints.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build="${GLOWSAVER_BUILD:-$top/build}"
. "$top/scripts/manager-folder.sh"
make_manager_folder "$build/demo-manager"
cp -r "$build/tree/Manager/demo-catalogue/." "$build/demo-manager/data/"
run_manager "$build" "$@"
