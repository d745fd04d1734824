# shellcheck shell=bash
# What the real-window scripts share; sourced by each, after `set -euo pipefail`,
# with the script's arguments <build dir of the program> <screenshot dir>.
# Sets build_dir, shots and a scratch folder work (removed at exit); keeps the
# program's pid in app and the window manager's in wm, and at exit ends by pid
# what the script started: first whatever end_also (a function the script may
# define) ends, then the program, the clipboard's holder, the window manager.
# Offers: program_folder, start_wm, fail (with a screenshot named by
# failure_shot), wait_for (with deadline, the seconds any wait may take),
# start_program, find_window, find_own, find_box, name_of, active, viewable,
# gone, ready, await_ready, await_gone, other_active, only_shown, click, ended,
# await_end, shows_text, client_size, running, paste, open_dialog, add_named,
# add_files.
build_dir=$(cd "$1" && pwd)
shots=$2
mkdir -p "$shots"
unset QT_QPA_PLATFORM

work=$(mktemp -d)
wm=""
app=""
clip=""
failure_shot=failure.png
cleanup() {
    if declare -F end_also >/dev/null; then end_also; fi
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
    if [ -n "$clip" ]; then kill "$clip" 2>/dev/null || true; fi
    if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# The program in a folder of its own: its run log and the converter's log go there.
program_folder() {  # folder [without-converter]
    mkdir -p "$1"
    cp "$build_dir/velmora" "$1/velmora"
    [ "${2:-}" = without-converter ] && return 0
    mkdir -p "$1/eac3to"
    ln -s "$build_dir/eac3to/eac3to.exe" "$1/eac3to/eac3to.exe"
}
# openbox with the scripts' own configuration (Alt+F4 closes, a click
# focuses), whatever the user's says; ready once it has taken the screen
start_wm() {
    openbox --sm-disable --config-file "$(dirname "${BASH_SOURCE[0]}")/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
    wm=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for "$deadline" wm_running ||
        fail "waited for the window manager to take the screen of $DISPLAY (a client $(xprop -root >/dev/null 2>&1 && echo is || echo is not) let in): $(cat "$work/openbox.log")"
}

fail() { echo "FAIL: $*" >&2; import -window root "$shots/$failure_shot" || true; exit 1; }

# Every wait is for a condition, with a deadline that holds on a slow machine
# (two busy cores, a sanitizer build): what is awaited either comes or the
# script fails naming it.
deadline=60
wait_for() {  # seconds condition...: true once the condition holds
    local until=$(( $(date +%s) + $1 )); shift
    while :; do
        "$@" && return 0
        [ "$(date +%s)" -lt "$until" ] || return 1
        sleep 0.1
    done
}

# Windows are found by _NET_WM_NAME, which is UTF-8 whatever the locale; the
# older WM_NAME that `xdotool search --name` reads holds a Cyrillic caption
# only when the program runs in a UTF-8 locale.
visible_named() {  # caption: the first visible window with that caption, of any client
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
        [ "$(name_of "$id")" = "$1" ] && { echo "$id"; return 0; }
    done
    return 1
}
find_window() {  # caption: a visible window with that caption, of any client
    local until=$(( $(date +%s) + deadline )) id
    while :; do
        id=$(visible_named "$1") && { echo "$id"; return 0; }
        [ "$(date +%s)" -lt "$until" ] || return 1
        sleep 0.1
    done
}
name_of() { LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
own_named() {  # caption [window passed over]: a visible window of the program with that caption
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
        [ "$id" = "${2:-}" ] && continue
        [ "$(name_of "$id")" = "$1" ] && { echo "$id"; return 0; }
    done
    return 1
}
find_own() {  # caption [window passed over]: a visible window of the program with that caption
    local until=$(( $(date +%s) + deadline )) id
    while :; do
        id=$(own_named "$1" "${2:-}") && { echo "$id"; return 0; }
        [ "$(date +%s)" -lt "$until" ] || return 1
        sleep 0.1
    done
}
find_box() { find_own "$2" "$1"; }  # main window, caption: another window of the program with that caption
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
gone() { ! viewable "$1"; }
# managed: framed by the window manager and shown, the keyboard's focus in it
ready() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = ' && viewable "$1" && active "$1"; }
await_ready() {  # window, what it is
    wait_for "$deadline" ready "$1" || fail "waited for $2 to be shown and active"
}
await_gone() {  # window, what it is
    wait_for "$deadline" gone "$1" || fail "waited for $2 to go"
}
# another window of the program is active: a dialog or box over the window passed over
other_active() {
    local id
    id=$(xdotool getactivewindow 2>/dev/null) || return 1
    [ -n "$id" ] && [ "$id" != "$1" ] && [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$app" ]
}
# the program's popups (a list's drop-down) are closed: none of its windows
# but the one passed is shown
only_shown() {
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
        [ "$id" = "$1" ] || return 1
    done
}
shows_text() {  # window x y width height: something dark drawn there (a text, on a light ground)
    local darkest
    darkest=$(import -window "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null) &&
        awk -v d="$darkest" 'BEGIN { exit !(d < 0.5) }'
}
click() {  # window x y, in client co-ordinates
    xdotool mousemove --window "$1" "$2" "$3" click 1
}
ended() { ! kill -0 "$app" 2>/dev/null; }
await_end() {  # what ended it: the program ends, with code 0
    wait_for "$deadline" ended || fail "waited for the program to end after $1"
    local code=0
    wait "$app" || code=$?
    app=""
    [ "$code" -eq 0 ] || fail "exit code $code after $1"
}
start_program() {  # program folder, arguments...: sets app and main, the main window
    local folder=$1; shift
    "$folder/velmora" "$@" &
    app=$!
    main=$(find_window "Velmora v1.01") || fail "waited for the main window"
    await_ready "$main" "the main window"
}
client_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }

running() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state:0:1}" != Z ]; }

# Text goes into a line pasted, never typed: `xdotool type` loses letters the
# keyboard map lacks (the Cyrillic of a checkout's path) while it remaps keys
# for them. The clipboard is offered by an xclip of the script's own, which
# ends once the program copies the line back: then the clipboard holds what
# arrived.
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
paste() {  # text, what it is: the focused line's text replaced by it, and read back
    if [ -n "$clip" ]; then kill "$clip" 2>/dev/null || true; wait "$clip" 2>/dev/null || true; fi
    printf '%s' "$1" >"$work/clip"
    xclip -quiet -selection clipboard -i "$work/clip" >"$work/xclip.log" 2>&1 &
    clip=$!
    offered() { [ "$(clipboard)" = "$1" ]; }
    wait_for "$deadline" offered "$1" || fail "waited for the clipboard to offer $2: $(cat "$work/xclip.log")"
    xdotool key ctrl+a ctrl+v ctrl+a ctrl+c
    wait_for "$deadline" eval '! running "$clip"' || fail "waited for $2 to be copied back from the line"
    wait "$clip" 2>/dev/null || true
    clip=""
    local arrived
    arrived=$(clipboard) || true
    [ "$arrived" = "$1" ] || fail "$2 arrived as '$arrived', not '$1'"
}

open_dialog() {  # main window: clicks "Добавить"; prints the open dialog, once it is active
    click "$1" 412 39
    local dialog
    wait_for "$deadline" other_active "$1" || fail "waited for the open dialog to be the active window"
    dialog=$(xdotool getactivewindow)
    await_ready "$dialog" "the open dialog"
    echo "$dialog"
}
add_named() {  # main window, text for the open dialog's name line [stays: the dialog stays open]
    dialog=$(open_dialog "$1")
    paste "$2" "the open dialog's name line"
    xdotool key Return
    [ "${3:-}" = stays ] && return 0
    await_gone "$dialog" "the open dialog"
    await_ready "$1" "the main window after the open dialog"
}
add_files() {  # main window, then the names
    local main=$1; shift
    local names=""
    for n in "$@"; do names+="\"$n\" "; done
    add_named "$main" "${names% }"
}
