#!/usr/bin/env bash
# Runs a command under an X server of its own (Xvfb, one 1024x768 screen of
# 24 bits). The server picks a free display itself (-displayfd), so tests
# running side by side, and other servers on the machine, never take the
# same one; its authority file stays in the test's temporary folder.
# Usage: xserver.sh <command> [arguments...]
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/xserver.XXXXXX")
server=""
stop() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    rm -rf "$dir"
}
trap stop EXIT
wait_a_minute() {  # condition...: true once it holds, polled for up to 60 s
    local until=$(( $(date +%s) + 60 ))
    until "$@"; do
        [ "$(date +%s)" -lt "$until" ] || return 1
        sleep 0.1
    done
}
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$dir/server"
: >"$dir/client"
xauth -q -f "$dir/server" add :0 . "$cookie"    # the server takes every cookie in its file
# A server told to pick its display takes no lock file, so two that start
# side by side (tests in parallel, or another build's) may both try one
# display: one starts at a time, until it has its display and lets a client
# in. The lock is on X's own socket folder, which every server shares.
if [ ! -d /tmp/.X11-unix ]; then mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; fi
exec 9</tmp/.X11-unix
flock 9
Xvfb -displayfd 3 -noreset -auth "$dir/server" -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" 2>"$dir/log" 9<&- &
server=$!
told_or_gone() { [ -s "$dir/display" ] || ! kill -0 "$server" 2>/dev/null; }
wait_a_minute told_or_gone || true
[ -s "$dir/display" ] || { echo "FAIL: waited for the X server to take a display: $(cat "$dir/log")" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$dir/display")" XAUTHORITY="$dir/client"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
# The display is told as the server starts listening; a client is let in
# only once it has set up its screen. Without -noreset the server starts
# afresh whenever its last client leaves, and refuses the next one meanwhile.
wait_a_minute xprop -root >/dev/null 2>&1 || { echo "FAIL: waited for the X server on $DISPLAY to let a client in: $(cat "$dir/log")" >&2; exit 1; }
flock -u 9
exec 9<&-
"$@"
