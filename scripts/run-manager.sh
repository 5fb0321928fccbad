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
demo="$build/demo-manager"
rm -rf "$demo"
mkdir -p "$demo/data"
cp -r "$build/tree/Manager/demo-catalogue/." "$demo/data/"
printf '[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\RovoduRazoze ZIZEZIV]\nPath=%s\n' "$demo" > "$demo/keys.ini"
export GLOWSAVER_KEY_STORE="$demo/keys.ini"
deck="$build/tree/saverdeck"

. "$top/scripts/virtual-display.sh"
# Long enough for the opening animation and the content's reveal.
shot="${SAVERDECK_SCREENSHOT:-$build/saverdeck-screenshot.png}"
run_on_a_display 1024x768 "${SAVERDECK_RUN_SECONDS:-4}" "$shot" "$deck" "$@"
echo "run-manager: screenshot of the running manager: $shot"
