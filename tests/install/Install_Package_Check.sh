#!/bin/sh
# Install_Package_Check.sh CMAKE BUILD VERSION FILES_CHECK
#
# Builds the Debian package of the build BUILD (`CMAKE --build BUILD --target
# package`) and checks glowsaver_VERSION_amd64.deb: its files (dpkg-deb -c:
# everything under /usr, and the layout FILES_CHECK checks for an install,
# on the files unpacked), its control fields (dpkg-deb -f: the package's name,
# version and architecture, a maintainer, a description, and the libraries it
# needs, SDL2 among them although the programs load it only when a song
# plays), and lintian's judgement: no error (E:) line. The warnings lintian
# gives are printed. Exit 1 at the first check that fails.
set -u
cmake=${1:?usage: Install_Package_Check.sh CMAKE BUILD VERSION FILES_CHECK}
build=${2:?}
version=${3:?the project has no version}
files_check=${4:?}
fail() {
  echo "package: $*"
  exit 1
}

unpacked=$(mktemp -d) || fail "no temporary folder"
trap 'rm -rf "$unpacked"' EXIT
# The package is the one this build makes now, wherever CPack puts it in the build folder.
touch "$unpacked/before"
"$cmake" --build "$build" --target package || fail "cmake --build $build --target package failed"
deb=$(find "$build" -maxdepth 2 -name "glowsaver_${version}_amd64.deb" -newer "$unpacked/before")
[ -n "$deb" ] || fail "no glowsaver_${version}_amd64.deb in $build or a folder of it after the package target"

list=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c cannot read $deb"
outside=$(printf '%s\n' "$list" | awk '{ print $6 }' | grep -v -e '^\./$' -e '^\./usr/')
[ -z "$outside" ] || fail "files outside /usr: $outside"
dpkg-deb -x "$deb" "$unpacked/root" || fail "dpkg-deb -x cannot unpack $deb"
sh "$files_check" "$unpacked/root/usr" || fail "the files of $deb are not the installed layout"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = glowsaver ] || fail "Package: $(field Package), not glowsaver"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture), not amd64"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for library in libqt6widgets6 libsdl2-2.0-0; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$library\( \|$\)" ||
    fail "Depends does not name $library: $depends"
done

command -v lintian >/dev/null || fail "no lintian (scripts/install-deps.sh installs it)"
allow_root=
[ "$(id -u)" -ne 0 ] || allow_root=--allow-root
# lintian's exit code follows its own threshold: its E: lines decide here.
judgement=$(lintian $allow_root "$deb" 2>&1)
printf '%s\n' "$judgement"
! printf '%s\n' "$judgement" | grep -q '^E:' || fail "lintian reports errors on $deb"
echo "package: $deb is complete, its fields right, lintian reports no error"
