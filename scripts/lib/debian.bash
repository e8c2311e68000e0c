# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's sources for the Windows build: the sources of what Debian does not ship for
# MinGW. Sourced by the build scripts. Nothing here prints to standard output but a
# function's result: apt's and dpkg-source's logs go to standard error.

# shellcheck source=packages.bash
. "$(dirname "${BASH_SOURCE[0]}")/packages.bash"

# A deb-src entry for the same archive and suites as the machine's own entries, so that
# a source is exactly that of the installed host packages.
add_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources; then
    return 0
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q 'debian' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" | $SUDO tee "/etc/apt/sources.list.d/kv3-src-$(basename "$f")" >/dev/null
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb .*debian' "$f" | sed 's/^deb /deb-src /' |
      $SUDO tee -a /etc/apt/sources.list.d/kv3-src.list >/dev/null || true
  done
  apt_get update
  kv3_apt_updated=1
}

# Fetches and unpacks Debian's source package $1 as the folder $2 of the current
# folder. The newest security update's source is sometimes missing from the mirror:
# then each older version the archive lists is tried.
debian_source() {
  local package=$1 folder=$2 version
  add_deb_src
  if ! apt-get source --download-only "$package" >/dev/null 2>&1; then
    for version in $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}'); do
      apt-get source --download-only "$package=$version" >/dev/null 2>&1 && break
    done
  fi
  dpkg-source -x "$(ls -t "${package}"_*.dsc | head -n1)" "$folder" >&2
}

# Fetches the upstream tarball of Debian's source package $1 into the current folder
# and prints its name: the newest version whose tarball the mirror gives. apt checks
# each file it fetches against the archive's signed index, so a tarball fetched while
# the same version's Debian files gave 404 (as a new security update's may) is still
# the archive's own.
upstream_tarball() {
  local package=$1 version
  add_deb_src
  for version in "" $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -rV); do
    apt-get source --download-only "$package${version:+=$version}" >/dev/null 2>&1 || true
    ls "${package}"_*.orig.tar.* >/dev/null 2>&1 && break
  done
  ls "${package}"_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | sort -V | tail -n1
}
