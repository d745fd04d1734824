#!/bin/bash
# Builds and runs every benchmark, then prints the summary table.
#   bench/run.sh [build folder]     (default: build, beside this folder)
#   bench/run.sh --no-build <build folder>   (what the bench_run target calls)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=1
if [ "${1:-}" = "--no-build" ]; then build=0; shift; fi
dir=$(realpath -m "${1:-$here/../build}")

if [ $build = 1 ]; then
    [ -f "$dir/CMakeCache.txt" ] || cmake -S "$here/.." -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$dir" --target velmora eac3to run_bench close_probe translate_bench startup_bench bare_window startup_probe
fi

# one temporary folder for the run's log and, when none is set, Qt's runtime folder
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 700 "$tmp/runtime"
    export XDG_RUNTIME_DIR=$tmp/runtime
fi
log=$tmp/log
step() {
    echo "== $*"
    "$@" 2>&1 | grep -v -e "does not support raise()" -e "^QStandardPaths" | tee -a "$log" | grep -v "^SUMMARY"
}
step "$dir/bench/run_bench" idle
step "$dir/bench/run_bench" batch
step "$dir/bench/run_bench" output
step "$dir/bench/run_bench" loaded
step "$dir/bench/run_bench" longline
step "$dir/bench/run_bench" close
step "$dir/bench/translate_bench"
step "$dir/bench/startup_bench" "$dir/velmora/velmora" "$dir/bench/bare_window" "$dir/bench/libstartup_probe.so"

type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$dir/CMakeCache.txt")
echo
echo "== summary: $(nproc) cores, build type ${type:-none (no optimisation)}"
grep "^SUMMARY" "$log" | awk -F'\t' '
    BEGIN { printf "%-10s %-58s %-44s %-8s %s\n", "benchmark", "figure", "value", "goal", "" }
    { printf "%-10s %-58s %-44s %-8s %s\n", $2, $3, $4, $5, $6 }'
