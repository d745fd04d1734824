#!/usr/bin/env bash
# The main road in a real window: start the program, add two files through
# the open dialog, choose AC3, start, wait for the end, find the output files
# and the run log, close. Then a run closed with Yes while the converter works.
set -euo pipefail
# shellcheck source=tests/xvfb/lib.sh
. "$(dirname "$0")/lib.sh"
failure_shot=failure.png
conv=""
end_also() { if [ -n "$conv" ]; then kill "$conv" 2>/dev/null || true; fi; }  # the converter of the closing run
program_folder "$work/program"
mkdir -p "$work/in" "$work/out"
# an AC3 frame's sync word: what the converter checks before it takes a file as AC3
printf '\013\167' > "$work/in/first.ac3"
printf '\013\167' > "$work/in/second.ac3"
printf '#eac3to-script\nline Encoding AC3 <384kbps> with libAften...\nprogress process 1 3 50\nhang\n' > "$work/in/endless.ac3"
start_wm

# --- a whole run --------------------------------------------------------------
start_program "$work/program" arguments make no difference
size=$(client_size "$main")
[ "$size" = "458x534" ] || fail "client size is $size, not 458x534"
import -window root "$shots/main-window.png"

add_files "$main" "$work/in/first.ac3" "$work/in/second.ac3"
xdotool windowactivate --sync "$main"
# the output folder: entered by hand
click "$main" 180 493
paste "$work/out/" "the output folder"
# the format: AC3, the third item of the list
click "$main" 353 162
xdotool key Down Down Return
wait_for "$deadline" only_shown "$main" || fail "waited for the format's list to close"
click "$main" 64 518                           # "Начать обработку"
# the run log is written at the run's end, but not in one step: wait for it whole
run_log() { iconv -f CP1251 -t UTF-8 "$work/program/Velmora-log.txt" 2>/dev/null; }
log_whole() { [ "$(run_log | grep -c 'Готово.')" -eq 2 ]; }
wait_for "$deadline" log_whole || fail "waited for a run log with the two files' ends: $(run_log)"
log=$(run_log)
import -window root "$shots/after-run.png"
import -frame -window "$main" "$shots/after-run-window.png"   # the README's picture (docs/screenshot.png)
for f in "first (Encoded).ac3" "second (Encoded).ac3"; do
    [ -f "$work/out/$f" ] || fail "no output file $f"
done
grep -q '\[УВАГА\] Обробка файлу - .*second.ac3' <<<"$log" || fail "no notice for the second file"
[ -f "$work/program/log.txt" ] || fail "no converter log beside the program"

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
await_end "its window was closed"

# --- closing while the converter works -----------------------------------------
rm -f "$work/program/Velmora-log.txt"
start_program "$work/program"
add_files "$main" "$work/in/endless.ac3"
xdotool windowactivate --sync "$main"
click "$main" 64 518
converter_started() { conv=$(pgrep -P $app | head -1); [ -n "$conv" ]; }
converter_running() {  # an ended converter may stay a zombie until someone reaps it
    local state
    state=$(ps -o stat= -p "$conv" 2>/dev/null) && [ "${state:0:1}" != Z ]
}
wait_for "$deadline" converter_started || fail "waited for the converter to start"
import -window root "$shots/during-run.png"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
question=$(find_box "$main" "Увага!") || fail "waited for the close question"
import -window root "$shots/close-question.png"
xdotool windowactivate --sync "$question" key Return   # Yes is the default button
await_end "Yes"
# (how soon it ends, from Yes to the process's exit, is measured by
# run_bench close, not here)
wait_for "$deadline" eval '! converter_running' || fail "the converter outlived the program"
[ -f "$work/program/Velmora-log.txt" ] && fail "a run log was written for a run ended by closing"
echo "main road passed"
