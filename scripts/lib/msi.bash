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
    output=$(realpath -m "$3")
    local major minor patch
    IFS=. read -r major minor patch _ <<<"$version"
    work=$(mktemp -d)
    # wixl takes source paths relative to where it runs only.
    ln -s "$folder" "$work/files"
    ln -s "$kv3_msi_root/packaging/icons" "$work/icons"
    (
        cd "$work"
        # One component per file, all under INSTALLDIR, in the group the product names.
        find -L files -type f | LC_ALL=C sort |
            wixl-heat --prefix files/ --directory-ref INSTALLDIR --component-group ProgramFiles \
                --var var.Files --win64 >files.wxs
        wixl --arch x64 -D Win64=yes -D Version="$version" -D UpgradeBelow="$major.$minor.$((patch + 1))" -D Files=files -D Icons=icons \
            -o "$output" "$kv3_msi_root/packaging/windows/kv3-bench.wxs" files.wxs
    )
    local status=$?
    rm -rf "$work"
    return $status
}
