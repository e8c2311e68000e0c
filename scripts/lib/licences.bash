# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows package's licences folder, sourced by scripts/build-windows:
#   ship_licences FOLDER   the texts packaging/windows/licences.txt lists, and each
#                          licence text in /usr/share/common-licenses that one of them
#                          names, as NAME.txt beside it, the reference pointed at it:
#                          no Windows PC has Debian's /usr/share/common-licenses.
# Every text in Windows line ends (CR LF), for Notepad.
kv3_licences_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

ship_licences() {
  local folder=$1 name source common text
  local -A named=()
  mkdir -p "$folder"
  while read -r name source; do
    [[ -z $name || $name == \#* ]] && continue
    [[ $source == /* ]] || source=$kv3_licences_root/$source
    cp "$source" "$folder/$name"
  done <"$kv3_licences_root/packaging/windows/licences.txt"
  # Debian writes "/usr/share/common-licenses/GPL-3", sometimes at the end of a sentence
  # ("GPL-3.") or in quotes; "GPL" and "LGPL" are links to the newest version.
  for text in "$folder"/*; do
    while read -r common; do
      named[$common]=1
    done < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]' "$text" | sed 's|.*/||' | sort -u)
  done
  local -a edits=()
  for common in "${!named[@]}"; do
    source=$(realpath -e "/usr/share/common-licenses/$common") ||
      { echo "build-windows: /usr/share/common-licenses/$common is missing" >&2; return 1; }
    cp "$source" "$folder/$(basename "$source").txt"
    # The longest names first, so that "GPL-3" is not taken for "GPL".
    edits+=("${#common} $common $(basename "$source").txt")
  done
  local -a sed_args=()
  local shipped
  while read -r _ common shipped; do
    sed_args+=(-e "s|/usr/share/common-licenses/${common//./\\.}\\b|$shipped|g")
  done < <(printf '%s\n' "${edits[@]}" | sort -rn)
  for text in "$folder"/*; do
    if grep -q '/usr/share/common-licenses/' "$text"; then
      sed -i "${sed_args[@]}" -e '1i\
(Debian'"'"'s copyright file of the same source. The licence texts it names are\
the files of these names in this folder.)\
' "$text"
    fi
    sed -i 's/\r\?$/\r/' "$text"
  done
}
