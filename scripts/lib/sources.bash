# SPDX-License-Identifier: GPL-3.0-or-later
# Where the source of what a package carries is: this version's commit, and for the
# Windows package the libraries built from source beside it. Sourced by
# scripts/build-deb and scripts/build-windows.
kv3_sources_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# This tree's commit, "commit HASH" (", with changes not committed" for a dirty tree),
# or what is known without git.
source_commit() {
  local commit
  if commit=$(git -C "$kv3_sources_root" rev-parse --verify -q HEAD 2>/dev/null); then
    if git -C "$kv3_sources_root" diff-index --quiet HEAD -- 2>/dev/null; then
      echo "commit $commit"
    else
      echo "commit $commit, with changes not committed"
    fi
  else
    echo "a source archive without its git history"
  fi
}

# The Windows package's licences/SOURCES.txt, on standard output.
#   windows_sources VERSION QT_CACHE QT_VERSION QT_DEBIAN_VERSION QCUSTOMPLOT_SOURCE
#                   XLSXWRITER_CACHE CACHE...
# Each CACHE folder of a library built from source (scripts/build-windows-libpq's) says
# its own sources in its SOURCES.txt; libxlsxwriter's version is its header's.
windows_sources() {
  local version=$1 qt=$2 qt_version=$3 qt_debian_version=$4 qcustomplot=$5 xlsxwriter=$6
  shift 6
  local sqlite qcustomplot_version xlsxwriter_version cache
  # SQLite is compiled into Qt's driver: its version is the driver's own.
  sqlite=$(strings -a "$qt/plugins/sqldrivers/qsqlite.dll" | grep -m 1 -xE '3\.[0-9]+\.[0-9]+' || true)
  [[ -n $sqlite ]] || sqlite="of Debian 12"
  qcustomplot_version=$(sed -n '1s/^qcustomplot (\([^)]*\)).*/\1/p' "$qcustomplot/debian/changelog" 2>/dev/null)
  [[ -n $qcustomplot_version ]] || qcustomplot_version="of Debian 12"
  xlsxwriter_version=$(sed -n 's/^#define LXW_VERSION "\(.*\)"$/\1/p' "$xlsxwriter/include/xlsxwriter.h" 2>/dev/null)
  [[ -n $xlsxwriter_version ]] || xlsxwriter_version="of Debian 12"
  cat <<TEXT
Where the source of this package is
====================================

The KV3 bench tool $version, from its repository: $(source_commit).
Its licence: KV3-bench-GPL-3.0-or-later.txt.

The libraries beside the programs that were built from source for this package:

Qt $qt_version (Core, Gui, Widgets, PrintSupport, Sql and their plug-ins): Debian 12's
  source package qt6-base $qt_debian_version, cross-compiled with MinGW-w64
  (https://deb.debian.org/debian/pool/main/q/qt6-base/). Licence: Qt-copyright.txt,
  LGPL-3.txt.
SQLite $sqlite, inside Qt's SQLite driver (sqldrivers/qsqlite.dll):
  the single-file SQLite made from Debian 12's source package sqlite3
  (https://deb.debian.org/debian/pool/main/s/sqlite3/). Licence: SQLite-copyright.txt.
QCustomPlot $qcustomplot_version, compiled into the programs: Debian 12's source
  package qcustomplot (https://deb.debian.org/debian/pool/main/q/qcustomplot/).
  Licence: QCustomPlot-copyright.txt, GPL-3.txt.
libxlsxwriter $xlsxwriter_version (the .xlsx export), linked into the programs: the upstream
  tarball of Debian 12's source package libxlsxwriter, with its own minizip and
  tmpfileplus (https://deb.debian.org/debian/pool/main/libx/libxlsxwriter/), and
  zlib from Debian 12's MinGW build of it, libz-mingw-w64-dev
  $(dpkg-query -W -f '${Version}' libz-mingw-w64-dev 2>/dev/null) (https://deb.debian.org/debian/pool/main/libz/libz-mingw-w64/).
  Licences: libxlsxwriter-copyright.txt, zlib-copyright.txt.
TEXT
  for cache in "$@"; do
    if [[ -f $cache/SOURCES.txt ]]; then cat "$cache/SOURCES.txt"; fi
  done
  cat <<TEXT
  Licences of OpenSSL and libpq: OpenSSL-copyright.txt, Apache-2.0.txt,
  libpq-PostgreSQL-copyright.txt.

The MinGW-w64 runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) is
Debian 12's own build: gcc-mingw-w64 $(dpkg-query -W -f '${Version}' gcc-mingw-w64-x86-64-posix-runtime 2>/dev/null),
mingw-w64 $(dpkg-query -W -f '${Version}' mingw-w64-common 2>/dev/null). Licences: MinGW-gcc-runtime-copyright.txt,
MinGW-w64-winpthreads-copyright.txt.
TEXT
}
