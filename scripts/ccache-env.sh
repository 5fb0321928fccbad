# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by scripts/build.sh, scripts/test.sh and scripts/fuzz.sh with $top
# set to the clone's top folder. Fills glowsaver_launcher_args with the CMake
# arguments that put ccache in front of the C and C++ compilers when ccache is
# installed (scripts/install-deps.sh installs it), and clear the launchers
# when it is not, so a build folder never names a missing program.
#
# All three builds (normal, build-asan, build-fuzz) share one cache, kept
# outside the clone so it survives between clones on one machine:
# $CCACHE_DIR when set, else ${XDG_CACHE_HOME:-~/.cache}/glowsaver-ccache,
# at most $CCACHE_MAXSIZE (default 5G). Paths below the clone's top are
# hashed relative to it and the build folder's own path is left out, so a
# clone at another path hits what an earlier clone compiled. The settings go
# into the launcher itself (env ... ccache): a later 'cmake --build' by hand
# in the same folder uses the same cache the same way.
glowsaver_launcher_args=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
if command -v ccache >/dev/null 2>&1; then
  glowsaver_ccache_dir=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/glowsaver-ccache}
  mkdir -p "$glowsaver_ccache_dir"
  glowsaver_ccache_launcher="env;CCACHE_DIR=$glowsaver_ccache_dir;CCACHE_BASEDIR=$top;CCACHE_NOHASHDIR=1"
  glowsaver_ccache_launcher+=";CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G};ccache"
  glowsaver_launcher_args=(-DCMAKE_C_COMPILER_LAUNCHER="$glowsaver_ccache_launcher"
    -DCMAKE_CXX_COMPILER_LAUNCHER="$glowsaver_ccache_launcher")
fi
