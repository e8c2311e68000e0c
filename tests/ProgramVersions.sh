#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every program prints the build's one version: "NAME VERSION" as the first line of
# "PROGRAM --version", exit status 0, no screen needed.
#
# usage: ProgramVersions.sh VERSION_FILE [--emulator RUNNER] PROGRAM...
set -euo pipefail
want=$(<"$1")
shift
run=()
if [[ ${1:-} == --emulator ]]; then
    run=("$2")
    shift 2
fi
status=0
for program in "$@"; do
    name=$(basename "$program" .exe)
    # kv3-test-run is what the launcher kv3-test runs: it speaks as kv3-test.
    [[ $name == kv3-test-run ]] && name=kv3-test
    if ! got=$("${run[@]}" "$program" --version | tr -d '\r' | head -n 1); then
        echo "$program --version failed" >&2
        status=1
    elif [[ $got != "$name $want" ]]; then
        echo "$program --version printed \"$got\", not \"$name $want\"" >&2
        status=1
    else
        echo "$got"
    fi
done
exit $status
