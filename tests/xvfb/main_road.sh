#!/usr/bin/env bash
# Starts the program in a real window, finds it by its caption, checks its
# client size, takes a screenshot and closes it as a user would.
set -euo pipefail
program_dir=$1
shots=$2
mkdir -p "$shots"
unset QT_QPA_PLATFORM

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 0.5

"$program_dir/velmora" some arguments that make no difference &
app=$!

find_window() {  # caption
    for _ in $(seq 100); do
        local id
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    echo "no window captioned '$1'" >&2
    return 1
}

fail() { echo "FAIL: $*" >&2; kill $app 2>/dev/null || true; exit 1; }

main=$(find_window "Velmora v1.01")
sleep 0.5
size=$(xwininfo -id "$main" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "458x534" ] || fail "client size is $size, not 458x534"
import -window root "$shots/main-window.png"

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "the program did not end after its window was closed"
wait $app || fail "exit code $?"
echo "main road passed"
