#!/usr/bin/env bash
# Builds, serves the demonstration web root build/tree/Manager/demo-server
# with nginx on a free port of 127.0.0.1 (configuration and logs in
# build/demo-server-run/), and starts the manager against it: a folder of its
# own, build/demo-manager-net/, with an empty data/ (press "Get Update") and
# a key store of its own naming that folder and the server. The installers
# the manager downloads install into build/demo-glowsaver/, the glowsaver
# install folder that key store names: never into the tree nor into the
# user's own glowsaver. nginx stops when the manager ends. With no display,
# the manager runs under Xvfb for a few seconds and leaves a screenshot.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build="${GLOWSAVER_BUILD:-$top/build}"
run="$build/demo-server-run"
saver="$build/demo-glowsaver"

# glowsaver's install folder for the installers: a Plugins/ folder of its own
# (a folder, not a link to the tree's: a pack installed there must not land
# in the tree) offering the build's resource library and songs as links.
# The build's add-on packs are left out, so what an installer adds is what
# that glowsaver gets; what was installed before stays.
mkdir -p "$saver/Plugins"
for file in "$build/tree/Plugins"/*; do
  case "$file" in *.dtexx) continue ;; esac
  ln -sfn "$file" "$saver/Plugins/"
done

# A free port: nginx exits at once when another program holds the one tried,
# and it has bound its port once its pid file names it.
nginx_pid=""
stop_nginx() {
  if [ -n "$nginx_pid" ]; then
    kill -TERM "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
}
trap stop_nginx EXIT
trap 'exit 130' INT TERM
for attempt in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 40000))
  rm -rf "$run"
  "$top/scripts/nginx-serve.sh" "$run" "$build/tree/Manager/demo-server" "$port" &
  nginx_pid=$!
  for _ in $(seq 1 100); do
    [ "$(cat "$run/nginx.pid" 2>/dev/null)" = "$nginx_pid" ] && break 2
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_nginx
  nginx_pid=""
  if ! grep -qs 'Address already in use' "$run/error.log" || [ "$attempt" -eq 8 ]; then
    echo "serve-demo-catalogue: nginx did not start; its log:" >&2
    cat "$run/error.log" >&2 2>/dev/null || true
    exit 1
  fi
done
url="http://127.0.0.1:$port"
echo "serve-demo-catalogue: the catalogue server is $url (its log: $run/access.log)"

. "$top/scripts/manager-folder.sh"
make_manager_folder "$build/demo-manager-net" "Server=$url"
printf '[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]\nPath=%s\n' "$saver" >> "$GLOWSAVER_KEY_STORE"
run_manager "$build" "$@"
