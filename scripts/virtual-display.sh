# Sourced by the run scripts.
#
# run_on_a_display SIZE SECONDS SHOT PROGRAM ARGS...: on the current display,
# when there is one (an X display, or a Wayland compositor's socket), becomes
# PROGRAM. Otherwise starts an Xvfb server of our
# own (SIZE, such as 1280x720) on a free display number, runs PROGRAM there
# for SECONDS, writes a screenshot of the screen to SHOT, ends PROGRAM with
# SIGTERM and stops the server.
run_on_a_display() {
  local size=$1 seconds=$2 shot=$3
  shift 3
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
  fi
  local wayland="${WAYLAND_DISPLAY:-}"
  if [ -n "$wayland" ] && [ "${wayland#/}" = "$wayland" ]; then wayland="${XDG_RUNTIME_DIR:-}/$wayland"; fi
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "$wayland" ]; then
    exec "$@"
  fi
  local display="" n
  for n in $(seq 70 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "$(basename "$0"): no free display number" >&2; exit 1; }
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  virtual_display_pid=$!
  program_pid=""
  trap 'kill "$program_pid" 2>/dev/null || true; kill "$virtual_display_pid" 2>/dev/null || true' EXIT
  export DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1
  for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  "$@" &
  program_pid=$!
  sleep "$seconds"
  import -window root "$shot"
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}
