#!/bin/bash
# Starts kv3-bench.exe in demo mode under Wine on a virtual X screen and passes once
# its main window is on the screen, with the title it has on Windows.
#
# usage: WindowsMainWindowCheck.sh WINE_RUN KV3_BENCH_EXE
# Needs xvfb-run and xwininfo (Debian packages xvfb, x11-utils).
set -euo pipefail
wine_run=$1
exe=$2
title='KV3测试工具'
# Wine starts slowly on a busy machine, a new prefix more so: a generous limit that
# only a hang reaches.
limit=${KV3_WINDOW_WAIT:-180}

if [[ -z ${DISPLAY_CHECK_INSIDE:-} ]]; then
    DISPLAY_CHECK_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

exe=$(realpath "$exe")
wine_run=$(realpath "$wine_run")
# The tool lists the picture folder of its working folder at start and loads the first
# picture; without either it shows an error box first, as on the bench PC. One white
# pixel as a 24-bit BMP will do.
work=$(mktemp -d)
mkdir "$work/Image"
printf 'BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0' \
    >"$work/Image/white.bmp"
log=$work/log
(cd "$work" && KV3_DEMO=1 exec "$wine_run" "$exe") >"$log" 2>&1 &
pid=$!
cleanup() {
    kill "$pid" 2>/dev/null || true
    # The program runs inside the prefix's wineserver, which outlives it: end it too.
    WINEPREFIX=$(sed -n 's/^: "${WINEPREFIX:=\(.*\)}"$/\1/p' "$wine_run") /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Wine names the X window in UTF-8 only in _NET_WM_NAME.
has_window() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | grep -o '^ *0x[0-9a-f]*'); do
        xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qF "= \"$title\"" && return 0
    done
    return 1
}

deadline=$((SECONDS + limit))
# No notice comes from a window that maps: ask the X server until it has the window.
until has_window; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "kv3-bench.exe ended before its main window appeared:" >&2
        cat "$log" >&2
        exit 1
    fi
    if ((SECONDS >= deadline)); then
        echo "no window \"$title\" after ${limit} s" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.5
done
echo "main window \"$title\" is up"
