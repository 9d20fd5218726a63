#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs two builds of holvane-batch over the same inputs with every fit and the options that
# change what is written (serials, decision rule, uncertainty, max shift, decimals, threads,
# --compare-cmm on QIF files), and compares with cmp the output, the summary, the capability
# file, the messages and the exit status. Inputs: generated production runs (bench/gen_parts.sh,
# contiguous and shuffled, with datums), a random file of interleaved parts with repeated and
# empty ids, errors and quotes, the fixtures in tests/fixtures.
# Usage: bench/batch_compare.sh OLD_TOOL NEW_TOOL   (COMPARE_PARTS: parts of 100 holes, 2000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
old=${1:?old holvane-batch} new=${2:?new holvane-batch}
parts=${COMPARE_PARTS:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/gen_parts.sh" "$parts" 100 contiguous datums >"$work/contiguous.csv"
"$here/gen_parts.sh" "$parts" 100 shuffled datums >"$work/shuffled.csv"
"$here/gen_parts.sh" "$parts" 100 shuffled >"$work/shuffled-plain.csv"
# Interleaved parts, ids repeated within a part and empty, a few bad cells and quoted cells.
mawk 'BEGIN {
    srand(5)
    print "pattern,serial,id,feature,modifier,tolerance,fit_tolerance,size_max,size_min,size,x,y,mx,my,max_shift,uncertainty"
    for (r = 0; r < 20000; r++) {
        p = "P" int(rand() * 3); s = rand() < 0.1 ? "" : "S" int(rand() * 40)
        i = rand() < 0.05 ? "" : "H" int(rand() * 12); if (rand() < 0.02) i = "\" " i "\""
        h = int(rand() * 12); x = 10 * h; y = 5 * (h % 3)
        m = rand() < 0.5 ? "MMC" : (rand() < 0.5 ? "RFS" : "LMC")
        ft = rand() < 0.2 ? 0.05 : ""; ms = rand() < 0.1 ? 0.03 : ""; u = rand() < 0.2 ? 0.004 : ""
        mx = rand() < 0.01 ? "abc" : sprintf("%.4f", x + (rand() - 0.5) * 0.15)
        printf "%s,%s,%s,hole,%s,0.1,%s,5.1,5.0,%.3f,%d,%d,%s,%.4f,%s,%s\n", p, s, i, m, ft,
            4.98 + rand() * 0.15, x, y, mx, y + (rand() - 0.5) * 0.15, ms, u
    }
}' >"$work/interleaved.csv"
inputs=("$work/contiguous.csv" "$work/shuffled.csv" "$work/shuffled-plain.csv" "$work/interleaved.csv")
for f in "$here"/../tests/fixtures/batch/*.csv; do inputs+=("$f"); done
qifs=("$here"/../tests/fixtures/qif/*.QIF)
extras=("" "--decision-rule guarded --uncertainty 0.01" "--max-shift 0.02 --decimals 6" "--jobs 1"
    "--decision-rule guarded --jobs 3")

runs=0 differ=0
check() { # label, the file for standard input (or ""), then the arguments
    local label=$1 stdin=${2:-/dev/null}; shift 2
    local tool side
    for side in old new; do
        tool=$old; [[ $side == new ]] && tool=$new
        set +e
        "$tool" --summary "$work/$side.summary" --capability "$work/$side.capability" "$@" \
            <"$stdin" >"$work/$side.out" 2>"$work/$side.err"
        echo $? >"$work/$side.status"
        set -e
        sed -i "s|$tool|TOOL|g" "$work/$side.err"
        for file in summary capability; do [[ -e $work/$side.$file ]] || : >"$work/$side.$file"; done
    done
    runs=$((runs + 1))
    local what
    for what in out summary capability err status; do
        if ! cmp -s "$work/old.$what" "$work/new.$what"; then
            echo "DIFFERS ($what): $label"
            differ=$((differ + 1))
            break
        fi
    done
    rm -f "$work"/{old,new}.{summary,capability}
}
for input in "${inputs[@]}"; do
    for fit in none translate rotate datum; do
        for extra in "${extras[@]}"; do
            # shellcheck disable=SC2086
            check "$(basename "$input") --fit $fit $extra" "" --fit "$fit" $extra "$input"
        done
    done
done
for input in "${qifs[@]}"; do
    for fit in none rotate datum; do
        check "$(basename "$input") --fit $fit --compare-cmm" "" --fit "$fit" --compare-cmm "$input"
        check "$(basename "$input") --fit $fit (standard input)" "$input" --fit "$fit" -
    done
done
echo "== $runs runs, $differ differ"
[[ $differ -eq 0 ]]
