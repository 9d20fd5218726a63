#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The folders are layers (README: "Map of the source"): a source may include headers of its own
# folder and of folders below it, never of a folder above it.
set -euo pipefail
cd "${HOLVANE_SOURCE_DIR:-$(dirname "$0")/../..}"
layers=(numeric evaluator geometry compute datafile traceability pattern batch sheet plot widgets print
    report windows patternwin app tools)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }
    done
    echo -1
}
bad=0
for folder in "${layers[@]}"; do
    [[ -d $folder ]] || continue
    own=$(rank "$folder")
    while IFS=: read -r file _ include; do
        target=${include#*\"}
        target=${target%%/*}
        other=$(rank "$target")
        if ((other > own)); then
            echo "$file includes $include: $target is above $folder"
            bad=1
        fi
    done < <(git ls-files -- "$folder" | grep -E '\.(cpp|h)$' |
        xargs -r grep -Hn '^#include "[a-z]*/' || true)
done
((bad == 0)) && echo "every include points down"
exit $bad
