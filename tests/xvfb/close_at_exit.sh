#!/usr/bin/env bash
# Closing the real window while the worker waits in its "CreateProcess" box
# (the converter is missing): Alt+F4, Yes. The program must end with code 0
# every time, also while other processes keep every core busy. Then a close
# while a converter runs, one behind a launcher script, and one that floods:
# nothing of the run outlives the program, and it ends with 0.
# Usage: close_at_exit.sh <build dir of the program> <screenshot dir> [rounds]
set -euo pipefail
# shellcheck source=tests/xvfb/lib.sh
. "$(dirname "$0")/lib.sh"
rounds=${3:-12}
failure_shot=close-at-exit-failure.png
busy=()
stop_busy() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
    busy=()
}
converters() { pgrep -f "$work/" || true; }
end_also() {
    stop_busy
    for pid in $(converters); do kill "$pid" 2>/dev/null || true; done
}

program_folder "$work/missing" without-converter   # no converter beside it
program_folder "$work/present"
mkdir -p "$work/in"
printf '#eac3to-script\nline Decoding with libav/ffmpeg...\n' > "$work/in/track.ac3"
printf '#eac3to-script\nprogress process 1 3 50\nhang\n' > "$work/in/endless.ac3"
start_wm

# Starts the program in the folder, lists the file through the open dialog
# and presses Start; sets main.
start_run() {  # program folder, file
    start_program "$1"
    add_files "$main" "$2"
    xdotool windowactivate --sync "$main"
    click "$main" 64 518                       # "Начать обработку"
}

# Alt+F4 on the main window, Yes to the question; the program must end with 0.
close_with_yes() {  # round
    xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
    local question
    question=$(find_box "$main" "Увага!") || fail "round $1: waited for the close question"
    xdotool windowactivate --sync "$question" key Return   # Yes is the default button
    await_end "Yes in round $1"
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
    find_box "$main" "CreateProcess" >/dev/null || fail "round $round: waited for the CreateProcess box"
    [ "$round" -eq 1 ] && import -window root "$shots/create-process-box.png"
    close_with_yes "$round"
    stop_busy
done

# --- closing while a converter runs ---------------------------------------------
start_run "$work/present" "$work/in/endless.ac3"
converter_running() { pgrep -f "$work/in/endless.ac3" >/dev/null; }
wait_for "$deadline" converter_running || fail "waited for the converter to start"
close_with_yes converter
wait_for "$deadline" eval '! converter_running' || fail "the converter outlived the program"
[ -z "$(converters)" ] || fail "processes of the run outlived the program: $(converters)"

# --- closing while a converter behind a launcher works on ----------------------
# The real converter runs here through a script that starts it without exec,
# and it starts work of its own: after Yes nothing of its process group is left.
program_folder "$work/launched" without-converter
mkdir -p "$work/launched/eac3to"
printf '#!/bin/bash\necho $$ >> "%s"\n"%s" "$@"\n' "$work/groups" "$build_dir/eac3to/eac3to.exe" \
    > "$work/launched/eac3to/eac3to.exe"
chmod +x "$work/launched/eac3to/eac3to.exe"
printf '#eac3to-script\nspawn-child 600000\nprogress process 1 3 50\nhang\n' > "$work/in/launched.ac3"
live_in_group() { ps -e -o pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/' | wc -l; }
group_holds() { [ -s "$work/groups" ] && [ "$(live_in_group "$(head -1 "$work/groups")")" -eq "$1" ]; }
start_run "$work/launched" "$work/in/launched.ac3"
# the launcher, the converter and the sleep it started
wait_for "$deadline" group_holds 3 || fail "waited for the launcher, the converter and its sleep to run"
close_with_yes launcher
wait_for "$deadline" group_holds 0 || fail "processes of the converter's group outlived the program"

# --- closing while the worker drains a flood ------------------------------------
# The worker (at the lowest priority) may still be reading and translating
# while the program ends: nothing it uses may be gone by then.
printf '#eac3to-script\nflood 4000000000\nhang\n' > "$work/in/flood.ac3"
flooded() {  # bytes: the flooding converter has written that many
    local pid
    pid=$(pgrep -f "$work/in/flood.ac3" | head -1) || return 1
    [ "$(awk '/^wchar:/ {print $2}' "/proc/$pid/io" 2>/dev/null || echo 0)" -ge "$1" ]
}
for round in 1 2 3; do
    start_run "$work/present" "$work/in/flood.ac3"
    # the nice-19 worker barely gets a turn beside busy cores: a hang guard
    wait_for 600 flooded 2000000 || fail "flood round $round: waited for 2 MB of the flood to be read"
    close_with_yes "flood $round"
done
[ -z "$(converters)" ] || fail "processes of the run outlived the program: $(converters)"
echo "close at exit passed ($rounds rounds)"
