#!/usr/bin/env bash
# Installs the dependencies, then builds and tests the native build (build/), runs the
# plug-in bundle in Ardour (headless, then its editor in Ardour's GUI), tests the native
# test executables under sanitizers (build-asan/), runs the instance stress under
# ThreadSanitizer (build-tsan/), the fuzz targets briefly (build-fuzz/) and tests the
# Windows build (build-win/, tests under wine). Exits non-zero on the first failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-2}
section_name=""

section() {
    section_name=$1
    printf '\n==== %s (at %d s) ====\n' "$section_name" "$SECONDS"
}

report_failure() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        printf '\n==== FAILED: %s (exit %d) ====\n' "$section_name" "$status" >&2
    else
        printf '\n==== All passed in %d s ====\n' "$SECONDS"
    fi
}
trap report_failure EXIT

section "Dependencies"
bash "$root/scripts/install-deps.sh"

# A compiler cache, when the machine has one, makes repeated runs cheap; paths below the
# checkout are hashed relative to it so that every clone shares the cache.
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$root"
fi

section "Native build (build/)"
cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build" -j "$jobs"

section "Native tests"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

# The editor windows need an X server: a private Xvfb, stopped again on every exit. The
# window tests run once more on a server without MIT-SHM, where the editor falls back to
# XPutImage.
xvfb_pids=()
stop_xvfb() {
    for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${xvfb_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    xvfb_pids=()
}
trap 'report_failure; stop_xvfb' EXIT

# Starts Xvfb on the first free display from $1 with the extra options; prints ":N".
start_xvfb() {
    local display=$1
    shift
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp "$@" >/dev/null 2>&1 &
    xvfb_pids+=("$!")
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    echo ":$display"
}

section "Editor windows under Xvfb"
display=$(start_xvfb 91)
DISPLAY=$display timeout 300 "$root/build/tests/window_tests" --gtest_brief=1
display_noshm=$(start_xvfb 92 -extension MIT-SHM)
DISPLAY=$display_noshm timeout 120 "$root/build/tests/window_tests" --gtest_brief=1 \
    --gtest_filter='*ScreenPixels*:*KnobDrag*:*ContentScale*'
stop_xvfb

section "Ardour loads and renders the plug-in (headless)"
bash "$root/scripts/ardour-test.sh" "$root/build/TransientSculpt.vst3"

section "Ardour opens the plug-in's editor (GUI under Xvfb)"
bash "$root/scripts/ardour-gui-test.sh" "$root/build/TransientSculpt.vst3"

# Address and undefined-behaviour sanitizers over the native test executables only; any
# report fails the run. -O1 compiles the instrumented test files almost twice as fast as
# -O2 and keeps the tests fast enough; line tables (-g1) are all the stack traces need.
# The instrumentation makes GCC see uninitialised values in the standard library that the
# plain build does not, so that warning is left to the plain build.
section "Sanitizer build (build-asan/)"
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJSFX_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$sanitize" \
    -DCMAKE_CXX_FLAGS="$sanitize -Wno-maybe-uninitialized" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build "$root/build-asan" -j "$jobs" --target runtime_tests gfx_tests effect_tests vst_api_tests vst_tests host_tests \
    late_release_test ts_soak editor_tests window_tests bank_kill_test

section "Sanitizer tests"
# Test executables that were not built register a *_NOT_BUILT placeholder; skip those.
# The editor windows run on their own Xvfb below, where LeakSanitizer also sees what 100
# open/close cycles and the hostile host calls leave behind.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
ctest --test-dir "$root/build-asan" --output-on-failure --no-tests=error -j "$jobs" \
    -E '_NOT_BUILT$|^WindowTest\.'
display=$(start_xvfb 91)
DISPLAY=$display timeout 600 "$root/build-asan/tests/window_tests" --gtest_brief=1
stop_xvfb
unset UBSAN_OPTIONS ASAN_OPTIONS LSAN_OPTIONS

# One plug-in instance under concurrent audio, UI and bank traffic, built with
# ThreadSanitizer; only the stress executable and what it links are built.
section "Thread sanitizer stress (build-tsan/)"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJSFX_TSAN=ON \
    -DJSFX_BUILD_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build "$root/build-tsan" -j "$jobs" --target instance_stress
ctest --test-dir "$root/build-tsan" --output-on-failure --no-tests=error -R '^instance_stress$'

section "Fuzz targets (build-fuzz/, short runs)"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DJSFX_BUILD_FUZZ=ON \
    -DJSFX_BUILD_TESTS=OFF -DJSFX_BUILD_BENCH=OFF
cmake --build "$root/build-fuzz" -j "$jobs" --target fuzzers
# Each target starts from its seed corpus, copied so that the checkout stays unchanged;
# a crashing input is kept in build-fuzz/artifacts/.
mkdir -p "$root/build-fuzz/artifacts"
for fuzzer in "$root"/build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$fuzzer")
    corpus=$(mktemp -d)
    if [ -d "$root/fuzz/corpus/$name" ]; then cp "$root/fuzz/corpus/$name"/* "$corpus"/; fi
    dict=()
    if [ -f "$root/fuzz/$name.dict" ]; then dict=(-dict="$root/fuzz/$name.dict"); fi
    echo "$name"
    LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
    "$fuzzer" -max_total_time="${FUZZ_SECONDS:-10}" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/artifacts/$name-" "${dict[@]}" "$corpus" 2>&1 | tail -n 3
    rm -rf "$corpus"
done

section "Windows build (build-win/)"
cmake -S "$root" -B "$root/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
cmake --build "$root/build-win" -j "$jobs"

section "Windows tests (wine)"
# The window tests need a display; they run in the next step.
ctest --test-dir "$root/build-win" --output-on-failure --no-tests=error -j "$jobs" \
    -E '^window_tests$'

section "Windows editor window (wine on Xvfb)"
display=$(start_xvfb 93)
DISPLAY=$display WINEPREFIX="$root/build-win/wine-prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    timeout 300 wine "$root/build-win/tests/window_tests.exe" --gtest_brief=1
stop_xvfb

section "All tests passed"
