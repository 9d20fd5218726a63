#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# holvane-batch --capability against the same run without it: a file of 100 holes × 10,000
# serials (1,000,000 rows, no fit), medians of 3 runs of CPU time (user + sys, GNU time: the
# machine may be shared) and the peak RSS; the same file with --fit rotate; and the peak RSS
# with a tenth of the serials, to show that the memory does not grow with them.
# Usage: bench/batch_capability.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/bench}
tool=$build/holvane-batch
[[ -x $tool ]] || { echo "batch_capability: $tool is missing"; exit 1; }
for need in mawk /usr/bin/time; do
    command -v "$need" >/dev/null || { echo "batch_capability: $need is missing (scripts/install-deps --bench)"; exit 1; }
done
serials=${CAPABILITY_SERIALS:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One plate of 100 holes on a 20 mm grid, each part's holes one after the other.
generate() {
    mawk -v S="$1" 'BEGIN {
        srand(42)
        print "pattern,serial,id,tolerance,x,y,mx,my"
        for (s = 0; s < S; s++)
            for (h = 0; h < 100; h++) {
                x = 20 * (h % 10); y = 20 * int(h / 10)
                printf "plate,SN%d,H%d,0.2,%d,%d,%.4f,%.4f\n", 100000 + s, h + 1, x, y,
                    x + (rand() + rand() + rand() - 1.5) * 0.05, y + (rand() + rand() + rand() - 1.5) * 0.05
            }
    }' >"$2"
}
generate "$serials" "$work/rows.csv"
generate $((serials / 10)) "$work/tenth.csv"

source "$(dirname "$0")/cpu_measure.sh"

rows=$((serials * 100))
read -r c_plain m_plain < <(measure "$tool" "$work/rows.csv")
read -r c_cap m_cap < <(measure "$tool" --capability "$work/cap.csv" "$work/rows.csv")
read -r c_fit m_fit < <(measure "$tool" --fit rotate --capability "$work/cap.csv" "$work/rows.csv")
read -r c_tenth m_tenth < <(measure "$tool" --capability "$work/cap.csv" "$work/tenth.csv")
[[ $(wc -l <"$work/cap.csv") -eq 101 ]] || { echo "batch_capability: not 100 characteristics"; exit 1; }

rate() { awk -v n="$1" -v t="$2" 'BEGIN { printf "%.0f", n / t }'; }
echo "== holvane-batch --capability: $rows rows (100 holes x $serials serials), $(nproc) cores"
printf '| %-38s | %8s | %14s | %7s |\n' run "CPU s" "rows per CPU s" "RSS MB"
printf '|%s|%s|%s|%s|\n' ---------------------------------------- ---------- ---------------- ---------
printf '| %-38s | %8s | %14s | %7d |\n' "no fit" "$c_plain" "$(rate $rows "$c_plain")" $((m_plain / 1024))
printf '| %-38s | %8s | %14s | %7d |\n' "no fit, --capability" "$c_cap" "$(rate $rows "$c_cap")" $((m_cap / 1024))
printf '| %-38s | %8s | %14s | %7d |\n' "--fit rotate --capability" "$c_fit" "$(rate $rows "$c_fit")" $((m_fit / 1024))
printf '| %-38s | %8s | %14s | %7d |\n' "no fit, --capability, a tenth of serials" "$c_tenth" "$(rate $((rows / 10)) "$c_tenth")" $((m_tenth / 1024))
echo "== throughput with --capability: $(awk -v a="$c_plain" -v b="$c_cap" 'BEGIN { printf "%.0f", 100 * a / b }') % of the run without it"
