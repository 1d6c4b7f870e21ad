#!/usr/bin/env bash
# package.sh -- what a packager gets: the manual page renders without warnings, the desktop entry
# and the AppStream metainfo validate offline, the Debian source package (debian/) builds with
# dpkg-buildpackage and the distribution's flags into a package that holds exactly the game's files
# with its dependencies, at the version the game carries, and passes lintian without errors,
# warnings or hardening tags, the game installed from it
# fails cleanly without a display and runs mute without a sound device, and the Windows zip holds
# the stripped self-contained exe with LICENSE.txt and README.txt, both with Windows line ends, and a
# version record that names its maker and copyright.
# Usage: package.sh BUILD_DIR [WINDOWS_BUILD_DIR]   (the second defaults to the preset's, build-win32)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib/folders.sh"
win=${2:-$windows_build}
. "$here/lib/xvfb.sh"
# The version and the written manual page and metainfo, as the build configured them.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
id=io.github.gobrun.gobrun
for tool in groff desktop-file-validate appstreamcli lintian dpkg-deb dpkg-buildpackage dh cpack unzip file; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (./test installs it)"
done

# ---- The sources: manual page, desktop entry, metainfo (the last as written with the version).
groff -man -ww -Tutf8 "$build/docs/gobrun.6" >"$scratch/man.txt" 2>"$scratch/groff.err"
[ ! -s "$scratch/groff.err" ] || fail "the manual page renders with warnings: $(cat "$scratch/groff.err")"
for section in NAME SYNOPSIS DESCRIPTION KEYS FILES 'EXIT STATUS'; do
  grep -q "^$section" <(sed 's/.\x08//g' "$scratch/man.txt") || fail "the manual page has no $section"
done
desktop-file-validate "$root/resources/$id.desktop" >"$scratch/desktop.out" 2>&1 ||
  fail "desktop entry: $(cat "$scratch/desktop.out")"
[ ! -s "$scratch/desktop.out" ] || fail "desktop entry: $(cat "$scratch/desktop.out")"
validate_metainfo() {
  appstreamcli validate --no-net --pedantic "$1" >"$scratch/appstream.out" 2>&1 ||
    fail "metainfo does not validate: $(cat "$scratch/appstream.out")"
  # <developer id> is AppStream 1.0's; Debian 12's AppStream 0.16 does not know the tag yet.
  ! grep -E '^[EWIP]: ' "$scratch/appstream.out" | grep -v '^I: [^ ]* unknown-tag developer$' ||
    fail "metainfo: $(cat "$scratch/appstream.out")"
}
validate_metainfo "$build/docs/$id.metainfo.xml"
echo "sources: manual page, desktop entry and metainfo are clean"

# ---- The Debian package, from the source package: built as a packager would, in a copy of the
# sources (dpkg-buildpackage builds in the tree and writes the packages beside it).
# debian/changelog must hold a version of its own: the project's, which the game shows.
changelog=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
[ "$changelog" = "$version" ] || fail "debian/changelog is at $changelog, the project at $version"
src=$scratch/src/gobrun-$version
mkdir -p "$src"
tar --exclude='./build*' --exclude=./.git --exclude='./obj-*' --exclude=./debian/gobrun \
  --exclude=./debian/.debhelper -C "$root" -cf - . | tar -C "$src" -xf -
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$scratch/dpkg.log" 2>&1) ||
  fail "dpkg-buildpackage: $(tail -n 30 "$scratch/dpkg.log")"
arch=$(dpkg --print-architecture)
deb=$scratch/src/gobrun_${version}_${arch}.deb
[ -f "$deb" ] || fail "dpkg-buildpackage made no $(basename "$deb")"
# The distribution's flags reached the compiler (fortified, stack-protected) and the linker.
grep -q -- '-D_FORTIFY_SOURCE=2 .*-Werror' "$scratch/dpkg.log" || fail "the build did not use dpkg-buildflags' CXXFLAGS"
grep -q -- '-Wl,-z,relro -Wl,-z,now' "$scratch/dpkg.log" || fail "the build did not use dpkg-buildflags' LDFLAGS"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = gobrun ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version is $(field Version), not the game's $version"
[ "$(field Section)" = games ] || fail "section is $(field Section)"
[ "$(field Architecture)" = "$arch" ] || fail "architecture is $(field Architecture)"
field Maintainer | grep -qE '^[^<]+ <[^@ ]+@[^> ]+>$' || fail "no maintainer with an address: $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"
# Found by dpkg-shlibdeps from the binary, so the libraries it links must all be there.
for lib in libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libpng16-16; do
  field Depends | grep -qE "(^|, )$lib( |,|$)" || fail "Depends lacks $lib: $(field Depends)"
done

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k2 >"$scratch/files"
{
  echo "-rwxr-xr-x ./usr/games/gobrun"
  echo "-rw-r--r-- ./usr/share/applications/$id.desktop"
  echo "-rw-r--r-- ./usr/share/doc/gobrun/changelog.gz"
  echo "-rw-r--r-- ./usr/share/doc/gobrun/copyright"
  for n in 128 16 24 256 32 48 64; do echo "-rw-r--r-- ./usr/share/icons/hicolor/${n}x${n}/apps/$id.png"; done
  echo "-rw-r--r-- ./usr/share/man/man6/gobrun.6.gz"
  echo "-rw-r--r-- ./usr/share/metainfo/$id.metainfo.xml"
} | sort -k2 >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" >&2 || fail "the package holds other files than the game's (above)"
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { exit 1 }' || fail "a folder in the package is not 755"

lintian -I -E --pedantic "$deb" 2>/dev/null >"$scratch/lintian.out" || true
echo "lintian:"
sed 's/^/  /' "$scratch/lintian.out"
! grep -qE '^[EW]: ' "$scratch/lintian.out" || fail "lintian reports errors or warnings"
! grep -q hardening "$scratch/lintian.out" || fail "lintian finds the hardening incomplete"

# ---- What it installs, unpacked as dpkg would.
dest=$scratch/root
dpkg-deb -x "$deb" "$dest"
game=$dest/usr/games/gobrun
file -b "$game" | grep -q ', stripped' || fail "the game is not stripped: $(file -b "$game")"
desktop-file-validate "$dest/usr/share/applications/$id.desktop" || fail "the installed desktop entry is not valid"
validate_metainfo "$dest/usr/share/metainfo/$id.metainfo.xml"
grep -qx "Exec=gobrun" "$dest/usr/share/applications/$id.desktop" || fail "the desktop entry does not start gobrun"
grep -qx "Icon=$id" "$dest/usr/share/applications/$id.desktop" || fail "the desktop entry's icon is not named $id"
newest=$(grep -o '<release version="[^"]*"' "$dest/usr/share/metainfo/$id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, not the package's $version"
zcat "$dest/usr/share/man/man6/gobrun.6.gz" | groff -man -ww -Tutf8 2>&1 >/dev/null | grep . && fail "installed manual page warns"
zcat "$dest/usr/share/doc/gobrun/changelog.gz" | head -n 1 | grep -q "^gobrun ($version)" ||
  fail "the changelog does not start at $version"
grep -q '^License: Expat$' "$dest/usr/share/doc/gobrun/copyright" || fail "the copyright file names no license"
# Its license text is LICENSE's, line for line (DEP-5 indents it and marks blank lines with a dot).
diff <(sed '1,/^Copyright/d' "$root/LICENSE" | sed '/./,$!d') \
  <(sed '1,/^License: Expat$/d; s/^ //; s/^\.$//' "$dest/usr/share/doc/gobrun/copyright") >&2 ||
  fail "the copyright file's license text is not LICENSE's (above)"

# Without a display: the game's own one line, nothing else, and exit status 1; never a hang or a crash.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$game" ignored --arguments >"$scratch/nodisplay.out" \
  2>"$scratch/nodisplay.err" || status=$?
[ "$status" -eq 1 ] || fail "without a display the game exited with $status, not 1: $(cat "$scratch/nodisplay.err")"
[ "$(wc -l <"$scratch/nodisplay.err")" -eq 1 ] && grep -q '^gobrun: ' "$scratch/nodisplay.err" ||
  fail "without a display the game did not say why in one line of its own: $(cat "$scratch/nodisplay.err")"
echo "without a display: exit 1, $(grep '^gobrun: ' "$scratch/nodisplay.err")"

# Without a sound device (ALSA pointed at a card that does not exist): the game plays on, mute.
start_xvfb
SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 "$game" >"$scratch/mute.log" 2>&1 &
game_pid=$!
splash=$(wait_size 960 540 30) || fail "the installed game showed no splash: $(cat "$scratch/mute.log")"
press_key "$splash" Return
window=$(wait_window '^GobRun$' 15) || fail "the installed game opened no window: $(cat "$scratch/mute.log")"
press_key "$window" Return
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the game ended without a sound device: $(cat "$scratch/mute.log")"
end_game "$window" 15 "the mute game"
echo "without a sound device: played and quit with exit 0"

# ---- The Windows zip, from the cross build.
if [ ! -f "$win/CPackConfig.cmake" ]; then
  echo "no Windows build at $win: zip not checked (./test builds it first)"
else
  zip=$win/gobrun-$version-win32.zip
  rm -f "$zip"
  (cd "$win" && cpack -G ZIP >"$scratch/cpack-win.log" 2>&1) || fail "cpack -G ZIP: $(tail -n 20 "$scratch/cpack-win.log")"
  [ -f "$zip" ] || fail "cpack made no $(basename "$zip")"
  top=gobrun-$version-win32
  unzip -Z1 "$zip" | grep -v '/$' | sort >"$scratch/zip.files"
  printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/gobrun.exe" | sort >"$scratch/zip.expected"
  diff -u "$scratch/zip.expected" "$scratch/zip.files" >&2 || fail "the zip holds other files than exe, LICENSE.txt, README.txt"
  unzip -l "$zip"
  unzip -q "$zip" -d "$scratch/win"
  exe=$scratch/win/$top/gobrun.exe
  file -b "$exe" | grep -q '^PE32 executable (GUI) Intel 80386' || fail "not a 32-bit GUI exe: $(file -b "$exe")"
  ! i686-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_' || fail "the exe in the zip keeps its debug information"
  # Only libraries every Windows has: nothing to ship beside it.
  i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u >"$scratch/dlls"
  grep -vxE '(kernel32|user32|gdi32|winmm|ole32|oleaut32|windowscodecs|msvcrt|advapi32|shell32|comctl32)\.dll' \
    "$scratch/dlls" && fail "the exe needs a library Windows does not have (above)"
  cmp -s "$root/LICENSE" <(tr -d '\r' <"$scratch/win/$top/LICENSE.txt") || fail "the zip's LICENSE.txt is not the project's"
  for f in LICENSE.txt README.txt; do
    ! grep -qv $'\r$' "$scratch/win/$top/$f" || fail "$f has lines without a Windows line end"
  done
  # The version record's strings are UTF-16.
  strings -e l "$exe" >"$scratch/exe.strings"
  for key in CompanyName LegalCopyright ProductName FileVersion; do
    grep -qx "$key" "$scratch/exe.strings" || fail "the exe's version record has no $key"
  done
  echo "zip: $(basename "$zip"), exe $(stat -c %s "$exe") bytes, imports $(tr '\n' ' ' <"$scratch/dlls")"
fi
echo "PASS package"
