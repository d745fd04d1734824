#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds and starts the program
# ./build.sh test  installs what is missing, builds and runs every test
# Written for bash: started by another shell (sh build.sh), it hands itself
# over to bash before the first line that needs it.
if [ -z "${BASH_VERSION:-}" ]; then
    if command -v bash >/dev/null 2>&1; then exec bash "$0" "$@"; fi
    echo "$0: needs bash; run it as ./build.sh or bash $0" >&2
    exit 2
fi
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build libgtest-dev libbenchmark-dev qt6-base-dev qt6-tools-dev
          libqt6opengl6-dev xvfb xauth xdotool x11-utils openbox imagemagick fonts-dejavu-core fonts-wine
          qt6-translations-l10n procps xclip)

# tell_install WHAT: the packages missing, and how to install them by hand
tell_install() {
    echo "$0: $1: ${missing[*]}" >&2
    echo "install them as root, then run $0 again:" >&2
    echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
}

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || tell_install "these packages are missing"
        sudo=sudo
    fi
    if ! { $sudo apt-get update -qq &&
           DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
        tell_install "could not install these packages"
    fi
}

# build PRESET: configure and build one of CMakePresets.json's builds
# (plain in build/, asan in build-asan/, tsan in build-tsan/)
build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}

jobs=$(nproc)
case "${1:-}" in
run)
    install_missing
    build plain
    exec build/velmora/velmora
    ;;
test)
    install_missing
    build plain
    ctest --preset plain -j "$jobs"
    # the whole suite again under AddressSanitizer with UndefinedBehaviorSanitizer
    # (the real-window tests included), and under ThreadSanitizer the runner's,
    # the layers', the thread class's and the windows' tests
    build asan
    ctest --preset asan -j "$jobs"
    build tsan
    ctest --preset tsan -j "$jobs"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
