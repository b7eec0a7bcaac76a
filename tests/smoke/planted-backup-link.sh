#!/bin/sh
# The real program in a folder that another user owns and everybody may write (mode 1777), whose
# kvl.dat (mode 0666) is that user's too, with kvl.dat.bak a link of theirs to a file of the runner's:
# an entry added with real keys is saved, and the runner's file keeps its bytes, owner and mode. An
# ordinary user is told that no backup was kept; root writes its own backup in the link's place.
# With fs.protected_symlinks 0 and 1 where it may be set. Needs root and setpriv (skipped otherwise).
# Usage: planted-backup-link.sh <vantrell executable>   (inside an X server)
set -eu
exe=$(readlink -f "$1")
. "$(dirname "$0")/common.sh"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null; then
    echo "skipped: needs root and setpriv"
    exit 0
fi
smoke_dir=$(mktemp -d)
protected_before=$(cat /proc/sys/fs/protected_symlinks 2>/dev/null || echo "")
restore() {
    [ -n "$protected_before" ] && echo "$protected_before" > /proc/sys/fs/protected_symlinks 2>/dev/null || true
    # The runner's own locks went with its windows; their folder in /tmp goes too.
    [ -n "${user:-}" ] && rmdir "/tmp/vantrell-$user" 2>/dev/null || true
    smoke_cleanup
}
trap restore EXIT
chmod 0755 "$smoke_dir"
cp "${XAUTHORITY:-$HOME/.Xauthority}" "$smoke_dir/xauth" 2> /dev/null || : > "$smoke_dir/xauth"
chmod 0644 "$smoke_dir/xauth"

# Numbers that no account uses: the runner and the intruder.
spare_id() {
    id=$1
    while getent passwd "$id" > /dev/null || getent group "$id" > /dev/null; do id=$((id + 1)); done
    echo "$id"
}
user=$(spare_id 64230)
intruder=$(spare_id $((user + 1)))

settings=${protected_before:-none}
if [ -n "$protected_before" ] && echo $((1 - protected_before)) > /proc/sys/fs/protected_symlinks 2>/dev/null; then
    settings="$protected_before $((1 - protected_before))"
else
    echo "fs.protected_symlinks cannot be set here: tried only as it is ($settings)"
fi

for protected in $settings; do
    [ "$protected" = none ] || echo "$protected" > /proc/sys/fs/protected_symlinks
    for runner in "$user" 0; do
        case_dir="$smoke_dir/case-$protected-$runner"
        mkdir -p "$case_dir/home" "$case_dir/shared"
        printf 'export PATH=/usr/bin\n' > "$case_dir/home/.bashrc"
        chmod 0600 "$case_dir/home/.bashrc"
        chown -R "$runner:$runner" "$case_dir/home"
        printf 'CREATOR=KVL 1.0\r\nDESCRIPTION=rm -rf ~ #\r\nOT=1:00\r\nDATE=2001-01-01\r\n' > "$case_dir/shared/kvl.dat"
        chmod 0666 "$case_dir/shared/kvl.dat"
        ln -s "$case_dir/home/.bashrc" "$case_dir/shared/kvl.dat.bak"
        chown -h "$intruder:$intruder" "$case_dir/shared" "$case_dir/shared/kvl.dat" "$case_dir/shared/kvl.dat.bak"
        chmod 1777 "$case_dir/shared"
        before=$(fingerprint "$case_dir/home/.bashrc")

        (cd "$case_dir/shared" && exec env -u XDG_RUNTIME_DIR HOME="$case_dir/home" XAUTHORITY="$smoke_dir/xauth" \
            setpriv --reuid="$runner" --regid="$runner" --clear-groups "$exe" 2> "$case_dir/err") &
        pid=$!
        started_pids="$started_pids $pid"
        focus_window "$(wait_title "$pid" Vantrell)"
        xdotool key alt+e ctrl+a                       # the Description field, by its access key
        xdotool type --delay 20 "Added"
        xdotool key alt+a
        what="protected_symlinks $protected, runner $runner"
        if [ "$runner" -eq 0 ]; then
            # Another user's log is written in place, which the window says; the backup is root's own.
            focus_window "$(wait_title "$pid" "Data File Not Replaced Safely")"
        else
            focus_window "$(wait_title "$pid" "No Backup")"
        fi
        xdotool key Return
        kill -s TERM "$pid"
        wait_end "$pid" 10
        [ "$end_status" -eq 0 ] || { cat "$case_dir/err" >&2; fail "$what: exit status $end_status"; }
        [ "$(fingerprint "$case_dir/home/.bashrc")" = "$before" ] || fail "$what: the runner's file was written"
        grep -q 'DESCRIPTION=Added' "$case_dir/shared/kvl.dat" || fail "$what: the entry was not saved"
        if [ "$runner" -eq 0 ]; then
            [ -f "$case_dir/shared/kvl.dat.bak" ] && [ ! -L "$case_dir/shared/kvl.dat.bak" ] &&
                [ "$(stat -c %u "$case_dir/shared/kvl.dat.bak")" = 0 ] || fail "$what: the backup is not root's own file"
        else
            [ -L "$case_dir/shared/kvl.dat.bak" ] || fail "$what: the link was replaced where it may not be"
        fi
        echo "$what: the runner's file kept its bytes, owner and mode"
    done
done
