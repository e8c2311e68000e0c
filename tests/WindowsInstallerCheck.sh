#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer as an administrator and a user meet it, on a new Wine prefix
# and a virtual X screen. Passes when
#   - a lower version of the same package (made here from the zip's files), then this
#     installer, each install with "msiexec /i ... /qn" (this one with its log,
#     /l*v), and one installation is left:
#     one uninstall entry, this version's programs under Program Files;
#   - the Start-menu entries are there and point at the programs with their arguments;
#   - the demo-mode entry, started as Explorer starts it, opens the main window, which
#     makes the user's folder (Documents\KV3 Bench, its Image with the sample picture)
#     and, at a click on the automatic test's Start, holds its log there, not under
#     Program Files;
#   - kv3-test.exe --version prints this version;
#   - "msiexec /x PRODUCT-CODE" removes the programs and the Start-menu entries and leaves the
#     user's folder and records.
#
# usage: WindowsInstallerCheck.sh WINE64 MSI ZIP VERSION_FILE
# Needs wixl (scripts/lib/msi.bash), xvfb-run, xwininfo, xprop, xdotool, unzip.
set -euo pipefail
wine=$1
msi=$(realpath "$2")
zip=$(realpath "$3")
version=$(<"$4")
root=$(cd "$(dirname "$0")/.." && pwd)
# The demo-mode entry's window says so in its title.
title='KV3测试工具 - 演示模式'
limit=${KV3_WINDOW_WAIT:-180}

if [[ -z ${DISPLAY_CHECK_INSIDE:-} ]]; then
    DISPLAY_CHECK_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

fail() {
    echo "FAIL: $*" >&2
    [[ -f ${log:-} ]] && cat "$log" >&2
    exit 1
}

work=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
    [[ -d $work/prefix ]] && WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A home of its own, so that Wine's Documents is not the real user's; no menu entries
# on the Linux desktop (winemenubuilder), no Mono or Gecko prompts.
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
unset WINEPATH
timeout "$limit" "$wine" wineboot --init >/dev/null 2>&1 || fail "a new Wine prefix could not be made"
log=$work/log

drive_c=$WINEPREFIX/drive_c
programs="$drive_c/Program Files/KV3 Bench"
# Windows puts a per-machine package's entries in the common Start menu; Wine 8 puts
# them in the installing user's.
common_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KV3 Bench"
users_menu="$drive_c/users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KV3 Bench"
user_folder="$drive_c/users/$(whoami)/Documents/KV3 Bench"

# Wine's drive Z: is the Linux root.
windows_path() {
    local path=${1//\//\\}
    echo "Z:$path"
}
msiexec() {
    timeout "$limit" "$wine" msiexec "$@" >"$log" 2>&1 || { echo "msiexec $* ended with status $?" >>"$log"; return 1; }
}
installations() {
    "$wine" uninstaller --list 2>/dev/null | tr -d '\r' | grep -c '|||KV3 Bench$' || true
}

# The lower version: the same files, version 0.9.0, with an older kv3-test.exe that
# the upgrade must replace.
unzip -q "$zip" -d "$work/old"
# shellcheck source=../scripts/lib/msi.bash
. "$root/scripts/lib/msi.bash"
make_msi "$work/old/$(basename "$zip" .zip)" 0.9.0.0 "$work/old.msi" >"$log" 2>&1 || fail "the lower version's installer could not be made"
msiexec /i "$(windows_path "$work/old.msi")" /qn || fail "msiexec /i of version 0.9.0 failed"
[[ $(installations) == 1 ]] || fail "version 0.9.0 left $(installations) uninstall entries"

# With its log, as docs/install.md gives the silent install.
msiexec /i "$(windows_path "$msi")" /qn /l*v 'C:\install.log' || fail "msiexec /i of the installer failed"
[[ -s $drive_c/install.log ]] || fail "msiexec /l*v wrote no log"
[[ $(installations) == 1 ]] || fail "after the upgrade there are $(installations) uninstall entries, not 1"
for file in kv3-bench.exe kv3-test.exe kv3-hid.exe kv3-records.exe Qt6Core.dll platforms/qwindows.dll \
    Image/TEST.BMP licences/LGPL-3.txt licences/SOURCES.txt README.txt; do
    [[ -f "$programs/$file" ]] || fail "Program Files\\KV3 Bench\\$file is missing"
done
echo "installed over version 0.9.0: one installation in Program Files\\KV3 Bench"

got=$(cd "$work" && "$wine" "C:\\Program Files\\KV3 Bench\\kv3-test.exe" --version 2>/dev/null | tr -d '\r' | head -n 1)
[[ $got == "kv3-test $version" ]] || fail "kv3-test.exe --version printed \"$got\", not \"kv3-test $version\""
echo "kv3-test.exe --version: $got"

menu=$common_menu
[[ -d $menu ]] || menu=$users_menu
# Each entry: its file, the program it starts and its arguments (UTF-16 in the link).
check_entry() {
    local link="$menu/$1.lnk" target=$2 arguments=$3
    [[ -f $link ]] || fail "no Start-menu entry \"$1\""
    strings -n 4 "$link" | grep -qiF "C:\\Program Files\\KV3 Bench\\$target" ||
        fail "the entry \"$1\" does not start $target"
    if [[ -n $arguments ]]; then
        strings -n 4 -e l "$link" | grep -qxF -- "$arguments" || fail "the entry \"$1\" does not pass \"$arguments\""
    fi
    echo "Start menu: \"$1\" starts $target $arguments"
}
check_entry "KV3 Bench" kv3-bench.exe "--in-documents"
check_entry "KV3 Bench (demo mode)" kv3-bench.exe "--in-documents --demo"
check_entry "KV3 Test Records" kv3-records.exe ""
check_entry "KV3 Bench README" README.txt ""

# Started as Explorer starts an entry: through the shell, from another folder.
(cd "$work" && exec "$wine" start /unix "$menu/KV3 Bench (demo mode).lnk") >"$log" 2>&1 &
pid=$!
# shellcheck source=XWindowByTitle.bash
. "$(dirname "$0")/XWindowByTitle.bash"
deadline=$((SECONDS + limit))
# No notice comes from a window that maps: ask the X server until it has the window.
until window=$(main_window); do
    ((SECONDS < deadline)) || fail "no window \"$title\" after ${limit} s from the demo-mode entry"
    sleep 0.5
done
echo "the demo-mode entry opened the main window \"$title\""
# Its start-up listed the picture folder of the folder it runs in: the window shows
# only after that found a picture.
[[ -f "$user_folder/Image/TEST.BMP" ]] || fail "no Documents\\KV3 Bench\\Image\\TEST.BMP"
# The automatic test's Start, at the page's bottom left (at Wine's 96 dpi), holds the
# log of the folder the window runs in before anything is logged.
xdotool mousemove --window "$window" 65 385 click 1
deadline=$((SECONDS + 60))
until [[ -f "$user_folder/自动测试.txt.lock" ]]; do
    ((SECONDS < deadline)) || fail "Start held no log in Documents\\KV3 Bench"
    sleep 0.5
done
[[ ! -e "$programs/自动测试.txt.lock" && ! -e "$programs/自动测试.txt" ]] || fail "the log is under Program Files"
echo "the window holds its log in Documents\\KV3 Bench"
"$wine" taskkill /f /im kv3-bench.exe >/dev/null 2>&1 || true
wait "$pid" 2>/dev/null || true
pid=
/usr/lib/wine/wineserver -w

# The user's folder and a file among the user's records stay.
mkdir -p "$drive_c/users/$(whoami)/AppData/Roaming/kv3-bench/kv3-bench"
echo kept >"$drive_c/users/$(whoami)/AppData/Roaming/kv3-bench/kv3-bench/records.sqlite.kept"
# By its product code, as an administrator without the MSI at hand removes it.
product=$("$wine" uninstaller --list 2>/dev/null | tr -d '\r' | sed -n 's/^\({[0-9A-F-]*}\)|||KV3 Bench$/\1/p')
[[ -n $product ]] || fail "no product code for KV3 Bench in the uninstall list"
msiexec /x "$product" /qn || fail "msiexec /x $product failed"
[[ $(installations) == 0 ]] || fail "the uninstall entry stayed"
for file in kv3-bench.exe kv3-test.exe Qt6Core.dll platforms/qwindows.dll README.txt; do
    [[ ! -e "$programs/$file" ]] || fail "Program Files\\KV3 Bench\\$file stayed"
done
[[ ! -e $common_menu && ! -e $users_menu ]] || fail "the Start-menu folder stayed"
[[ -f "$user_folder/Image/TEST.BMP" ]] || fail "the user's folder went with the programs"
[[ -f "$drive_c/users/$(whoami)/AppData/Roaming/kv3-bench/kv3-bench/records.sqlite.kept" ]] ||
    fail "the user's records went with the programs"
echo "msiexec /x $product removed the programs and the Start-menu entries; the user's folder and records stay"
