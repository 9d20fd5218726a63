#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a production run to standard output for the batch benchmarks: SERIALS parts of one plate
# with HOLES holes on a 20 mm grid (MMC holes with sizes, so the bonus counts), each part's rows
# one after the other as CMMs write them (contiguous) or every row in a random place (shuffled).
# With datums, each part also has a datum hole B and a datum slot C at MMB (for --fit datum).
# Usage: bench/gen_parts.sh SERIALS HOLES contiguous|shuffled [datums]
set -euo pipefail
serials=${1:?serials} holes=${2:?holes} order=${3:?contiguous or shuffled} datums=${4:-}
command -v mawk >/dev/null || { echo "gen_parts: mawk is missing (scripts/install-deps --bench)" >&2; exit 1; }
rows() {
    mawk -v S="$serials" -v H="$holes" -v D="${datums:+1}" -v R="${1:-0}" 'BEGIN {
        srand(42)
        for (s = 0; s < S; s++) {
            sn = sprintf("SN%07d", s + 1)
            if (D) {
                line(sprintf("plate,%s,B,B,hole,MMB,,10.2,10.0,%.3f,0,0,%.4f,%.4f,", sn,
                     10.02 + rand() * 0.15, (rand() - 0.5) * 0.02, (rand() - 0.5) * 0.02))
                line(sprintf("plate,%s,C,C,slot,MMB,,8.2,8.0,%.3f,50,0,%.4f,%.4f,0", sn,
                     8.02 + rand() * 0.15, 50 + (rand() - 0.5) * 0.02, (rand() - 0.5) * 0.02))
            }
            for (h = 0; h < H; h++) {
                x = 20 * (h % 10) + 10; y = 20 * int(h / 10) + 10
                line(sprintf("plate,%s,H%d,%shole,MMC,0.2,6.3,6.2,%.3f,%d,%d,%.4f,%.4f%s", sn, h + 1,
                     D ? "," : "", 6.19 + rand() * 0.12, x, y,
                     x + (rand() + rand() + rand() - 1.5) * 0.06,
                     y + (rand() + rand() + rand() - 1.5) * 0.06, D ? "," : ""))
            }
        }
    }
    # A random sort key before each row when shuffled, cut off after the sort.
    function line(text) { if (R) printf "%.9f\t%s\n", rand(), text; else print text }'
}
if [[ -n $datums ]]; then
    echo "pattern,serial,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my,direction"
else
    echo "pattern,serial,id,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my"
fi
case $order in
contiguous) rows ;;
shuffled) rows 1 | LC_ALL=C sort -S 200M -t $'\t' -k1,1 | cut -f2- ;;
*) echo "gen_parts: contiguous or shuffled, not $order" >&2; exit 1 ;;
esac
