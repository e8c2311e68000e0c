# SPDX-License-Identifier: GPL-3.0-or-later
# Finding a program's window on the X screen by its title, for the Wine checks. Sourced.
#
#   main_window   prints the id of the top-level window whose title is $title; fails
#                 while there is none
# Wine names the X window in UTF-8 only in _NET_WM_NAME. No notice comes from a window
# that maps: callers ask the X server until it has the window.
main_window() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | grep -o '^ *0x[0-9a-f]*'); do
        if xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qF "= \"$title\""; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
