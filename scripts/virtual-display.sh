# Sourced by the run scripts: starts an Xvfb server of our own on a free
# display number, exports DISPLAY for it, and stops it when the script ends.
# Usage: start_virtual_display WIDTHxHEIGHT
start_virtual_display() {
  local display="" n
  for n in $(seq 70 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "$(basename "$0"): no free display number" >&2; exit 1; }
  Xvfb "$display" -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  virtual_display_pid=$!
  export DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1
  for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
