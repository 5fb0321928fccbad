#!/usr/bin/env bash
# Builds and starts the saver full screen on the current display. With no
# display, starts Xvfb, runs the saver for a few seconds, and leaves a
# screenshot whose path it prints.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
saver="${GLOWSAVER_BUILD:-$top/build}/tree/glowsaver"

. "$top/scripts/virtual-display.sh"
# Long enough for the star-burst intro to give way to the tunnel.
shot="${GLOWSAVER_SCREENSHOT:-$top/build/glowsaver-screenshot.png}"
run_on_a_display 1280x720 "${GLOWSAVER_RUN_SECONDS:-12}" "$shot" "$saver" "$@"
echo "run-saver: screenshot of the running saver: $shot"
