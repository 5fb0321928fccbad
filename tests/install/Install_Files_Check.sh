#!/bin/sh
# Install_Files_Check.sh ROOT
#
# Checks the installed files under ROOT (an install prefix, or the usr/ of
# the Debian package) against the layout of an installed system: the two
# programs in bin/, the saver's data under share/glowsaver/, the manager's
# under share/saverdeck/, XScreenSaver's hack (a link to the program) and its
# description file, both programs' desktop entries and icons, the man pages and
# the documents, the help page with its pictures. Nothing may be there that only the build's tree holds: the
# demonstration catalogue and server (Manager/demo-*), a settings file a run
# left (Config.navigator), the programs or the manager's data beside the
# saver's data. Prints every fault; exit 1 when there is one.
set -u
root=${1:?usage: Install_Files_Check.sh ROOT}
faults=0
fault() {
  echo "install files: $*"
  faults=$((faults + 1))
}

for program in bin/glowsaver bin/saverdeck; do
  if [ ! -f "$root/$program" ] || [ ! -x "$root/$program" ]; then fault "no program $program"; fi
done
for file in \
  share/glowsaver/Plugins/ServiceFullSet.bioTarvik \
  "share/glowsaver/Plugins/Song theme1.dmt" "share/glowsaver/Plugins/Song theme2.dmt" \
  "share/glowsaver/Plugins/Song theme3.dmt" "share/glowsaver/Plugins/Song theme4.dmt" \
  share/saverdeck/saverdeck.res share/saverdeck/stub/clock.swf share/saverdeck/stub/nightish.swf \
  share/xscreensaver/config/glowsaver.xml share/applications/saverdeck.desktop share/applications/glowsaver.desktop \
  share/man/man6/glowsaver.6.gz share/man/man1/saverdeck.1.gz share/doc/glowsaver/copyright \
  share/glowsaver/Info/help.html share/glowsaver/Info/dialog.png share/glowsaver/Info/show-tunnel.jpg; do
  [ -s "$root/$file" ] || fault "no file $file"
done
for size in 16 22 24 32 48 64 128 256; do
  for program in saverdeck glowsaver; do
    [ -s "$root/share/icons/hicolor/${size}x${size}/apps/$program.png" ] || fault "no ${size}x${size} icon of $program"
  done
done
[ -n "$(find "$root/share/glowsaver/Plugins" -maxdepth 1 -name '*.dtexx' 2>/dev/null)" ] ||
  fault "no skin pack share/glowsaver/Plugins/*.dtexx"
# A native package's changelog is changelog.gz, another's changelog.Debian.gz.
[ -f "$root/share/doc/glowsaver/changelog.gz" ] || [ -f "$root/share/doc/glowsaver/changelog.Debian.gz" ] ||
  fault "no changelog in share/doc/glowsaver/"
hack=libexec/xscreensaver/glowsaver
if [ -L "$root/$hack" ]; then
  [ "$(readlink "$root/$hack")" = ../../bin/glowsaver ] ||
    fault "$hack leads to $(readlink "$root/$hack"), not ../../bin/glowsaver"
else
  fault "no link $hack"
fi

strays=$(find "$root" \( -name 'demo-*' -o -name Config.navigator \))
[ -z "$strays" ] || fault "files of the build's tree: $strays"
for stray in share/glowsaver/glowsaver share/glowsaver/saverdeck share/glowsaver/Manager; do
  [ ! -e "$root/$stray" ] || fault "$stray: the build tree's layout, not the installed one"
done

[ "$faults" -eq 0 ] || exit 1
echo "install files: the layout is complete under $root"
