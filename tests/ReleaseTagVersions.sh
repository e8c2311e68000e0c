#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The version that cmake/DescribeVersion.cmake makes from project(VERSION) and the
# release tags, in a throw-away repository: one case a line, "TAGS RELEASE WANT", where
# TAGS are the tags on each of three commits ("-" none; the last is HEAD) and WANT is
# the version (a pattern) or "fails". A tag naming another release than
# project(VERSION) must fail the build, never give a version.
#
# usage: ReleaseTagVersions.sh DESCRIBE_VERSION_CMAKE
set -euo pipefail
describe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
while read -r tags release want; do
    repo=$work/repo
    rm -rf "$repo" "$work/out"
    git init -q "$repo"
    IFS=, read -ra per_commit <<<"$tags"
    for tag in "${per_commit[@]}"; do
        git -C "$repo" -c user.name=t -c user.email=t@example.org commit -q --allow-empty -m c
        [[ $tag == - ]] || git -C "$repo" tag "$tag"
    done
    if cmake -DSOURCE_DIR="$repo" -DRELEASE="$release" -DOUTPUT_DIR="$work/out" -P "$describe" \
        >"$work/log" 2>&1; then
        got=$(<"$work/out/version.txt")
    else
        got=fails
        # CMake wraps its messages: the words, one space apart.
        tr -s ' \n' '  ' <"$work/log" | grep -q "disagrees with project(VERSION $release)" ||
            { echo "tags $tags, release $release: failed without saying why:"; cat "$work/log"; status=1; }
    fi
    # shellcheck disable=SC2053 # WANT is a pattern
    if [[ $got == $want ]]; then
        echo "tags $tags, release $release: $got"
    else
        echo "tags $tags, release $release: got \"$got\", want \"$want\"" >&2
        status=1
    fi
done <<'CASES'
-,-,-           1.0.0  1.0.0~3.g???????
v1.0.0,-,-      1.0.0  1.0.0+2.g???????
-,-,v1.0.0      1.0.0  1.0.0
v1.0.0,-,-      1.0.1  fails
-,-,v1.0.1      1.0.0  fails
v0.9.0,v1.0.0,- 1.0.0  1.0.0+1.g???????
v1.0.0,-,v1.0.1 1.0.0  fails
CASES
exit $status
