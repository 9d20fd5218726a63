#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end on the real program in a real X window: starts holvane on a private Xvfb display
# with an empty home folder, checks that its window carries the application icon, types a
# worked example with the keyboard through the focus order, ticks "Apply Maximum Material
# Condition" from the keyboard, saves through the save dialog driven by the keyboard, checks
# the saved file byte for byte, quits with Ctrl+Q and checks that the process has ended. Then
# starts it again with that file on its command line, as a file manager does, and saves the
# boxes it shows under another name: the same bytes. Started with a missing file, it reports the
# file once its window is up and keeps running. A pattern file on the command line opens in the
# Pattern window; a missing one is reported too. --help and --version answer without a display.
# Skips (77) when Xvfb or xdotool is missing.
set -euo pipefail
build=${HOLVANE_BUILD_DIR:?HOLVANE_BUILD_DIR is not set}
exe=$build/holvane

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/install-deps installs xvfb and xdotool)"
        exit 77
    fi
done
[[ -x $exe ]] || { echo "FAIL: $exe is missing"; exit 1; }

# --help and --version need no display.
for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$option" 2>&1) ||
        { echo "FAIL: holvane $option without a display ended with $?: $out"; exit 1; }
    case $option in
    --help) [[ $out == "Usage: holvane"* ]] || { echo "FAIL: holvane --help printed: $out"; exit 1; } ;;
    --version) [[ $out == "Holvane "[0-9]* ]] || { echo "FAIL: holvane --version printed: $out"; exit 1; } ;;
    esac
done
echo "--help and --version answer without a display"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients, so
# that tests running side by side never share a display.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
display=:$(head -n 1 "$work/display")

# A plain session: this display, an empty home (the save dialog starts there), Qt's own dialogs.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export DISPLAY=$display HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR XDG_CURRENT_DESKTOP SESSION_MANAGER

"$exe" >"$work/holvane.log" 2>&1 &
app_pid=$!

fail() {
    echo "FAIL: $*"
    echo "--- holvane's output:"
    cat "$work/holvane.log"
    exit 1
}

# The main window, by its title and our process.
main=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Holvane$' 2>/dev/null |
    head -n 1 || true)
[[ -n $main ]] || fail "no window titled Holvane appeared within 20 s"
# The window carries the application icon for the task bar and the window switcher.
if command -v xprop >/dev/null; then
    icon=$(xprop -id "$main" _NET_WM_ICON 2>&1 || true)
    [[ $icon == *"Icon (16 x 16)"* && $icon == *"Icon (128 x 128)"* ]] ||
        fail "the main window has no application icon of 16 and 128 pixels: ${icon:0:80}"
fi
# There is no window manager: give the window the keyboard focus ourselves.
xdotool windowfocus --sync "$main"
sleep 0.3

type_text() { xdotool type --delay 25 -- "$1"; }
press() { xdotool key --delay 40 -- "$@"; }

# The worked example, through the focus order from Tolerance (the box focused at start).
type_text "0.014"
press Tab
type_text "0.2525+.01-.005"
press Tab Tab
type_text "1.000+-.005"
press Tab Tab
type_text "2.000 +/- .005"
press Tab Tab
type_text "0.2515"
press Tab
type_text "1.003"
press Tab
type_text "2.004"
# On to the check boxes: DiaCheckbox stays ticked, MMCCheckbox gets ticked with the space bar.
press Tab Tab space
sleep 0.3

# Save through the dialog: Ctrl+S, a file name (the dialog adds .hvfile), Return.
press ctrl+s
dialog=""
for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true); do
        [[ $w != "$main" ]] && { dialog=$w; break 2; }
    done
    sleep 0.1
done
[[ -n $dialog ]] || fail "Ctrl+S showed no save dialog within 15 s"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
type_text "worked-example"
press Return

saved=$HOME/worked-example.hvfile
for _ in $(seq 100); do [[ -s $saved ]] && break; sleep 0.1; done
[[ -f $saved ]] || fail "nothing was saved as $saved (home holds: $(ls -A "$HOME" | tr '\n' ' '))"
sleep 0.3 # let the write finish before comparing

# The data file as Save writes it: byte-order mark, the section, twelve keys in order, an empty
# line, every line ended by a line feed. The min boxes are empty: the plus/minus notation in
# their max boxes defines both limits.
printf '\xEF\xBB\xBF[Holvane]\nTolerance=0.014\nMaxHoleDia=0.2525+.01-.005\nMinHoleDia=\nMaxYDim=1.000+-.005\nMinYDim=\nMaxXDim=2.000 +/- .005\nMinXDim=\nActualHoleDia=0.2515\nActualYDim=1.003\nActualXDim=2.004\nDiaCheckBox=1\nMMCCheckbox=1\n\n' \
    >"$work/expected.hvfile"
if ! cmp -s "$work/expected.hvfile" "$saved"; then
    echo "--- expected:"
    od -c "$work/expected.hvfile"
    echo "--- saved:"
    od -c "$saved"
    fail "the saved file differs from the worked example"
fi
echo "saved file matches the worked example byte for byte"

# Quit from the keyboard; the process must end by itself, successfully.
quit_app() {
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    sleep 0.2
    press ctrl+q
    local ended=0 status=0
    for _ in $(seq 100); do
        if ! kill -0 "$app_pid" 2>/dev/null; then ended=1; break; fi
        sleep 0.1
    done
    [[ $ended -eq 1 ]] || fail "holvane was still running 10 s after Ctrl+Q"
    wait "$app_pid" || status=$?
    app_pid=""
    [[ $status -eq 0 ]] || fail "holvane ended with status $status after Ctrl+Q"
}
quit_app
echo "PASS: typed, saved and quit through the keyboard"

# Started again with the saved file on its command line (as "holvane %f" from the desktop),
# the window comes up with the file's boxes: saved under another name, they give the same bytes.
start_app() {
    "$exe" "$@" >"$work/holvane.log" 2>&1 &
    app_pid=$!
    main=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Holvane$' \
        2>/dev/null | head -n 1 || true)
    [[ -n $main ]] || fail "no window titled Holvane appeared within 20 s (arguments: $*)"
    xdotool windowfocus --sync "$main"
    sleep 0.5
}
# The first visible window of the program other than the main window, within 15 s.
other_window() {
    local w
    for _ in $(seq 150); do
        for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true); do
            [[ $w != "$main" ]] && { echo "$w"; return; }
        done
        sleep 0.1
    done
}

start_app "$saved"
press ctrl+s
dialog=$(other_window)
[[ -n $dialog ]] || fail "Ctrl+S showed no save dialog within 15 s"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
type_text "reopened"
press Return
reopened=$HOME/reopened.hvfile
for _ in $(seq 100); do [[ -s $reopened ]] && break; sleep 0.1; done
sleep 0.3
cmp -s "$saved" "$reopened" ||
    fail "the file opened from the command line came back different: $(od -c "$reopened" | head)"
quit_app
echo "PASS: a data file named on the command line opens into the window"

# A missing file: reported once the window is up; the program goes on and quits normally.
start_app "$work/no-such-file.hvfile"
report=$(other_window)
[[ -n $report ]] || fail "no error report for a missing file within 15 s"
name=$(xdotool getwindowname "$report" 2>/dev/null || true)
kill -0 "$app_pid" 2>/dev/null || fail "holvane ended after reporting the missing file"
xdotool windowfocus --sync "$report" 2>/dev/null || true
sleep 0.3
press Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$report" || break
    sleep 0.1
done
quit_app
echo "PASS: a missing file is reported ($name) and the program goes on"

# A pattern file on the command line opens in the Pattern window, which comes up beside the main
# window with the file's name in its title; a missing one is reported and the program goes on.
printf 'id,tolerance,x,y,mx,my\nA1,0.1,0,0,0.03,0.04\nA2,0.1,10,0,10.05,0\n' >"$work/plate.csv"
start_app "$work/plate.csv"
pattern=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" \
    --name '^plate\.csv - Holvane Pattern$' 2>/dev/null | head -n 1 || true)
[[ -n $pattern ]] || fail "no Pattern window titled plate.csv appeared within 20 s"
quit_app
echo "PASS: a pattern file named on the command line opens in the Pattern window"

start_app "$work/no-such-plate.csv"
report=$(other_window)
[[ -n $report ]] || fail "no error report for a missing pattern file within 15 s"
[[ $(xdotool getwindowname "$report" 2>/dev/null || true) != *"Holvane Pattern"* ]] ||
    fail "a missing pattern file opened the Pattern window"
kill -0 "$app_pid" 2>/dev/null || fail "holvane ended after reporting the missing pattern file"
xdotool windowfocus --sync "$report" 2>/dev/null || true
sleep 0.3
press Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$report" || break
    sleep 0.1
done
quit_app
echo "PASS: a missing pattern file is reported and the program goes on"
