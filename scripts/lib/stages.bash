# SPDX-License-Identifier: GPL-3.0-or-later
# Stages of a long script, each timed. Sourced.
#   stage NAME COMMAND...       runs the command, then prints on standard error
#                               "== NAME: 3 min 12 s (total 41 min 5 s)"; fails as it fails
#   last_stage NAME COMMAND...  prints "== NAME: from 41 min 5 s" first and then runs the
#                               command, so that its own last lines stay the last ones
# The total counts from the first script of the run that sourced this file (nested
# scripts share it through the environment).

kv3_stages_start=${kv3_stages_start:-$(date +%s)}
export kv3_stages_start

kv3_format_seconds() {
  local s=$1
  if ((s >= 60)); then printf '%d min %d s' $((s / 60)) $((s % 60)); else printf '%d s' "$s"; fi
}

kv3_elapsed() { echo $(($(date +%s) - kv3_stages_start)); }

stage() {
  local name=$1 began status=0
  shift
  began=$(date +%s)
  "$@" || status=$?
  printf '== %s: %s (total %s)%s\n' "$name" "$(kv3_format_seconds $(($(date +%s) - began)))" \
    "$(kv3_format_seconds "$(kv3_elapsed)")" "$([ "$status" -eq 0 ] || echo ", failed with status $status")" >&2
  return "$status"
}

last_stage() {
  local name=$1
  shift
  printf '== %s: from %s\n' "$name" "$(kv3_format_seconds "$(kv3_elapsed)")" >&2
  "$@"
}

# Tests run two at a time on a small machine and more where there are cores to spare
# (KV3_TEST_JOBS to choose).
test_jobs() {
  local cores
  cores=$(nproc)
  echo "${KV3_TEST_JOBS:-$((cores > 4 ? cores / 2 : 2))}"
}
