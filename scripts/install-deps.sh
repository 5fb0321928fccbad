#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: installs only what is missing, with one 'apt-get update' first.
set -euo pipefail

packages=(
  # build
  cmake ninja-build pkg-config g++ libgtest-dev
  # libraries
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins libzip-dev libx11-dev libxext-dev libxrandr-dev libxcb-randr0-dev libxfixes-dev zlib1g-dev libfreetype-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libjpeg62-turbo-dev libturbojpeg0-dev fonts-dejavu-core
  # sound: SDL2 output, libsndfile streams (and the Ogg Vorbis theme songs),
  # libopenmpt module music
  libsdl2-dev libsndfile1-dev libopenmpt-dev
  # running without a display, and the end-to-end tests
  xvfb xauth xdotool imagemagick x11-utils xtrace
  # sox measures what the song check tool renders
  sox
  # the catalogue server of the manager's tests and of serve-demo-catalogue.sh
  # (only ever run by them, as a child process on 127.0.0.1; see below), and
  # the client the tests fetch from it with
  nginx-light curl
  # XScreenSaver: the e2e test runs its daemon (as a child process, under the
  # test's own Xvfb) on the list glowsaver writes into ~/.xscreensaver;
  # installing it starts nothing (its per-user service is not enabled).
  # setpriv, which runs the daemon as an unprivileged user, is util-linux's.
  xscreensaver
  xscreensaver-gl  # atunnel, beside which bench/start_bench measures glowsaver's start-up
  # Wayland: Qt's platform plugin for the programs, and the headless
  # compositor (with its screenshooter) the e2e tests start of their own
  qt6-wayland weston
  # xrandr: the e2e tests make one Xvfb screen into two monitors
  x11-xserver-utils
  # D-Bus as a desktop has it: dbus-launch (dbus-x11), with which libdbus
  # starts a session bus for a program that finds none, so the tests see
  # that the programs start none; and the daemon and dbus-send of the tests'
  # own private buses
  dbus-x11 dbus-daemon dbus-bin
  # GL contexts without an X server (EGL on Mesa)
  libegl-dev libegl-mesa0
  # the fuzz targets (libFuzzer) and the sanitizer runtimes clang links
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  # the compiler cache the three builds of scripts/test.sh share
  # (scripts/ccache-env.sh)
  ccache
  # the Debian package: its tools (dpkg-shlibdeps finds the dependencies,
  # fakeroot builds it as root-owned files) and its checks
  dpkg-dev fakeroot file lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# nginx's package starts the system's nginx service on port 80 and enables it
# at boot. We want neither: while the packages install, a policy-rc.d that
# answers 101 forbids every service start (invoke-rc.d and deb-systemd-invoke
# ask it, with or without an init system); an existing policy is kept aside
# and put back afterwards, however the install ends.
policy=/usr/sbin/policy-rc.d
policy_saved=""
restore_policy() {
  if [ -n "$policy_saved" ]; then
    "${sudo_cmd[@]}" mv -f "$policy_saved" "$policy"
  else
    "${sudo_cmd[@]}" rm -f "$policy"
  fi
}
if [ -e "$policy" ]; then
  policy_saved="$policy.install-deps-saved"
  "${sudo_cmd[@]}" mv -f "$policy" "$policy_saved"
fi
trap restore_policy EXIT
printf '#!/bin/sh\n# install-deps: no service starts while packages install\nexit 101\n' |
  "${sudo_cmd[@]}" tee "$policy" >/dev/null
"${sudo_cmd[@]}" chmod 755 "$policy"

"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

if printf '%s\n' "${missing[@]}" | grep -qx nginx-light; then
  # Not at boot either. Then, should an init have started it all the same,
  # the service we just installed is stopped (its pid file names it).
  if [ -d /run/systemd/system ]; then
    "${sudo_cmd[@]}" systemctl disable --now nginx.service >/dev/null 2>&1 || true
  elif command -v update-rc.d >/dev/null; then
    "${sudo_cmd[@]}" update-rc.d nginx disable >/dev/null 2>&1 || true
  fi
  if [ -s /run/nginx.pid ]; then
    service_pid=$(cat /run/nginx.pid)
    if kill -0 "$service_pid" 2>/dev/null; then "${sudo_cmd[@]}" kill -QUIT "$service_pid" || true; fi
  fi
fi
