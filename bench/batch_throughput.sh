#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# holvane-batch's throughput against the same arithmetic in mawk and in pandas (read_csv,
# vectorised arithmetic, to_csv), in one run: a 1,000,000-row file of plain numbers, eight MMC
# holes per pattern, no fit; medians of 3 runs, rows per second and the ratios. Then the peak
# memory (GNU time's maximum RSS) of holvane-batch streaming 10,000,000 rows from a pipe.
# Usage: bench/batch_throughput.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/bench}
tool=$build/holvane-batch
[[ -x $tool ]] || { echo "batch_throughput: $tool is missing"; exit 1; }
# Debian's interpreter, the one python3-pandas installs into (whatever python3 is first on PATH).
python=/usr/bin/python3
for need in mawk "$python" /usr/bin/time; do
    command -v "$need" >/dev/null || { echo "batch_throughput: $need is missing (scripts/install-deps --bench)"; exit 1; }
done
"$python" -c 'import pandas' 2>/dev/null || { echo "batch_throughput: pandas is missing (scripts/install-deps --bench)"; exit 1; }

rows=${BATCH_ROWS:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 125,000 patterns of eight holes on a 100 mm pitch circle, sizes and positions scattered.
mawk -v N="$rows" 'BEGIN {
    srand(42); pi = 3.14159265358979
    print "pattern,id,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my"
    for (r = 0; r < N; r++) {
        h = r % 8; x = 50 * cos(h * pi / 4); y = 50 * sin(h * pi / 4)
        printf "P%d,H%d,hole,MMC,0.1,10.3,10.2,%.3f,%.4f,%.4f,%.4f,%.4f\n", int(r / 8), h + 1,
            10.19 + rand() * 0.12, x, y, x + (rand() - 0.5) * 0.12, y + (rand() - 0.5) * 0.12
    }
}' >"$work/rows.csv"

# The same rules in mawk: deviations, position, MMC bonus of a hole clamped to the size
# tolerance, allowed, used, the size check and the verdict, written with the same decimals.
cat >"$work/peer.awk" <<'AWK'
BEGIN { FS = OFS = "," }
NR == 1 { print $0, "dx,dy,position,bonus,allowed,used,verdict,message"; next }
{
    dx = $11 - $9; dy = $12 - $10; pos = 2 * sqrt(dx * dx + dy * dy)
    b = $8 - $7; if (b < 0) b = 0; if (b > $6 - $7) b = $6 - $7
    allowed = $5 + b
    v = ($8 < $7 - 1e-9 || $8 > $6 + 1e-9) ? "SIZE" : (pos > allowed + 1e-9 ? "FAIL" : "PASS")
    printf "%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.1f,%s,\n", $0, dx, dy, pos, b, allowed, 100 * pos / allowed, v
}
AWK
cat >"$work/peer.py" <<'PY'
import sys
import numpy as np
import pandas as pd
d = pd.read_csv(sys.argv[1])
d["dx"] = d.mx - d.x
d["dy"] = d.my - d.y
d["position"] = 2 * np.sqrt(d.dx ** 2 + d.dy ** 2)
d["bonus"] = (d["size"] - d.size_min).clip(lower=0).clip(upper=d.size_max - d.size_min)
d["allowed"] = d.tolerance + d.bonus
d["used"] = (100 * d.position / d.allowed).round(1)
size_out = (d["size"] < d.size_min - 1e-9) | (d["size"] > d.size_max + 1e-9)
d["verdict"] = np.where(size_out, "SIZE", np.where(d.position > d.allowed + 1e-9, "FAIL", "PASS"))
d["message"] = ""
d.to_csv(sys.stdout, index=False, float_format="%.4f")
PY

# Runs a command three times; prints the median seconds and the largest RSS (kB).
measure() {
    local out=$1; shift
    local times=() rss=0
    for _ in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$out" || [[ $? -eq 1 ]]
        read -r t m < <(tail -n 1 "$work/time") # the last line: time may report the status first
        times+=("$t"); ((m > rss)) && rss=$m
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n 2p)" "$rss"
}

read -r t_tool m_tool < <(measure "$work/tool.csv" "$tool" "$work/rows.csv")
read -r t_awk m_awk < <(measure "$work/awk.csv" mawk -f "$work/peer.awk" "$work/rows.csv")
read -r t_pd m_pd < <(measure "$work/pandas.csv" "$python" "$work/peer.py" "$work/rows.csv")

# The three agree on every verdict.
for peer in awk pandas; do
    if ! cmp -s <(cut -d, -f19 "$work/tool.csv") <(cut -d, -f19 "$work/$peer.csv"); then
        echo "batch_throughput: the $peer peer's verdicts differ from holvane-batch's"
        exit 1
    fi
done

rate() { awk -v n="$rows" -v t="$1" 'BEGIN { printf "%.0f", n / t }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "== holvane-batch throughput: $rows rows, 8 MMC holes per pattern, no fit, $(nproc) cores"
printf '| %-26s | %9s | %12s | %8s | %21s |\n' tool "median s" "rows/s" "RSS MB" "time / holvane-batch"
printf '|%s|%s|%s|%s|%s|\n' ---------------------------- ----------- -------------- ---------- -----------------------
printf '| %-26s | %9s | %12s | %8d | %21s |\n' "holvane-batch (--jobs $(nproc))" "$t_tool" "$(rate "$t_tool")" $((m_tool / 1024)) 1.00
printf '| %-26s | %9s | %12s | %8d | %21s |\n' "mawk" "$t_awk" "$(rate "$t_awk")" $((m_awk / 1024)) "$(ratio "$t_awk" "$t_tool")"
printf '| %-26s | %9s | %12s | %8d | %21s |\n' "pandas (read_csv, to_csv)" "$t_pd" "$(rate "$t_pd")" $((m_pd / 1024)) "$(ratio "$t_pd" "$t_tool")"

# Streaming ten times as many rows from a pipe: memory must stay flat.
stream=$((rows * 10))
{
    cat "$work/rows.csv"
    for _ in 1 2 3 4 5 6 7 8 9; do tail -n +2 "$work/rows.csv"; done
} | /usr/bin/time -f '%e %M' -o "$work/time" "$tool" >/dev/null || [[ $? -eq 1 ]]
read -r t_stream m_stream < <(tail -n 1 "$work/time")
echo "== streaming $stream rows from a pipe: $t_stream s, peak RSS $((m_stream / 1024)) MB ($m_stream kB)"
