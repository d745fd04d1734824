#!/usr/bin/env bash
# The window as a person uses it, under a window manager: Qt's own options on
# the command line change nothing, both windows stand centred, the about
# window minimised and restored leaves the main window working, the open
# dialog takes typed names as they stand, Delete takes only the selected
# entry, and Tab reaches every control.
set -euo pipefail
# shellcheck source=tests/xvfb/lib.sh
. "$(dirname "$0")/lib.sh"
failure_shot=window-use-failure.png
# the converter behind a launcher that records each run's source as it arrives:
# what a run took, whatever the pane makes of the paths the converter echoes
program_folder "$work/program" without-converter
mkdir -p "$work/program/eac3to" "$work/in" "$work/out"
ln -s "$build_dir/eac3to/eac3to.exe" "$work/program/eac3to/stand-in"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "$(dirname "$0")/sources"\nexec "$(dirname "$0")/stand-in" "$@"\n' \
    > "$work/program/eac3to/eac3to.exe"
chmod +x "$work/program/eac3to/eac3to.exe"
printf '#eac3to-script\nline Encoding AC3 <384kbps> with libAften...\nprogress process 1 100\noutput\nline Done.\n' > "$work/in/ok.ac3"
printf '#eac3to-script\nprogress process 1 40\nerror The source file is damaged.\nexit 1\n' > "$work/in/fail-late.ac3"
start_wm

frame_of() {  # window: "left top width height" of its frame, as the window manager drew it
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                              /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
centred_in() {  # "frame" "area": the frame's centre within 2 pixels of the area's
    read -r fx fy fw fh <<<"$1"
    read -r ax ay aw ah <<<"$2"
    local dx=$(( (2 * fx + fw) - (2 * ax + aw) )) dy=$(( (2 * fy + fh) - (2 * ay + ah) ))
    [ ${dx#-} -le 4 ] && [ ${dy#-} -le 4 ]
}
hidden() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
shown() { ! hidden "$1"; }
about_gone() { ! visible_named "О программе" >/dev/null; }
close_about() {  # about window: Alt+F4 as the user presses it, once the manager has made it active
    xdotool windowactivate --sync "$1"
    await_ready "$1" "the about window"
    xdotool key --clearmodifiers alt+F4
    wait_for "$deadline" about_gone
}
open_about() {  # main window; prints the about window's id, once it is shown and active
    click "$1" 400 524                          # "О программе"
    local about
    about=$(find_window "О программе") || return 1
    await_ready "$about" "the about window"
    echo "$about"
}
dialog_opens() {  # main window: "Добавить" opens the open dialog, which is then cancelled
    click "$1" 412 39
    wait_for "$deadline" other_active "$1" || return 1
    local dialog
    dialog=$(xdotool getactivewindow)
    await_ready "$dialog" "the open dialog"
    xdotool key Escape
    await_gone "$dialog" "the open dialog"
    await_ready "$1" "the main window after the open dialog"
}
# "Добавить" as drawn now, against a picture of it taken while it could be pressed
add_button_shot() { import -window "$main" -crop 60x20+382+29 +repage "$1" 2>/dev/null; }
add_button_enabled() {
    add_button_shot "$work/add-now.png" &&
        [ "$(compare -metric AE "$work/add-now.png" "$work/add-enabled.png" null: 2>&1)" = 0 ]
}
# the visible windows of the program are these
only_these_shown() {
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
        [ "$id" = "$1" ] || [ "$id" = "$2" ] || return 1
    done
}

# --- Qt's own options change nothing; both windows centred on their frames ----
"$work/program/velmora" -qwindowtitle X -qwindowgeometry 200x200+0+0 -reverse -platform bogus &
app=$!
main=$(find_window "Velmora v1.01") || fail "no main window: the program read Qt's options"
await_ready "$main" "the main window"
size=$(client_size "$main")
[ "$size" = "458x534" ] || fail "client size is $size, not 458x534"
screen=$(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print 0, 0, d[1], d[2]}')
centred_in "$(frame_of "$main")" "$screen" || fail "main frame $(frame_of "$main") not centred on $screen"
about=$(open_about "$main") || fail "waited for the about window"
import -window root "$shots/window-use-about.png"
centred_in "$(frame_of "$about")" "$(frame_of "$main")" ||
    fail "about frame $(frame_of "$about") not centred over the main frame $(frame_of "$main")"
close_about "$about" || fail "the about window did not close"

# --- minimised and restored as the window manager does it ----------------------
# minimise which window, then restore how: a task-bar click activates, a map restores
for step in "about activate-main" "main map-main" "about activate-about" "main activate-main"; do
    read -r minimise restore <<<"$step"
    about=$(open_about "$main") || fail "$step: waited for the about window"
    if [ "$minimise" = about ]; then xdotool windowminimize "$about"; else xdotool windowminimize "$main"; fi
    wait_for "$deadline" hidden "$about" || fail "$step: waited for the about window to be minimised"
    case $restore in
        activate-main) xdotool windowactivate "$main" ;;
        map-main) xdotool windowmap "$main" ;;
        activate-about) xdotool windowactivate "$about" ;;
    esac
    wait_for "$deadline" shown "$main" || fail "$step: waited for the main window to come back"
    wait_for "$deadline" shown "$about" || fail "$step: waited for the about window to come back with the main window"
    wait_for "$deadline" viewable "$about" || fail "$step: waited for the about window to be mapped again"
    close_about "$about" || fail "$step: the about window did not close"
    xdotool windowactivate --sync "$main"
    dialog_opens "$main" || fail "$step: the main window takes no input after the about window closed"
done

# --- the open dialog and Delete ------------------------------------------------
dialog=$(open_dialog "$main")
# the list's first row, as the folder the dialog opened in shows it (or blank)
first_row() { import -window "$dialog" -crop 120x16+140+62 +repage "$1" 2>/dev/null; }
first_row "$work/row-before.png" || fail "could not take the open dialog's first row"
paste "$work/in/" "the input folder"
xdotool key Return                              # opens the folder
# shown: the list's first row drawn anew, the keys going to the dialog
folder_shown() {
    first_row "$work/row-now.png" && shows_text "$dialog" 140 62 120 16 &&
        [ "$(compare -metric AE "$work/row-now.png" "$work/row-before.png" null: 2>&1)" != 0 ] && active "$dialog"
}
wait_for "$deadline" folder_shown || fail "waited for the open dialog to show the input folder"
# the name line's completions of the path may stay open over the dialog: a
# click in the line closes them, and the names go in with no popup to pass
click "$dialog" 300 358
wait_for "$deadline" only_these_shown "$main" "$dialog" || fail "waited for the name line's completions to close"
await_ready "$dialog" "the open dialog showing the input folder"
paste '"ok.ac3" "fail-late.ac3" "ok.ac3" "missing.ac3"' "the names in the input folder"
xdotool key Return
await_gone "$dialog" "the open dialog"
xdotool windowactivate --sync "$main"
await_ready "$main" "the main window after the open dialog"
click "$main" 60 35                             # the first entry
click "$main" 412 70                            # "Удалить"
click "$main" 412 70                            # again: nothing is selected now
click "$main" 180 493                           # the output folder, entered
paste "$work/out/" "the output folder"
import -window root "$shots/window-use-list.png"
click "$main" 64 518                            # "Начать обработку"
# written at the run's end: by then every file's converter has started
wait_for "$deadline" test -f "$work/program/Velmora-log.txt" || fail "waited for the run log"
took=$(cat "$work/program/eac3to/sources")
expected=$(printf '%s\n' "$work/in/fail-late.ac3" "$work/in/ok.ac3" "$work/in/missing.ac3")
[ "$took" = "$expected" ] || fail "the run took
$took
instead of
$expected"

# --- Tab reaches the controls after the off-screen pane ------------------------
xdotool windowactivate --sync "$main"
click "$main" 412 101                           # "Очистить"
add_files "$main" "$work/in/ok.ac3"
xdotool windowactivate --sync "$main"
rm -f "$work/program/Velmora-log.txt" "$work/program/log.txt"
click "$main" 180 493                           # the focus in the output folder
# Edit4, Edit2, CheckBox1, FileFormat, BStart, Memo2, then CheckBox2: untick it
xdotool key Tab Tab Tab Tab Tab Tab Tab space
xdotool key Tab Down                            # CResample: 44100
xdotool key Tab Down                            # CBitDepth: 16
import -window root "$shots/window-use-tab.png"
add_button_shot "$work/add-enabled.png"         # not focused, not under the mouse, and can be pressed
click "$main" 64 518
wait_for "$deadline" test -f "$work/program/log.txt" || fail "waited for the converter's log"
# the run is over once "Добавить" can be pressed again (the converter's log
# is there: the run had begun), and then it works
wait_for "$deadline" add_button_enabled || fail "waited for the window to be given back after the run"
dialog_opens "$main" || fail "the window was not given back after the run: waited for the open dialog"
grep -q -- '-resampleTo44100' "$work/program/log.txt" || fail "Tab did not reach CResample: $(cat "$work/program/log.txt")"
grep -q -- '-down16' "$work/program/log.txt" || fail "Tab did not reach CBitDepth: $(cat "$work/program/log.txt")"
[ -f "$work/program/Velmora-log.txt" ] && fail "Tab did not reach CheckBox2: a run log was written"

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
await_end "its window was closed"
echo "window use passed"
