#!/usr/bin/env bash
# Closing the real window while the worker waits in its "CreateProcess" box
# (the converter is missing): Alt+F4, Yes. The program must end with code 0
# every time, also while other processes keep every core busy. Then a close
# while a converter runs: no converter outlives the program.
# Usage: close_at_exit.sh <build dir of the program> <screenshot dir> [rounds]
set -euo pipefail
build_dir=$(cd "$1" && pwd)
shots=$2
rounds=${3:-12}
mkdir -p "$shots"
unset QT_QPA_PLATFORM

work=$(mktemp -d)
wm=""
app=""
busy=()
stop_busy() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
    busy=()
}
converters() { pgrep -f "$work/" || true; }
cleanup() {
    stop_busy
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    for pid in $(converters); do kill "$pid" 2>/dev/null || true; done
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/missing" "$work/present/eac3to" "$work/in"
cp "$build_dir/velmora" "$work/missing/velmora"        # no converter beside it
cp "$build_dir/velmora" "$work/present/velmora"
ln -s "$build_dir/eac3to/eac3to.exe" "$work/present/eac3to/eac3to.exe"
printf '#eac3to-script\nline Decoding with libav/ffmpeg...\n' > "$work/in/track.ac3"
printf '#eac3to-script\nprogress process 1 3 50\nhang\n' > "$work/in/endless.ac3"

openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

fail() { echo "FAIL: $*" >&2; import -window root "$shots/close-at-exit-failure.png" || true; exit 1; }

find_window() {  # caption
    for _ in $(seq 150); do
        local id
        id=$(LC_ALL=C.UTF-8 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}
find_box() {  # main window, caption: another window of the program with that caption
    for _ in $(seq 150); do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
            [ "$id" = "$1" ] && continue
            LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qF "\"$2\"" && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
click() {  # window x y, in client co-ordinates
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.3
}
wait_for() {  # seconds condition...
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}
ended() { ! kill -0 "$app" 2>/dev/null; }

# Starts the program in the folder, lists the file through the open dialog
# and presses Start; sets main.
start_run() {  # program folder, file
    "$1/velmora" &
    app=$!
    main=$(find_window "Velmora v1.01") || fail "no main window"
    sleep 0.3
    click "$main" 412 39                       # "Добавить"
    local dialog
    dialog=$(xdotool getactivewindow)
    [ "$dialog" != "$main" ] || fail "no open dialog"
    xdotool type --delay 5 "\"$2\" "
    xdotool key Return
    sleep 0.5
    xdotool windowactivate --sync "$main"
    click "$main" 64 518                       # "Начать обработку"
}

# Alt+F4 on the main window, Yes to the question; the program must end with 0.
close_with_yes() {  # round
    xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
    local question
    question=$(find_box "$main" "Увага!") || fail "round $1: no close question"
    xdotool windowactivate --sync "$question" key Return   # Yes is the default button
    wait_for 20 ended || fail "round $1: the program did not end after Yes"
    local code=0
    wait "$app" || code=$?
    app=""
    [ "$code" -eq 0 ] || fail "round $1: exit code $code"
}

# --- closing over the worker's "CreateProcess" box, idle and under load --------
for round in $(seq "$rounds"); do
    if [ $(( round % 2 )) -eq 0 ]; then
        for _ in $(seq "$(nproc)"); do
            ( while :; do :; done ) &
            busy+=($!)
        done
    fi
    start_run "$work/missing" "$work/in/track.ac3"
    find_box "$main" "CreateProcess" >/dev/null || fail "round $round: no CreateProcess box"
    [ "$round" -eq 1 ] && import -window root "$shots/create-process-box.png"
    close_with_yes "$round"
    stop_busy
done

# --- closing while a converter runs ---------------------------------------------
start_run "$work/present" "$work/in/endless.ac3"
converter_running() { pgrep -f "$work/in/endless.ac3" >/dev/null; }
wait_for 10 converter_running || fail "the converter did not start"
close_with_yes converter
wait_for 2 eval '! converter_running' || fail "the converter outlived the program"
[ -z "$(converters)" ] || fail "processes of the run outlived the program: $(converters)"
echo "close at exit passed ($rounds rounds)"
