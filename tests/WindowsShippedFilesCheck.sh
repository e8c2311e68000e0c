#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows package ships, file by file, before and after it is packed
# (scripts/build-windows runs it on its staging folder and stops on a failure; the
# test command on the zip). Passes when
#   - no program or library has a debug section (.debug_*): they are stripped;
#   - no file names a folder of the machine that built it: the project's, the build
#     cache's (~/.cache/kv3-bench), the builder's home, or /build, /tmp, /work, /home and
#     /root in a program or library; on Windows such a path names a folder on the
#     current drive that any user may make;
#   - no file points at Debian's /usr/share/common-licenses, which no Windows PC has.
#
# usage: WindowsShippedFilesCheck.sh PACKAGE_ZIP|FOLDER [BUILD_PATH...]
set -euo pipefail
package=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "FAIL: $objdump is missing (binutils-mingw-w64-x86-64)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -f $package ]]; then
    unzip -q "$package" -d "$work"
    folder=$work
else
    folder=$(cd "$package" && pwd)
fi

# Paths of this machine, each in the forms a build writes it.
paths=("$root" "$@" /.cache/kv3-bench)
[[ -n ${HOME:-} && $HOME != / ]] && paths+=("$HOME")
binary_paths=(/build/ /tmp/ /work/ /home/ /root/)

faults=()
while IFS= read -r -d '' file; do
    name=${file#"$folder"/}
    case ${file,,} in
    *.exe | *.dll)
        sections=$("$objdump" -h "$file" | awk '$2 ~ /^\.(z)?debug/ {print $2}' | tr '\n' ' ')
        [[ -z $sections ]] || faults+=("$name: debug sections ${sections% }")
        for path in "${binary_paths[@]}"; do
            if grep -qaF "$path" "$file"; then
                faults+=("$name: a build path: $(grep -aoE "[^[:space:][:cntrl:]]*${path}[^[:space:][:cntrl:]]*" "$file" | head -n 1)")
                break
            fi
        done
        ;;
    esac
    for path in "${paths[@]}"; do
        if grep -qaF "$path" "$file"; then
            faults+=("$name: the build machine's $path")
            break
        fi
    done
    grep -qaF /usr/share/common-licenses/ "$file" && faults+=("$name: points at /usr/share/common-licenses")
done < <(find "$folder" -type f -print0)

if ((${#faults[@]})); then
    printf 'FAIL: %s\n' "${faults[@]}" >&2
    exit 1
fi
echo "$(find "$folder" -type f | wc -l) files: no debug section, no build path, no Debian licence path"
