#!/usr/bin/env bash
# Builds and starts the saver full screen on the current display. With no
# display, starts Xvfb, runs the saver for a few seconds, and leaves a
# screenshot whose path it prints.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
saver="${GLOWSAVER_BUILD:-$top/build}/tree/glowsaver"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$saver" "$@"
fi

# No display: a virtual one of our own.
. "$top/scripts/virtual-display.sh"
start_virtual_display 1280x720
trap 'kill "$saver_pid" 2>/dev/null || true; kill "$virtual_display_pid" 2>/dev/null || true' EXIT

"$saver" "$@" &
saver_pid=$!
# Long enough for the star-burst intro to give way to the tunnel.
sleep "${GLOWSAVER_RUN_SECONDS:-12}"
shot="${GLOWSAVER_SCREENSHOT:-$top/build/glowsaver-screenshot.png}"
import -window root "$shot"
kill -TERM "$saver_pid" 2>/dev/null || true
wait "$saver_pid" 2>/dev/null || true
echo "run-saver: screenshot of the running saver: $shot"
