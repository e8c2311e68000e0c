#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows package as a technician gets it: unpacked into a new folder and run on a
# new Wine prefix, with nothing of the build on the path. Passes when
#   - kv3-hid.exe prints the display frame of 欢迎光临 that the Linux build prints;
#   - kv3-bench.exe in demo mode opens its main window on a virtual X screen, with the
#     title it has on Windows;
#   - a click on each of the seven page buttons brings up a page of its own;
#   - kv3-records.exe opens its window with the SQLite driver beside it, and leaves a
#     database it is told to read as it is (it reads, never makes one).
#
# usage: WindowsPackageCheck.sh WINE64 PACKAGE_ZIP
# Needs xvfb-run, xwininfo and xprop (xvfb, x11-utils), xdotool, xwd (x11-apps),
# xwdtopnm and pnmcut (netpbm), unzip.
set -euo pipefail
wine=$1
zip=$2
# In demo mode the title says so.
title='KV3测试工具 - 演示模式'
frame='02 20 00 1F 0C 08 1B 74 01 BB B6 D3 AD B9 E2 C1 D9 BA 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00'
# Wine starts slowly on a busy machine, a new prefix more so: generous limits that
# only a hang reaches.
limit=${KV3_WINDOW_WAIT:-180}
page_limit=30

if [[ -z ${DISPLAY_CHECK_INSIDE:-} ]]; then
    DISPLAY_CHECK_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

fail() {
    echo "$*" >&2
    [[ -f ${log:-} ]] && cat "$log" >&2
    exit 1
}

zip=$(realpath "$zip")
work=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
    # The programs run inside the prefix's wineserver, which outlives them: end it too.
    [[ -d $work/prefix ]] && WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

unzip -q "$zip" -d "$work"
package=$work/$(basename "$zip" .zip)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
timeout "$limit" "$wine" wineboot --init >/dev/null 2>&1 || fail "a new Wine prefix could not be made"

got=$(cd "$package" && timeout "$limit" "$wine" kv3-hid.exe frame display 欢迎光临 | tr -d '\r')
[[ $got == "$frame" ]] || fail "kv3-hid.exe frame display 欢迎光临 printed \"$got\", not \"$frame\""
echo "kv3-hid.exe prints the Linux build's frame"

# The tool lists the picture folder of its working folder at start and loads the first
# picture; without one it shows an error box first, as on the bench PC. One white
# pixel as a 24-bit BMP will do.
printf 'BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0' \
    >"$package/Image/white.bmp"
log=$work/log
(cd "$package" && KV3_DEMO=1 exec "$wine" kv3-bench.exe) >"$log" 2>&1 &
pid=$!

# shellcheck source=XWindowByTitle.bash
. "$(dirname "$0")/XWindowByTitle.bash"

deadline=$((SECONDS + limit))
# No notice comes from a window that maps: ask the X server until it has the window.
until window=$(main_window); do
    kill -0 "$pid" 2>/dev/null || fail "kv3-bench.exe ended before its main window appeared:"
    ((SECONDS < deadline)) || fail "no window \"$title\" after ${limit} s"
    sleep 0.5
done
echo "main window \"$title\" is up"

# The page area, below the page buttons and the tab row, whose look a click on a page
# button changes through its focus frame and hover.
page_area() {
    xwd -id "$window" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmcut -top 60 | md5sum
}

# Where the page buttons are on the window at 96 dpi, left to right: RFID, 磁卡, 打印,
# Ibutton, 客显, 钱箱, 自动测试. The window opens on the automatic test's page.
names=(RFID 磁卡 打印 Ibutton 客显 钱箱 自动测试)
xs=(49 130 211 290 371 451 532)
before=$(page_area)
for i in "${!xs[@]}"; do
    xdotool mousemove --window "$window" "${xs[$i]}" 22 click 1
    deadline=$((SECONDS + page_limit))
    until now=$(page_area) && [[ $now != "$before" ]]; do
        kill -0 "$pid" 2>/dev/null || fail "kv3-bench.exe ended after a click on ${names[$i]}:"
        ((SECONDS < deadline)) || fail "a click on ${names[$i]} did not change the page in ${page_limit} s"
        sleep 0.2
    done
    before=$now
    echo "page ${names[$i]} shown"
done

# The records window, a process of its own, on a database that is not there yet.
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null || true
pid=
# Started in a prefix whose programs have all ended, not beside one Wine is still
# taking down, as the installer check does between its programs.
/usr/lib/wine/wineserver -w
[[ -f $package/sqldrivers/qsqlite.dll && -f $package/Qt6Sql.dll ]] || fail "the package lacks Qt's SQLite driver"
records_title='KV3 测试记录'
(cd "$package" && exec "$wine" kv3-records.exe --db 'C:\records\none.sqlite') >"$log" 2>&1 &
pid=$!
title=$records_title
deadline=$((SECONDS + limit))
until main_window >/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null
        fail "kv3-records.exe ended with status $? before its window appeared:"
    fi
    ((SECONDS < deadline)) || fail "no window \"$records_title\" after ${limit} s"
    sleep 0.5
done
[[ ! -e $WINEPREFIX/drive_c/records/none.sqlite ]] || fail "kv3-records.exe made the database it was to read"
echo "records window \"$records_title\" is up"

