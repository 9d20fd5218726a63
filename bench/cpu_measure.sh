# SPDX-License-Identifier: MIT
# Sourced by the batch benchmarks: measure COMMAND... runs the command three times (its output to
# /dev/null; exit status 1, some feature not passing, is no failure) and prints the median CPU
# seconds (user + sys, GNU time: the machine may be shared) and the largest peak RSS in kB. The
# caller sets $work, a folder for time's report.
measure() {
    local cpu=() rss=0
    for _ in 1 2 3; do
        /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null || [[ $? -eq 1 ]]
        read -r u s m < <(tail -n 1 "$work/time")
        cpu+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')"); ((m > rss)) && rss=$m
    done
    printf '%s %s\n' "$(printf '%s\n' "${cpu[@]}" | sort -g | sed -n 2p)" "$rss"
}
