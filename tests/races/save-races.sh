#!/bin/sh
# Real processes against a save (the driver): a writer that truncates the log, writes half and holds
# it open across a save, then finishes; an append while the save's rename is delayed (strace); a full
# small file system (tmpfs, as root); a careful save by another program while the save's rename is
# delayed. No entry of either side may be lost, and the full disk costs the
# backup, not the save.
# Usage: save-races.sh <vantrell_save_driver>
set -eu
driver=$(readlink -f "$1")
dir=$(mktemp -d)
mounted=""
cleanup() {
    [ -z "$mounted" ] || umount "$mounted" 2> /dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A log of n entries, oldest first; one record to append; what a log holds.
make_log() {
    awk -v n="$1" 'BEGIN { printf "CREATOR=KVL 1.0\r\n"; for (i = 0; i < n; i++) {
        if (i) printf "\r\n"; printf "DESCRIPTION=entry %d\r\nOT=1:00\r\nDATE=2005-01-01\r\n", i } }'
}
record() { printf '\r\nDESCRIPTION=%s\r\nOT=1:00\r\nDATE=2005-03-03\r\n' "$1"; }
count() { grep -c '^DESCRIPTION=' "$1"; }
holds() { grep -q "^DESCRIPTION=$2$(printf '\r')\$" kvl.dat || fail "$1: \"$2\" is not in the log"; }

# Each case runs in a subshell of its own, so that one failure shows and the other cases still run.
half_written() {
    echo "1. A writer truncates the log of 300 entries, writes half and holds it open across an Add."
    mkdir "$dir/half" && cd "$dir/half"
    make_log 300 > kvl.dat
    { cat kvl.dat; record "Added there"; } > full
    half=$(( $(wc -c < full) / 2 ))
    (
        while [ ! -e loaded ]; do sleep 0.02; done
        exec 3> kvl.dat
        head -c "$half" full >&3
        touch half-written
        while [ ! -e saved ]; do sleep 0.05; done
        tail -c +"$((half + 1))" full >&3
        exec 3>&-
        touch finished
    ) &
    # Load, the Add while the writer holds the file, then the next save once it has finished.
    "$driver" !loaded @half-written "+Added here" !saved @finished = > out || fail "1: a save failed"
    wait
    cat out
    if grep -v ' 0 went out' out | grep -q 'went out'; then fail "1: entries were taken as deleted"; fi
    [ "$(count kvl.dat)" -eq 302 ] || fail "1: the log holds $(count kvl.dat) entries, not 302"
    for entry in "entry 0" "entry 150" "entry 299" "Added there" "Added here"; do holds 1 "$entry"; done
}

delayed_rename() {
    echo "2. Another process appends an entry while the save's rename is delayed."
    mkdir "$dir/rename" && cd "$dir/rename"
    make_log 20 > kvl.dat
    # LeakSanitizer cannot work under ptrace: a sanitizer build checks leaks in the other cases.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:delay_enter=1500000 "$driver" "+Added here" > out &
    pid=$!
    tries=0
    until ls -a | grep -q '^\.kvl\.dat\.[0-9]'; do
        tries=$((tries + 1)); [ $tries -lt 500 ] || fail "2: the save wrote no temporary file"
        sleep 0.02
    done
    # The save's temporary file is written; its rename is under way now, held by strace.
    sleep 0.5
    record "Added late" >> kvl.dat
    wait $pid || fail "2: the save failed"
    cat out
    [ "$(count kvl.dat)" -eq 22 ] || fail "2: the log holds $(count kvl.dat) entries, not 22"
    holds 2 "Added late"
    holds 2 "Added here"
}

full_disk() {
    echo "3. The disk is too full for the log, an earlier backup and the save's new file."
    cd "$dir/full"
    make_log 420 > kvl.dat
    cp kvl.dat kvl.dat.bak
    # A log that stands still: one just written is looked at again before it goes.
    sleep 0.5
    "$driver" "+Added here" > out || { cat out; fail "3: the save failed"; }
    cat out
    grep -q 'no backup' out || fail "3: the missing backup was not told"
    [ ! -e kvl.dat.bak ] || fail "3: a backup was left"
    [ "$(count kvl.dat)" -eq 421 ] || fail "3: the log holds $(count kvl.dat) entries, not 421"
}

careful_rename() {
    echo "4. Another program saves as this one does, a new file renamed over the log, while the save's own rename is delayed."
    mkdir "$dir/careful" && cd "$dir/careful"
    make_log 20 > kvl.dat
    { cat kvl.dat; record "Saved there"; } > .other.new
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o /dev/null -e trace=renameat2 \
        -e inject=renameat2:delay_enter=1500000 "$driver" "+Added here" > out &
    pid=$!
    tries=0
    until ls -a | grep -q '^\.kvl\.dat\.[0-9]'; do
        tries=$((tries + 1)); [ $tries -lt 500 ] || fail "4: the save wrote no temporary file"
        sleep 0.02
    done
    sleep 0.5
    mv .other.new kvl.dat
    wait $pid || fail "4: the save failed"
    cat out
    [ "$(count kvl.dat)" -eq 22 ] || fail "4: the log holds $(count kvl.dat) entries, not 22"
    holds 4 "Saved there"
    holds 4 "Added here"
}

failed=0
( half_written ) || failed=1
if command -v strace > /dev/null && strace -qq -o /dev/null -e trace=getpid true 2> /dev/null; then
    ( delayed_rename ) || failed=1
    ( careful_rename ) || failed=1
else
    echo "2. skipped: strace cannot run here"
fi
mkdir "$dir/full"
if mount -t tmpfs -o size=64k tmpfs "$dir/full" 2> /dev/null; then
    mounted="$dir/full"
    ( full_disk ) || failed=1
else
    echo "3. skipped: no tmpfs can be mounted here (not root?)"
fi
[ $failed -eq 0 ] || exit 1
echo "no entry was lost"
