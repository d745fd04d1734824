#!/usr/bin/env bash
# Runs one test in a home of its own: a fresh folder under <root> (in the
# build tree) holds HOME, the XDG folders and TMPDIR, and goes when the test
# ends. Nothing of the user's settings, desktop, session bus or language
# reaches the test; a test that needs a language, a display or a bus sets it
# up itself.
# Usage: hermetic.sh <root> [NAME=value...] -- <command> [arguments...]
# (the assignments are made last: the build's own settings, the sanitizers')
set -u
root=$1
shift
settings=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
shift
# Named in digits: the converter's output echoes paths, and the pane
# translates words in them (a random "dB" would come back as "дБ"). A folder
# of this number is left from a run that is gone.
home=$root/home.$$
rm -rf "$home"
mkdir -p "$home" || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/cache" "$home/data" "$home/state" "$home/runtime" "$home/tmp"
chmod 0700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_DATA_HOME=$home/data \
       XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime TMPDIR=$home/tmp
# No session bus, and none autolaunched (libdbus would start dbus-launch and
# leak in doing so): a test that needs one starts its own.
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
# One language whatever the user's: the tests that check texts of another
# language set it themselves.
for v in $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p'); do unset "$v"; done
unset LANGUAGE
export LANG=C.UTF-8
# No desktop of the user's: the headless tests run offscreen (their
# ENVIRONMENT), the real-window ones bring their own X server.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER XDG_SESSION_TYPE XDG_CURRENT_DESKTOP DESKTOP_SESSION \
      QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
      QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_IM_MODULE XMODIFIERS GTK_IM_MODULE
for s in ${settings[@]+"${settings[@]}"}; do export "${s?}"; done
"$@"
