#!/usr/bin/env bash
# Installs the dependencies, then builds and tests the native build (build/) and the
# Windows build (build-win/, tests under wine). Exits non-zero on the first failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-2}
section_name=""

section() {
    section_name=$1
    printf '\n==== %s ====\n' "$section_name"
}

report_failure() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        printf '\n==== FAILED: %s (exit %d) ====\n' "$section_name" "$status" >&2
    fi
}
trap report_failure EXIT

section "Dependencies"
bash "$root/scripts/install-deps.sh"

section "Native build (build/)"
cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build" -j "$jobs"

section "Native tests"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

section "Windows build (build-win/)"
cmake -S "$root" -B "$root/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
cmake --build "$root/build-win" -j "$jobs"

section "Windows tests (wine)"
ctest --test-dir "$root/build-win" --output-on-failure --no-tests=error -j "$jobs"

section "All tests passed"
