#!/usr/bin/env bash
# Checks that no #include "..." runs from a lower layer of the code to a higher
# one. Usage: check-layers.sh ROOT LAYERS
#   ROOT    the source tree;
#   LAYERS  the layer table (layers.txt): under each [folder], one line per
#           layer, lowest first; a line names files without their extension
#           (catalogue/Catalog) or folders ending in / (platform/win32/).
# A file may include its own layer and the lines above it. Every .h, .hpp and
# .cpp file of a checked folder must stand in one layer. An include is looked
# for beside the including file, then from ROOT; one that is neither, or lies
# outside the folder, is not the folder's business.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: check-layers.sh ROOT LAYERS" >&2
    exit 2
fi
root=$(realpath "$1")
table=$2
[[ -d $root ]] || { echo "check-layers: no folder $1" >&2; exit 2; }
[[ -f $table ]] || { echo "check-layers: no layer table $table" >&2; exit 2; }

faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

# The layer table, one folder at a time: entry -> layer number.
declare -A layer_of=()
folders=()
folder=""
number=0
while IFS= read -r line || [[ -n $line ]]; do
    line=${line%%#*}
    read -r -a words <<<"$line" || true
    [[ ${#words[@]} -eq 0 ]] && continue
    if [[ ${words[0]} =~ ^\[(.+)\]$ ]]; then
        folder=${BASH_REMATCH[1]%/}
        folders+=("$folder")
        number=0
        continue
    fi
    [[ -n $folder ]] || { echo "check-layers: $table: a layer before the first [folder]" >&2; exit 2; }
    number=$((number + 1))
    for entry in "${words[@]}"; do
        case $entry in
        "$folder"/*) layer_of[$entry]=$number ;;
        *) echo "check-layers: $table: $entry is not under [$folder]" >&2; exit 2 ;;
        esac
    done
done <"$table"

# The layer of a file (a path from ROOT): its own entry, else its nearest folder's;
# empty when it stands in none.
layer() {
    local file=$1 stem=${1%.*} dir
    if [[ -n ${layer_of[$stem]+set} ]]; then
        echo "${layer_of[$stem]}"
        return
    fi
    dir=$(dirname "$file")
    while [[ $dir != . ]]; do
        if [[ -n ${layer_of[$dir/]+set} ]]; then
            echo "${layer_of[$dir/]}"
            return
        fi
        dir=$(dirname "$dir")
    done
}

for folder in "${folders[@]}"; do
    [[ -d $root/$folder ]] || { fault "[$folder] is not a folder of the tree"; continue; }
    while IFS= read -r file; do
        own=$(layer "$file")
        if [[ -z $own ]]; then
            fault "$file stands in no layer of [$folder]"
            continue
        fi
        while IFS= read -r included; do
            target=""
            beside=$(realpath -m --relative-to="$root" "$root/$(dirname "$file")/$included")
            if [[ -f $root/$beside ]]; then
                target=$beside
            elif [[ -f $root/$included ]]; then
                target=$(realpath -m --relative-to="$root" "$root/$included")
            fi
            [[ -n $target && $target == "$folder"/* ]] || continue
            theirs=$(layer "$target")
            if [[ -z $theirs ]]; then
                continue # reported as a file of its own
            fi
            if ((theirs > own)); then
                fault "$file (layer $own of [$folder]) includes $target (layer $theirs)"
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$root/$file")
    done < <(cd "$root" && find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) | LC_ALL=C sort)
done

if ((faults > 0)); then
    echo "$faults include(s) against the layers of $table"
    exit 1
fi
echo "no include runs upwards in: ${folders[*]}"
