# SPDX-License-Identifier: GPL-3.0-or-later
# Installing Debian's packages: one place for every script of the project. Sourced;
# sets SUDO ("" as root, else "sudo"). Everything apt prints goes to standard error,
# so a function whose standard output is its result can call these.

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Waits this long for another apt or dpkg (an unattended upgrade, a second build) to
# let go of its lock, instead of failing at once.
apt_lock_wait=${KV3_APT_LOCK_TIMEOUT:-600}

# apt_get ARGS...: apt-get as root, non-interactive, waiting for the lock, its output
# on standard error.
apt_get() {
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -q -o DPkg::Lock::Timeout="$apt_lock_wait" "$@" >&2
}

# The package lists are refreshed at most once per process.
kv3_apt_updated=0
apt_update_once() {
  [ "$kv3_apt_updated" = 1 ] && return 0
  apt_get update
  kv3_apt_updated=1
}

# need_packages PACKAGE...: installs those of them that are missing, in one go.
need_packages() {
  local package missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  apt_update_once
  apt_get install -y --no-install-recommends "${missing[@]}"
}
