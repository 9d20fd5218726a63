#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up speed and peak memory of Holvane and of the desktop calculators that users know from
# Debian (speedcrunch, kcalc, galculator; installed by `scripts/install-deps --bench`, skipped
# when missing), measured in one run on one private Xvfb display.
#
#   bench/startup.sh [BUILD_DIR] [NAME=PROGRAM...]   (default build/bench; `make bench` runs it)
#
# Each NAME=PROGRAM is measured in the same run beside Holvane and the bare window, e.g. the
# holvane of a build before a change (`before=/path/to/build/bench/holvane`); like the bare
# window, they are no peers.
#
# First paint: from the process start to the first pixel of the main window that differs from
# the empty window, found by polling the window's image (bench/startup_probe.cpp). Peak memory:
# the program's peak resident set (getrusage of the child), taken a second after the first
# paint. CPU ms is the CPU time the program had used by its first paint: on a busy machine,
# where wall-clock times spread widely, it still shows each program's own start-up work.
# Every program runs RUNS times (default 7) after one warm-up run that is not counted,
# the programs taking turns so that a slow spell of the machine hits them alike. Reports the
# medians, the ratio of Holvane's first paint to the fastest peer's (target: at most 0.6) and
# Holvane's peak memory (target: under 45 MB). A bare Qt window (bench/bare_window.cpp) is
# measured alongside as the floor that any Qt Widgets program starts from; it is no peer.
# Every program's first paint and peak memory are also given as ratios to the bare window's.
# It measures; it never fails on a missed target.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/bench}
extras=("${@:2}")
build=$(cd "$build" && pwd)
runs=${RUNS:-7}
settle=${SETTLE:-1}
probe=$build/bench/startup-probe
holvane=$build/holvane

[[ -x $holvane ]] || { echo "startup: $holvane is missing; build the bench preset first" >&2; exit 1; }
[[ -x $probe ]] || { echo "startup: $probe is missing; build the bench preset first" >&2; exit 1; }
if ! command -v Xvfb >/dev/null; then
    echo "startup: Xvfb is missing (scripts/install-deps installs xvfb); not measured" >&2
    exit 0
fi

programs=("holvane=$holvane")
# The floor: a bare Qt window, built beside the probe; not a peer, shown for comparison.
bare=$build/bench/bare-qt-window
[[ -x $bare ]] && programs+=("bare-qt=$bare")
for extra in "${extras[@]}"; do
    [[ $extra == *=* && -x ${extra#*=} ]] || { echo "startup: $extra is no NAME=PROGRAM" >&2; exit 1; }
    programs+=("$extra")
done
not_peer() { # name
    local extra
    [[ $1 == bare-qt ]] && return 0
    for extra in "${extras[@]}"; do [[ ${extra%%=*} == "$1" ]] && return 0; done
    return 1
}
for peer in speedcrunch kcalc galculator; do
    if command -v "$peer" >/dev/null; then
        programs+=("$peer=$(command -v "$peer")")
    else
        echo "startup: $peer is not installed (scripts/install-deps --bench); left out" >&2
    fi
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "startup: Xvfb did not start" >&2; exit 1; }
display=:$(head -n 1 "$work/display")

# The same plain session for every program: this display, no session bus (so nothing starts
# one), a home and runtime folder of its own that persist across its runs like a user's would.
export DISPLAY=$display
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS SESSION_MANAGER
for entry in "${programs[@]}"; do
    name=${entry%%=*}
    mkdir -p "$work/$name/home" "$work/$name/runtime"
    chmod 700 "$work/$name/runtime"
    : >"$work/$name.paint"
    : >"$work/$name.cpu"
    : >"$work/$name.rss"
done

measure() { # name path
    local out
    if out=$(HOME=$work/$1/home XDG_RUNTIME_DIR=$work/$1/runtime \
        "$probe" --settle "$settle" -- "$2" 2>>"$work/$1.log"); then
        echo "$out"
    else
        echo "startup: $1 painted no window: $(tail -n 1 "$work/$1.log")" >&2
        return 1
    fi
}

count=${#programs[@]}
for round in $(seq 0 "$runs"); do
    for k in $(seq 0 $((count - 1))); do
        entry=${programs[$(((k + round) % count))]}
        name=${entry%%=*}
        out=$(measure "$name" "${entry#*=}") || continue
        [[ $round -eq 0 ]] && continue # warm-up: caches, fonts, first-run files
        sed -n 's/.*first_paint_ms=\([0-9.]*\).*/\1/p' <<<"$out" >>"$work/$name.paint"
        sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p' <<<"$out" >>"$work/$name.cpu"
        sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p' <<<"$out" >>"$work/$name.rss"
    done
done

median() { sort -g "$1" | awk '{v[NR] = $1} END {
    if (NR == 0) print "NA"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -g "$1" | awk 'NR == 1 {lo = $1} {hi = $1} END {if (NR) printf "%s-%s", lo, hi; else print "NA"}'; }

echo
echo "Start-up under Xvfb: $runs runs each after one warm-up, medians (min-max)"
printf '%-12s %16s %18s %12s %14s\n' program "first paint ms" "(range)" "CPU ms" "peak RSS MB"
for entry in "${programs[@]}"; do
    name=${entry%%=*}
    paint=$(median "$work/$name.paint")
    rss=$(median "$work/$name.rss")
    rss_mb=NA
    [[ $rss != NA ]] && rss_mb=$(awk -v k="$rss" 'BEGIN {printf "%.1f", k / 1024}')
    printf '%-12s %16s %18s %12s %14s\n' "$name" "$paint" "($(spread "$work/$name.paint"))" \
        "$(median "$work/$name.cpu")" "$rss_mb"
    echo "$paint" >"$work/$name.median"
    median "$work/$name.cpu" >"$work/$name.cpu_median"
    echo "$rss_mb" >"$work/$name.rss_mb"
done

hv_paint=$(cat "$work/holvane.median")
hv_rss=$(cat "$work/holvane.rss_mb")
fastest=""
fastest_name=""
for entry in "${programs[@]:1}"; do
    name=${entry%%=*}
    not_peer "$name" && continue
    m=$(cat "$work/$name.median")
    [[ $m == NA ]] && continue
    if [[ -z $fastest ]] || awk -v a="$m" -v b="$fastest" 'BEGIN {exit !(a < b)}'; then
        fastest=$m
        fastest_name=$name
    fi
done
echo
if [[ $hv_paint == NA ]]; then
    echo "holvane: no first paint measured (see above)"
elif [[ -n $fastest ]]; then
    for entry in "${programs[@]:1}"; do
        name=${entry%%=*}
        m=$(cat "$work/$name.median")
        [[ $m == NA ]] && continue
        awk -v h="$hv_paint" -v p="$m" -v n="$name" -v hc="$(cat "$work/holvane.cpu_median")" \
            -v pc="$(cat "$work/$name.cpu_median")" \
            'BEGIN {printf "holvane/%s: first paint %.2f, CPU to first paint %.2f\n", n, h / p, hc / pc}'
    done
    awk -v h="$hv_paint" -v p="$fastest" -v n="$fastest_name" 'BEGIN {
        r = h / p
        printf "first paint vs fastest peer (%s): %.2f, target <= 0.60: %s\n", n, r, (r <= 0.6 ? "met" : "MISSED") }'
else
    echo "no peer measured: install them with scripts/install-deps --bench"
fi
if [[ -s $work/bare-qt.median && $(cat "$work/bare-qt.median") != NA ]]; then
    for entry in "${programs[@]}"; do
        name=${entry%%=*}
        [[ $name == bare-qt || $(cat "$work/$name.median") == NA ]] && continue
        awk -v n="$name" -v p="$(cat "$work/$name.median")" -v bp="$(cat "$work/bare-qt.median")" \
            -v m="$(cat "$work/$name.rss_mb")" -v bm="$(cat "$work/bare-qt.rss_mb")" \
            'BEGIN {printf "%s/bare-qt: first paint %.2f, peak memory %.2f\n", n, p / bp, m / bm}'
    done
fi
if [[ $hv_rss != NA ]]; then
    awk -v m="$hv_rss" 'BEGIN {printf "holvane peak memory %.1f MB, target < 45 MB: %s\n", m, (m < 45 ? "met" : "MISSED")}'
fi
