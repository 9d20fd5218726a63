#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real print through the real print service: starts a private CUPS scheduler (its own
# configuration, spool, logs and socket in a temporary folder), adds a cups-pdf queue to it,
# has the Print command print the window (with a red result) to that queue by name, finds the
# PDF that cups-pdf wrote and checks its page: the window's picture at the top-left corner of
# the printable area, at the computed size, showing the window as it was. Then a queue that
# refuses jobs must make the command report the refusal. Stops the scheduler it started, by
# its process id, and removes what the print left behind.
#
# Skips (77), saying why, where no private scheduler can run: CUPS or cups-pdf not installed,
# or not root (the cups-pdf backend runs only as root, so the scheduler must be started as root).
set -uo pipefail

build=${HOLVANE_BUILD_DIR:?HOLVANE_BUILD_DIR is not set}
tool=$build/holvane-print-check
export QT_QPA_PLATFORM=offscreen

skip() {
    echo "SKIP: $*"
    exit 77
}

for program in cupsd lpadmin lpstat cupsreject pdfinfo pdftoppm; do
    command -v "$program" >/dev/null ||
        skip "$program is missing (scripts/install-deps installs cups, cups-client, poppler-utils)"
done
[[ -e /usr/lib/cups/backend/cups-pdf ]] ||
    skip "the cups-pdf backend is missing (scripts/install-deps installs printer-driver-cups-pdf)"
[[ $(id -u) -eq 0 ]] ||
    skip "the cups-pdf backend runs only under a scheduler started as root; this runs as $(id -un)"
id lp >/dev/null 2>&1 || skip "there is no user lp for the scheduler's filters to run as"
[[ -x $tool ]] || {
    echo "FAIL: $tool is missing (build the project first)"
    exit 1
}

work=$(mktemp -d /tmp/holvane-cups.XXXXXX)
# The filters run as lp and read the spool below; the socket's folder stays root's own, so no
# other user of the machine can talk to this scheduler.
chmod 755 "$work"
mkdir -p "$work/etc/ppd" "$work/spool/tmp" "$work/cache" "$work/state" "$work/log" \
    "$work/run" "$work/expect"
chmod 755 "$work/spool" "$work/spool/tmp"
chmod 700 "$work/run"
socket=$work/run/cups.sock
queue=HolvaneTest$$
title=holvanecupstest$$
cupsd_pid=""
produced=()
created_dirs=()
pdf_log=""

stop_cupsd() {
    [[ -n $cupsd_pid ]] || return 0
    kill -TERM "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$cupsd_pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$cupsd_pid" 2>/dev/null && kill -KILL "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
    cupsd_pid=""
}

cleanup() {
    stop_cupsd
    local file dir
    for file in "${produced[@]}"; do rm -f "$file"; done
    for dir in "${created_dirs[@]}"; do rmdir "$dir" 2>/dev/null; done
    [[ -n $pdf_log ]] && rm -f "$pdf_log"
    rm -rf "$work"
}
trap cleanup EXIT

show_logs() {
    echo "--- scheduler log (last lines) ---"
    tail -n 40 "$work/log/error_log" 2>/dev/null
    [[ -n $pdf_log && -f $pdf_log ]] && {
        echo "--- cups-pdf log ---"
        tail -n 20 "$pdf_log"
    }
}

fail() {
    echo "FAIL: $*"
    show_logs
    exit 1
}

cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/state/printcap
User lp
Group lp
SystemGroup root
FileDevice No
Sandboxing relaxed
EOF
cat >"$work/etc/cupsd.conf" <<EOF
Listen $socket
Browsing No
LogLevel debug
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF

if ! check=$(cupsd -t -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" 2>&1); then
    skip "cupsd rejects a private configuration: $check"
fi
cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$socket
for _ in $(seq 100); do
    kill -0 "$cupsd_pid" 2>/dev/null || break
    [[ -S $socket ]] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
done
if ! kill -0 "$cupsd_pid" 2>/dev/null; then
    wait "$cupsd_pid" 2>/dev/null
    cupsd_pid=""
    skip "cupsd could not start: $(tail -q -n 5 "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null)"
fi
lpstat -r 2>/dev/null | grep -q "is running" || fail "cupsd (pid $cupsd_pid) does not answer on $socket"
echo "private scheduler running, pid $cupsd_pid, socket $socket"

# A cups-pdf queue: its PPD where Debian puts it, else the model CUPS lists.
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if [[ -f $ppd ]]; then
    driver=(-P "$ppd")
else
    model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ { print $1; exit }')
    [[ -n $model ]] || fail "no cups-pdf PPD or model found"
    driver=(-m "$model")
fi
lpadmin -p "$queue" -E -v cups-pdf:/ "${driver[@]}" 2>"$work/log/lpadmin.err" ||
    fail "lpadmin could not add the queue: $(cat "$work/log/lpadmin.err")"

# Where cups-pdf writes: its Out folder (for a job of this user; ${HOME} and ${USER} are the
# job owner's), or AnonDirName for an owner it does not know. Its own log, per queue, tells the
# file name too.
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
conf_value() { # key default
    local value
    value=$(awk -v key="$1" '$1 == key { $1 = ""; sub(/^ +/, ""); print; exit }' \
        /etc/cups/cups-pdf.conf 2>/dev/null)
    value=${value:-$2}
    value=${value//\$\{HOME\}/$home}
    value=${value//\$\{USER\}/$user}
    printf '%s\n' "$value"
}
out_dir=$(conf_value Out "$home/PDF")
anon_dir=$(conf_value AnonDirName /var/spool/cups-pdf/ANONYMOUS)
log_dir=$(conf_value Log /var/log/cups)
pdf_log=$log_dir/cups-pdf-${queue}_log
for dir in "$out_dir" "$anon_dir"; do
    [[ -d $dir ]] || created_dirs+=("$dir")
done

# Print as a user does: the Print button, the queue picked by its name in the print dialog.
timeout 180 "$tool" print --printer "$queue" --title "$title" --out "$work/expect"
status=$?
case $status in
0) ;;
3) fail "the print service does not list the queue $queue to the program" ;;
4) fail "the Print command reported an error" ;;
124) fail "printing did not finish within 3 minutes" ;;
*) fail "printing failed (exit $status)" ;;
esac

# Wait for the job to finish and the PDF to appear.
pdf=""
for _ in $(seq 240); do
    if [[ -z $(lpstat -W not-completed -o "$queue" 2>/dev/null) ]]; then
        pdf=$(find "$out_dir" "$anon_dir" -maxdepth 1 -type f -name "*${title}*.pdf" 2>/dev/null |
            head -n 1)
        [[ -n $pdf ]] && break
    fi
    lpstat -p "$queue" 2>/dev/null | grep -q disabled && fail "the queue stopped: $(lpstat -l -p "$queue")"
    sleep 0.25
done
if [[ -z $pdf && -f $pdf_log ]]; then
    pdf=$(sed -n 's/.*output filename created: //p' "$pdf_log" | tail -n 1)
    [[ -f $pdf ]] || pdf=""
fi
[[ -n $pdf ]] || fail "no PDF from the job in $out_dir or $anon_dir"
produced+=("$pdf")
echo "cups-pdf wrote $pdf"

timeout 180 "$tool" check --pdf "$pdf" --out "$work/expect" || fail "the printed page is not the window's picture"

# A queue that refuses jobs: the command must tell the user, not drop the job silently.
cupsreject -r "holvane test refuses" "$queue" || fail "cupsreject failed"
refused=$(timeout 180 "$tool" print --printer "$queue" --title "${title}r" --out "$work/expect" 2>&1)
status=$?
[[ $status -eq 4 ]] || fail "printing to a queue that refuses jobs gave exit $status: $refused"
grep -q "refused" <<<"$refused" || fail "the report does not say the job was refused: $refused"
echo "refused job reported: $(grep reported: <<<"$refused")"

stop_cupsd
echo "PASS"
