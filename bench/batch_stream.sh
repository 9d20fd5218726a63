#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# holvane-batch with a fit over a production run (bench/gen_parts.sh): 100 holes x 10,000 parts
# (1,000,000 rows) with --fit rotate and --fit datum (and none), the parts contiguous and
# shuffled; then 10,000,000 rows from a pipe with --fit rotate. Medians of 3 runs of CPU time
# (user + sys, GNU time: the machine may be shared) and the largest peak RSS. The peak must not
# grow with the file: a part is final only when the input ends, so the rows wait on disk.
# Usage: bench/batch_stream.sh [BUILD_DIR or holvane-batch]   (STREAM_DATA: a folder to keep the
# generated files in between runs; STREAM_BIG=0 leaves out the 10,000,000 rows)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=${1:-build/bench}
tool=$target
[[ -d $target ]] && tool=$target/holvane-batch
[[ -x $tool ]] || { echo "batch_stream: $tool is missing"; exit 1; }
for need in mawk /usr/bin/time; do
    command -v "$need" >/dev/null || { echo "batch_stream: $need is missing (scripts/install-deps --bench)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=${STREAM_DATA:-$work}
mkdir -p "$data"
for spec in "c1m contiguous" "s1m shuffled" "cd1m contiguous datums" "sd1m shuffled datums"; do
    read -r name order datums <<<"$spec"
    [[ -s $data/$name.csv ]] || "$here/gen_parts.sh" 10000 100 "$order" $datums >"$data/$name.csv"
done

source "$here/cpu_measure.sh"

echo "== $tool: 100 holes x 10,000 parts, $(nproc) cores"
printf '| %-34s | %8s | %7s |\n' run "CPU s" "RSS MB"
printf '|%s|%s|%s|\n' ------------------------------------ ---------- ---------
for spec in "c1m none contiguous" "c1m rotate contiguous" "s1m rotate shuffled" \
    "cd1m datum contiguous" "sd1m datum shuffled" "s1m none shuffled"; do
    read -r name fit order <<<"$spec"
    read -r c m < <(measure "$tool" --fit "$fit" --summary "$work/summary.csv" "$data/$name.csv")
    printf '| %-34s | %8s | %7d |\n' "--fit $fit, $order" "$c" $((m / 1024))
done
if [[ ${STREAM_BIG:-1} != 0 ]]; then
    "$here/gen_parts.sh" 100000 100 contiguous |
        /usr/bin/time -f '%U %S %M' -o "$work/time" "$tool" --fit rotate >/dev/null || [[ $? -eq 1 ]]
    read -r u s m < <(tail -n 1 "$work/time")
    printf '| %-34s | %8s | %7d |\n' "10,000,000 rows, --fit rotate, pipe" \
        "$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')" $((m / 1024))
fi
