# shellcheck shell=bash
# What the real-window scripts share; sourced by each, after `set -euo pipefail`,
# with the script's arguments <build dir of the program> <screenshot dir>.
# Sets build_dir, shots and a scratch folder work (removed at exit); keeps the
# program's pid in app and the window manager's in wm, and at exit ends by pid
# what the script started: first whatever end_also (a function the script may
# define) ends, then the program, then the window manager.
# Offers: program_folder, start_wm, fail (with a screenshot named by
# failure_shot), start_program, find_window, find_own, find_box, name_of,
# click, wait_for, ended, client_size, add_typed, add_files.
build_dir=$(cd "$1" && pwd)
shots=$2
mkdir -p "$shots"
unset QT_QPA_PLATFORM

work=$(mktemp -d)
wm=""
app=""
failure_shot=failure.png
cleanup() {
    if declare -F end_also >/dev/null; then end_also; fi
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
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
    wait_for 30 wm_running || fail "waited for the window manager to take the screen: $(cat "$work/openbox.log")"
}

fail() { echo "FAIL: $*" >&2; import -window root "$shots/$failure_shot" || true; exit 1; }

find_window() {  # caption: a visible window with that caption, of any client
    for _ in $(seq 150); do
        local id
        id=$(LC_ALL=C.UTF-8 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}
# _NET_WM_NAME is UTF-8 whatever the locale
name_of() { LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
find_own() {  # caption [window passed over]: a visible window of the program with that caption
    for _ in $(seq 150); do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
            [ "$id" = "${2:-}" ] && continue
            [ "$(name_of "$id")" = "$1" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
find_box() { find_own "$2" "$1"; }  # main window, caption: another window of the program with that caption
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
start_program() {  # program folder, arguments...: sets app and main, the main window
    local folder=$1; shift
    "$folder/velmora" "$@" &
    app=$!
    main=$(find_window "Velmora v1.01") || fail "no main window"
    sleep 0.5
}
client_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }

add_typed() {  # main window, text typed into the open dialog's name line
    click "$1" 412 39                          # "Добавить"
    [ "$(xdotool getactivewindow)" != "$1" ] || fail "no open dialog"
    xdotool type --delay 5 "$2"
    xdotool key Return
    sleep 0.5
}
add_files() {  # main window, then the names
    local main=$1; shift
    local names=""
    for n in "$@"; do names+="\"$n\" "; done
    add_typed "$main" "$names"
}
