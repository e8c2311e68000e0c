# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer from a staged package folder, with wixl (Debian's msitools).
# Sourced by scripts/build-windows, and by the installer's test, which makes a lower
# version of the same package to upgrade from.
#   make_msi FOLDER VERSION OUTPUT   VERSION: four numbers, "1.0.0.215" (the last, the
#                                    commits after the release, is not compared)
kv3_msi_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

make_msi() {
    local folder version output work
    folder=$(cd "$1" && pwd)
    version=$2
    output=$3
    work=$(mktemp -d)
    # One component per file, all under INSTALLDIR, in the group the product names.
    (cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | sed "s|^|$folder/|") |
        wixl-heat --prefix "$folder/" --directory-ref INSTALLDIR --component-group ProgramFiles \
            --var var.Files --win64 >"$work/files.wxs"
    wixl --arch x64 -D Version="$version" -D Files="$folder" -D Icons="$kv3_msi_root/packaging/icons" \
        -o "$output" "$kv3_msi_root/packaging/windows/kv3-bench.wxs" "$work/files.wxs"
    rm -rf "$work"
}
