#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The translation check against fixtures, each a small tree with its .ts file: the good one
# passes, and each kind of untranslated text planted in the others makes it fail, naming it.
#
#   TranslationCheckFixtures.sh PYTHON CHECK LUPDATE FIXTURES WORK
set -uo pipefail
python=$1 check=$2 lupdate=$3 fixtures=$4 work=$5
failed=0

expect() {
    local fixture=$1 status=$2 fault=$3 output
    output=$("$python" "$check" --lupdate "$lupdate" --root "$fixtures/$fixture" --ts "$fixtures/$fixture/kv3_zh_CN.ts" \
        --allowed "$fixtures/allowed.txt" --work "$work/$fixture" 2>&1)
    local got=$?
    if [[ $got != "$status" ]] || ! grep -qF -- "$fault" <<<"$output"; then
        echo "FAIL $fixture: exit $got (wanted $status), wanted \"$fault\" in:"
        echo "$output"
        failed=1
    else
        echo "ok   $fixture"
    fi
}

expect good 0 "every shown text has its translation (scanned: forms)"
expect disambiguation 1 "Page: \"Stop the run\" (a button's tip) has no translation"
expect unscanned-folder 1 "Prompt: \"请刷卡...\" has no translation"
expect emptied 1 "Page: \"Start the run\" (a button's tip) has an empty translation"
expect outside-tr 1 "forms/Page.cpp: \"Swipe the card %1\" is shown in English"
exit $failed
