#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The folders are layers (README: "Map of the source"). The README lists, for every folder, the
# folders it may depend on; a source may include headers of its own folder and of those, and its
# CMakeLists.txt may link their libraries, nothing else. The list itself must name every library
# folder and be free of cycles.
set -euo pipefail
cd "${HOLVANE_SOURCE_DIR:-$(dirname "$0")/../..}"

declare -A allowed=() # folder -> " dep dep " (blank-padded for matching)
order=()
while IFS= read -r line; do
    [[ $line =~ ^([a-z]+):(.*)$ ]] || continue
    folder=${BASH_REMATCH[1]}
    allowed[$folder]=" $(echo ${BASH_REMATCH[2]}) "
    order+=("$folder")
done < <(sed -n '/^<!-- allowed dependencies/,/^<!-- end of allowed dependencies -->/p' README.md)
if ((${#order[@]} == 0)); then
    echo "README.md has no list of allowed dependencies"
    exit 1
fi

bad=0
problem() {
    echo "$1"
    bad=1
}
allows() { [[ ${allowed[$1]} == *" $2 "* ]]; }

# The list: every dependency a listed folder, every listed folder there, no cycle.
for folder in "${order[@]}"; do
    [[ -d $folder ]] || problem "README lists $folder, which is no folder"
    for dep in ${allowed[$folder]}; do
        [[ -v allowed[$dep] ]] || problem "README: $folder may depend on $dep, which is not listed"
    done
done
declare -A library=() # CMake library name -> folder
for cmake in */CMakeLists.txt; do
    folder=${cmake%%/*}
    names=$(grep -o 'add_library([A-Za-z0-9_-]*' "$cmake" | sed 's/add_library(//' || true)
    [[ -n $names ]] || continue
    [[ -v allowed[$folder] ]] || problem "$folder/ defines a library but is not in README's list"
    for name in $names; do
        library[$name]=$folder
    done
done
declare -A done_=()
remaining=("${order[@]}")
while ((${#remaining[@]} > 0)); do
    next=()
    for folder in "${remaining[@]}"; do
        ready=1
        for dep in ${allowed[$folder]}; do
            [[ -v allowed[$dep] && ! -v done_[$dep] ]] && ready=0
        done
        if ((ready)); then done_[$folder]=1; else next+=("$folder"); fi
    done
    if ((${#next[@]} == ${#remaining[@]})); then
        problem "README: the allowed dependencies of ${next[*]} form a cycle"
        break
    fi
    remaining=("${next[@]}")
done

# The sources: every #include "folder/..." of another folder is allowed.
for folder in "${order[@]}"; do
    [[ -d $folder ]] || continue
    while IFS=: read -r file _ include; do
        target=${include#*\"}
        target=${target%%/*}
        [[ $target == "$folder" ]] && continue
        allows "$folder" "$target" || problem "$file includes ${include#\#include }: $folder may not depend on $target"
    done < <(git ls-files -- "$folder" | grep -E '\.(cpp|h)$' |
        xargs -r grep -Hn '^#include "[A-Za-z0-9_]*/' || true)
done

# The build: every library a folder's CMakeLists.txt links from another folder is allowed.
# Names that are no library of a folder (Qt, Threads, holvane_core of the top level) are not
# edges between folders.
for folder in "${order[@]}"; do
    [[ -f $folder/CMakeLists.txt ]] || continue
    links=$(tr '\n' ' ' <"$folder/CMakeLists.txt" |
        grep -o 'target_link_libraries([^)]*)' | sed 's/^target_link_libraries(//; s/)$//' || true)
    for name in $links; do
        [[ -v library[$name] ]] || continue
        target=${library[$name]}
        [[ $target == "$folder" ]] && continue
        allows "$folder" "$target" || problem "$folder/CMakeLists.txt links $name: $folder may not depend on $target"
    done
done

((bad == 0)) && echo "every dependency between folders is one the README allows"
exit $bad
