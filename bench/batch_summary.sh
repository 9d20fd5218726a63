#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# holvane-batch --summary over many parts: a file of 1,000,000 serials with one hole each (no
# fit), against the same run without --summary: medians of 3 runs of CPU time (user + sys, GNU
# time: the machine may be shared) and the largest peak RSS. A part's summary row is final
# only when the input ends, so the summary keeps one row per part until then.
# Usage: bench/batch_summary.sh [BUILD_DIR]   (SUMMARY_SERIALS: the number of serials)
set -euo pipefail
build=${1:-build/bench}
tool=$build/holvane-batch
[[ -x $tool ]] || { echo "batch_summary: $tool is missing"; exit 1; }
for need in mawk /usr/bin/time; do
    command -v "$need" >/dev/null || { echo "batch_summary: $need is missing (scripts/install-deps --bench)"; exit 1; }
done
serials=${SUMMARY_SERIALS:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One hole per part; the parts in two interleaved halves, so that no part's rows are contiguous
# with the part before it in the summary's order.
mawk -v S="$serials" 'BEGIN {
    srand(7)
    print "pattern,serial,id,tolerance,x,y,mx,my"
    for (s = 0; s < S; s++) {
        n = s % 2 == 0 ? s / 2 : S / 2 + (s - 1) / 2
        printf "plate,SN%07d,H1,0.2,10,20,%.4f,%.4f\n", n, 10 + (rand() - 0.5) * 0.2, 20 + (rand() - 0.5) * 0.2
    }
}' >"$work/rows.csv"

source "$(dirname "$0")/cpu_measure.sh"

read -r c_plain m_plain < <(measure "$tool" "$work/rows.csv")
read -r c_sum m_sum < <(measure "$tool" --summary "$work/summary.csv" "$work/rows.csv")
[[ $(wc -l <"$work/summary.csv") -eq $((serials + 1)) ]] || { echo "batch_summary: not $serials summary rows"; exit 1; }

echo "== holvane-batch --summary: $serials parts of one hole, $(nproc) cores"
printf '| %-24s | %8s | %7s |\n' run "CPU s" "RSS MB"
printf '|%s|%s|%s|\n' -------------------------- ---------- ---------
printf '| %-24s | %8s | %7d |\n' "no summary" "$c_plain" $((m_plain / 1024))
printf '| %-24s | %8s | %7d |\n' "--summary" "$c_sum" $((m_sum / 1024))
