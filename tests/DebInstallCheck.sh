#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user installs it, in a fresh Debian 12 root: passes when
#   - "apt-get install ./kv3-bench_....deb" brings every dependency from the archive;
#   - kv3-test --version prints the build's version, "kv3-test --demo --no-record
#     rfid" passes, and "kv3-hid list" runs; kv3-board --version prints it too, and its
#     systemd unit is installed, not enabled, and passes "systemd-analyze verify" (where
#     this machine has systemd-analyze);
#   - the window starts on the offscreen platform, from the desktop entry's command
#     line in demo mode, and makes the user's folder with the sample picture;
#   - "man" shows each program's page: its Chinese as it is (the log "自动测试.txt"),
#     no question marks for characters, no build folder, a SYNOPSIS, the others in
#     SEE ALSO;
#   - "apt-get purge kv3-bench" leaves no file of the package behind.
# The root is made once with debootstrap (minbase) and kept as an archive in
# KV3_DEBIAN_ROOT_CACHE (default ~/.cache/kv3-bench/debian-12-minbase.tar); each run
# unpacks a new one. Needs root (chroot and mounts): otherwise it says it is skipped.
#
# usage: DebInstallCheck.sh DIST_FOLDER VERSION_FILE
set -euo pipefail
dist=$(realpath "$1")
version=$(<"$2")
skip=77
if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: installing the package in a Debian root needs root"
    exit $skip
fi
deb=$dist/kv3-bench_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
    echo "skipped: no $deb (scripts/build-deb makes it from this tree)"
    exit $skip
fi
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/lib/packages.bash
. "$root/scripts/lib/packages.bash"
need_packages debootstrap

fail() {
    echo "FAIL: $*" >&2
    [[ -f ${log:-} ]] && tail -n 40 "$log" >&2
    exit 1
}

# The archive the machine's own apt uses.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep -v security | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian/}
cache=${KV3_DEBIAN_ROOT_CACHE:-$HOME/.cache/kv3-bench/debian-12-minbase.tar}
mkdir -p "$(dirname "$cache")"
(
    # One maker at a time; the others wait and use its archive.
    flock 9
    if [[ ! -f $cache ]]; then
        echo "making the Debian 12 root once: debootstrap --variant=minbase bookworm ($mirror)"
        made=$(mktemp -d "$(dirname "$cache")/debootstrap.XXXXXX")
        debootstrap --variant=minbase bookworm "$made/root" "$mirror" >"$made/log" 2>&1 ||
            { tail -n 20 "$made/log" >&2; rm -rf --one-file-system "$made"; exit 1; }
        tar -C "$made/root" -cf "$cache.part" .
        mv "$cache.part" "$cache"
        rm -rf --one-file-system "$made"
    fi
) 9>"$cache.lock" || fail "debootstrap could not make the Debian 12 root"

work=$(mktemp -d)
target=$work/root
log=$work/log
mounted=()
cleanup() {
    local m
    for m in "${mounted[@]}"; do umount -R -l "$m" 2>/dev/null || true; done
    # Never into the machine's own /dev, /proc or /sys: a mount that stayed keeps the
    # folder, and rm stays on the root's own file system anyway.
    if grep -qF " $target/" /proc/self/mounts; then
        echo "left $work: mounts remain under it" >&2
        return
    fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
mkdir "$target"
tar -C "$target" -xf "$cache"
for fs in proc sys dev; do
    mount --rbind "/$fs" "$target/$fs"
    mount --make-rslave "$target/$fs"
    mounted=("$target/$fs" "${mounted[@]}")
done
cp /etc/resolv.conf "$target/etc/resolv.conf"
cp "$deb" "$target/tmp/"
in_root() {
    chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# man-db first, as a user who reads manual pages has it: its trigger then indexes ours.
in_root apt-get -q update >"$log" 2>&1 || fail "apt-get update in the root failed"
in_root apt-get -q install -y --no-install-recommends man-db >"$log" 2>&1 || fail "man-db did not install"
in_root apt-get -q install -y "/tmp/$(basename "$deb")" >"$log" 2>&1 || fail "apt-get install ./$(basename "$deb") failed"
echo "apt-get install ./$(basename "$deb") brought its dependencies"

got=$(in_root kv3-test --version | head -n 1)
[[ $got == "kv3-test $version" ]] || fail "kv3-test --version printed \"$got\""
in_root kv3-test --demo --no-record rfid >"$log" 2>&1 || fail "kv3-test --demo --no-record rfid failed"
in_root kv3-hid list >"$log" 2>&1 || fail "kv3-hid list failed"
echo "kv3-test --version, kv3-test --demo --no-record rfid and kv3-hid list work"

got=$(in_root kv3-board --version | head -n 1)
[[ $got == "kv3-board $version" ]] || fail "kv3-board --version printed \"$got\""
unit=/lib/systemd/system/kv3-board.service
[[ -f $target$unit ]] || fail "no $unit"
[[ -z $(find "$target/etc/systemd/system" -name kv3-board.service 2>/dev/null) ]] ||
    fail "the package enabled kv3-board.service"
if command -v systemd-analyze >/dev/null 2>&1; then
    # The root's own files (its kv3-board); the manual page is checked with the others below.
    # A key it does not know is only a warning: any word from it fails the check.
    systemd-analyze verify --root="$target" --man=no "$unit" >"$log" 2>&1 ||
        fail "systemd-analyze verify $unit:"
    [[ ! -s $log ]] || fail "systemd-analyze verify $unit warns:"
    echo "kv3-board --version works; its unit is installed, not enabled, and passes systemd-analyze verify"
else
    echo "kv3-board --version works; its unit is installed and not enabled (no systemd-analyze here)"
fi

# The desktop entry's demo action, offscreen; the window runs until it is ended.
exec_line=$(sed -n '/^\[Desktop Action demo\]/,$ s/^Exec=//p' "$target/usr/share/applications/kv3-bench.desktop")
status=0
in_root timeout 15 env QT_QPA_PLATFORM=offscreen $exec_line >"$log" 2>&1 || status=$?
[[ $status == 124 ]] || fail "\"$exec_line\" ended with status $status before it was stopped"
[[ -f "$target/root/Documents/KV3 Bench/Image/TEST.BMP" ]] || fail "the window made no ~/Documents/KV3 Bench/Image"
echo "the window ran offscreen (\"$exec_line\") in ~/Documents/KV3 Bench"

# Each program's page: shown by man, in Chinese where the help is (a page made under
# the C locale has question marks in their place), naming the program as a user runs
# it (not the folder the package was built in), and pointing at the other programs.
programs=(kv3-bench kv3-test kv3-hid kv3-records kv3-board)
for program in "${programs[@]}"; do
    page=$work/$program.txt
    in_root env MANPAGER=cat MANWIDTH=80 man "$program" >"$page" 2>&1 || { log=$page; fail "man $program failed"; }
    source_text=$(zcat "$target/usr/share/man/man1/$program.1.gz")
    if grep -n '??' <<<"$source_text" >"$log"; then fail "man $program has question marks for characters:"; fi
    if grep -nF -e "$root" -e /package/usr/ <<<"$source_text" >"$log"; then fail "man $program shows the build's folder:"; fi
    # help2man makes a SYNOPSIS of a help that starts with "Usage: PROGRAM".
    sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' "$page" | grep -q "^ *$program " ||
        { log=$page; fail "man $program has no SYNOPSIS of $program"; }
    see_also=$(sed -n '/^SEE ALSO/,$p' "$page")
    for other in "${programs[@]}"; do
        [[ $other == "$program" ]] && continue
        grep -qF "$other(1)" <<<"$see_also" || { log=$page; fail "man $program does not point at $other(1)"; }
    done
done
grep -q "station runner" "$work/kv3-test.txt" || { log=$work/kv3-test.txt; fail "man kv3-test does not show the runner's page"; }
for program in kv3-bench kv3-test; do
    grep -qF '"自动测试.txt"' "$work/$program.txt" || { log=$work/$program.txt; fail "man $program does not name the log 自动测试.txt"; }
done
echo "man shows each program's page, in Chinese where the help is, with the others in SEE ALSO"

in_root dpkg-query -L kv3-bench >"$work/files"
in_root apt-get -q purge -y kv3-bench >"$log" 2>&1 || fail "apt-get purge kv3-bench failed"
left=()
while read -r path; do
    [[ -e $target$path && ! -d $target$path ]] && left+=("$path")
done <"$work/files"
((${#left[@]} == 0)) || fail "purge left ${left[*]}"
for folder in /usr/libexec/kv3-bench /usr/share/kv3-bench /usr/share/doc/kv3-bench; do
    [[ ! -e $target$folder ]] || fail "purge left $folder"
done
echo "apt-get purge kv3-bench left no file of the package"
