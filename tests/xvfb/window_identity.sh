#!/usr/bin/env bash
# The windows as the desktop sees them, and as a person meets them: the class
# and icon the task bar shows, the group boxes' frames, Enter on the focused
# button, the folder browser's title in the user's language, and a chosen name
# that code page 1251 cannot hold.
set -euo pipefail
# shellcheck source=tests/xvfb/lib.sh
. "$(dirname "$0")/lib.sh"
failure_shot=identity-failure.png
program_folder "$work/program"
mkdir -p "$work/in"
printf '#eac3to-script\nline done\n' > "$work/in/Ωμέγα.ac3"
start_wm

pixel() {  # image x y
    /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:
}
class_and_icon() {  # window, what it is
    local class
    class=$(xprop -id "$1" WM_CLASS)
    [ "$class" = 'WM_CLASS(STRING) = "velmora", "velmora"' ] || fail "$2: $class"
    has_icon() { xprop -id "$1" _NET_WM_ICON | grep -q 'Icon (64 x 64)'; }
    wait_for "$deadline" has_icon "$1" || fail "$2 shows no icon of its own"
}

# started in the input folder: the open dialog opens there; the user's
# language is Ukrainian, whatever the language the tests were started in
(cd "$work/in" && exec env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=uk_UA.UTF-8 "$work/program/velmora") &
app=$!
main=$(find_own "Velmora v1.01") || fail "waited for the main window"
await_ready "$main" "the main window"
class_and_icon "$main" "the main window"
import -window "$main" "$shots/identity-main.png"

# GroupBox6 at 257,138: its frame's top line runs 5 pixels down, left of its caption
background=$(pixel "$shots/identity-main.png" 300 5)
for x in 259 261 263; do
    [ "$(pixel "$shots/identity-main.png" $x 143)" != "$background" ] || fail "no frame line at $x,143"
done

# the focus starts on "Добавить": Enter presses it
xdotool windowactivate --sync "$main" key Return
wait_for "$deadline" other_active "$main" || fail "Enter did not press the button: waited for the open dialog"
dialog=$(xdotool getactivewindow)
await_ready "$dialog" "the open dialog"
# a name code page 1251 cannot hold, the folder's one file (the list's first
# row, once the dialog has read the folder): the box names it as it is
wait_for "$deadline" shows_text "$dialog" 140 62 120 16 || fail "waited for the open dialog to list the folder's file"
xdotool mousemove --window "$dialog" 160 70 click --repeat 2 --delay 100 1
box=$(find_own "Eac3to Velmora") || fail "no box for the name left out"
await_ready "$box" "the box for the name left out"
import -window root "$shots/identity-name-left-out.png"
xdotool key Return
await_gone "$box" "the box for the name left out"
if viewable "$dialog"; then
    xdotool windowactivate --sync "$dialog" key Escape
    await_gone "$dialog" "the open dialog"
fi

# the about window carries the class and the icon too
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 400 524 click 1
about=$(find_own "О программе") || fail "waited for the about window"
await_ready "$about" "the about window"
class_and_icon "$about" "the about window"
import -window root "$shots/identity-about.png"
xdotool key --clearmodifiers alt+F4
await_gone "$about" "the about window"

# the folder browser's title in the user's language
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 412 493 click 1
wait_for "$deadline" other_active "$main" || fail "waited for the folder browser"
browser=$(xdotool getactivewindow)
[ "$(name_of "$browser")" = "Огляд папок" ] || fail "the folder browser's title is not in Ukrainian: $(name_of "$browser")"
await_ready "$browser" "the folder browser"
import -window root "$shots/identity-folder-browser.png"
xdotool key Escape
await_gone "$browser" "the folder browser"

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
await_end "its window was closed"
echo "window identity passed"
