#!/usr/bin/env bash
# The main road in a real window: start the program, add two files through
# the open dialog, choose AC3, start, wait for the end, find the output files
# and the run log, close. Then a run closed with Yes while the converter works.
set -euo pipefail
build_dir=$1
shots=$2
mkdir -p "$shots"
unset QT_QPA_PLATFORM

work=$(mktemp -d)
wm="" app="" conv=""
# ends what this script started, by id: the program, its converter, the window manager
trap 'for p in $conv $app $wm; do kill $p 2>/dev/null || true; done; rm -rf "$work"' EXIT
# The program in a folder of its own: its run log and the converter's log go there.
mkdir -p "$work/program/eac3to" "$work/in" "$work/out"
cp "$build_dir/velmora" "$work/program/velmora"
ln -s "$build_dir/eac3to/eac3to.exe" "$work/program/eac3to/eac3to.exe"
# an AC3 frame's sync word: what the converter checks before it takes a file as AC3
printf '\013\167' > "$work/in/first.ac3"
printf '\013\167' > "$work/in/second.ac3"
printf '#eac3to-script\nline Encoding AC3 <384kbps> with libAften...\nprogress process 1 3 50\nhang\n' > "$work/in/endless.ac3"

openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

fail() { echo "FAIL: $*" >&2; import -window root "$shots/failure.png" || true; kill $app 2>/dev/null || true; exit 1; }

find_window() {  # caption
    for _ in $(seq 100); do
        local id
        id=$(LC_ALL=C.UTF-8 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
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
add_files() {  # main window, then the names
    local main=$1; shift
    click "$main" 412 39                       # "Добавить"
    local dialog
    dialog=$(xdotool getactivewindow)
    [ "$dialog" != "$main" ] || fail "no open dialog"
    local names=""
    for n in "$@"; do names+="\"$n\" "; done
    xdotool type --delay 5 "$names"
    xdotool key Return
    sleep 0.5
}
ended() { ! kill -0 $app 2>/dev/null; }
find_box() {  # main window, caption: another window of the program with that caption
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid $app 2>/dev/null || true); do
            [ "$id" = "$1" ] && continue
            # _NET_WM_NAME is UTF-8 whatever the locale
            LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qF "\"$2\"" && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# --- a whole run --------------------------------------------------------------
"$work/program/velmora" arguments make no difference &
app=$!
main=$(find_window "Velmora v1.01") || fail "no main window"
sleep 0.5
size=$(xwininfo -id "$main" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "458x534" ] || fail "client size is $size, not 458x534"
import -window root "$shots/main-window.png"

add_files "$main" "$work/in/first.ac3" "$work/in/second.ac3"
xdotool windowactivate --sync "$main"
# the output folder: typed by hand
click "$main" 180 493
xdotool key ctrl+a && xdotool type --delay 5 "$work/out/"
# the format: AC3, the third item of the list
click "$main" 353 162
xdotool key Down Down Return
sleep 0.3
click "$main" 64 518                           # "Начать обработку"
wait_for 30 test -f "$work/program/Velmora-log.txt" || fail "the run did not end"
sleep 0.5
import -window root "$shots/after-run.png"
for f in "first (Encoded).ac3" "second (Encoded).ac3"; do
    [ -f "$work/out/$f" ] || fail "no output file $f"
done
log=$(iconv -f CP1251 -t UTF-8 "$work/program/Velmora-log.txt")
[ "$(grep -c 'Готово.' <<<"$log")" -eq 2 ] || fail "the run log lacks the two files' ends: $log"
grep -q '\[УВАГА\] Обробка файлу - .*second.ac3' <<<"$log" || fail "no notice for the second file"
[ -f "$work/program/log.txt" ] || fail "no converter log beside the program"

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
wait_for 5 ended || fail "the program did not end after its window was closed"
wait $app || fail "exit code $?"

# --- closing while the converter works -----------------------------------------
rm -f "$work/program/Velmora-log.txt"
"$work/program/velmora" &
app=$!
main=$(find_window "Velmora v1.01") || fail "no main window"
sleep 0.5
add_files "$main" "$work/in/endless.ac3"
xdotool windowactivate --sync "$main"
click "$main" 64 518
converter_started() { conv=$(pgrep -P $app | head -1); [ -n "$conv" ]; }
converter_running() {  # an ended converter may stay a zombie until someone reaps it
    local state
    state=$(ps -o stat= -p "$conv" 2>/dev/null) && [ "${state:0:1}" != Z ]
}
wait_for 10 converter_started || fail "the converter did not start"
sleep 0.5
import -window root "$shots/during-run.png"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
question=$(find_box "$main" "Увага!") || fail "no close question"
import -window root "$shots/close-question.png"
xdotool windowactivate --sync "$question" key Return   # Yes is the default button
wait_for 1 ended || fail "the program did not end within a second of Yes"
wait $app || fail "exit code $?"
converter_running && fail "the converter outlived the program"
[ -f "$work/program/Velmora-log.txt" ] && fail "a run log was written for a run ended by closing"
echo "main road passed"
