#!/bin/sh
# A period report killed while it is being written (a page template of 100 MB): its temporary file
# is gone after the next start, though that month's report is never made again.
# Usage: period-kill.sh <vantrell executable>   (inside an X server, with or without a window manager)
set -eu
exe=$(readlink -f "$1")
. "$(dirname "$0")/common.sh"
smoke_dir=$(mktemp -d)
trap smoke_cleanup EXIT
cd "$smoke_dir"

# One entry of today, so the dialog offers this month.
printf 'CREATOR=KVL 1.0\r\nDESCRIPTION=today\r\nOT=1:00\r\nDATE=%s\r\n' "$(date +%Y-%m-%d)" > kvl.dat
printf '<tr><td>#DESCRIPTION#</td></tr>\n' > ReportInside.htm
yes '#DATA#' | head -c 104857600 > ReportOutside.htm

"$exe" 2>err.txt &
pid=$!
started_pids="$started_pids $pid"
main=$(wait_title "$pid" Vantrell)
focus_window "$main"

# Period, then its Report button, both by their access keys.
xdotool key alt+p
sleep 1
xdotool key alt+r
tries=0
while ! ls -a | grep -q '^\.report-.*\.htm\..*\.tmp$'; do
    [ $tries -lt 100 ] || fail "no period report was begun 10 s after Alt+R"
    tries=$((tries + 1))
    sleep 0.1
done
kill -s KILL "$pid"
wait "$pid" 2>/dev/null || true
ls -a | grep -q '\.tmp$' || fail "the kill came too late: no temporary file to sweep"

"$exe" 2>>err.txt &
pid=$!
started_pids="$started_pids $pid"
main=$(wait_title "$pid" Vantrell)
! ls -a | grep -q '\.tmp$' || fail "a temporary file was left after the start: $(ls -a | grep '\.tmp$')"
kill -s TERM "$pid"
wait_end "$pid" 60
echo "the killed period report's temporary file was swept at the next start"
