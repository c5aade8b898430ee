#!/usr/bin/env bash
# Long fuzzing: builds the libFuzzer targets (build-fuzz/) and runs each for a number of
# executions or minutes, whichever ends first, on a corpus that grows from run to run
# outside the checkout. Prints executions, coverage and crash files per target.
#
#   scripts/fuzz-long.sh [target ...]       (default: every target)
#   FUZZ_RUNS      executions per target     (default 10000000)
#   FUZZ_MINUTES   minutes per target        (default 30)
#   FUZZ_WORK      corpus and crash folder   (default ~/.cache/transient-sculpt-fuzz)
#   JOBS           build jobs                (default 2)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${FUZZ_RUNS:-10000000}
minutes=${FUZZ_MINUTES:-30}
work=${FUZZ_WORK:-${XDG_CACHE_HOME:-$HOME/.cache}/transient-sculpt-fuzz}

if command -v ccache >/dev/null 2>&1; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$root"
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DJSFX_BUILD_FUZZ=ON \
    -DJSFX_BUILD_TESTS=OFF -DJSFX_BUILD_BENCH=OFF >/dev/null || exit 1
cmake --build "$root/build-fuzz" -j "${JOBS:-2}" --target fuzzers || exit 1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for fuzzer in "$root"/build-fuzz/fuzz/*_fuzz; do targets+=("$(basename "$fuzzer")"); done
fi

status=0
printf '%-24s %12s %8s %8s %8s  %s\n' target executions cov ft corpus crashes
for name in "${targets[@]}"; do
    fuzzer="$root/build-fuzz/fuzz/$name"
    corpus="$work/corpus/$name"
    artifacts="$work/crashes/$name/"
    mkdir -p "$corpus" "$artifacts"
    # The seeds join the corpus on every run; libFuzzer skips what it already has.
    if [ -d "$root/fuzz/corpus/$name" ]; then cp -n "$root/fuzz/corpus/$name"/* "$corpus"/; fi
    dict=()
    if [ -f "$root/fuzz/$name.dict" ]; then dict=(-dict="$root/fuzz/$name.dict"); fi
    log="$work/$name.log"
    # fontconfig's process-lifetime caches are no leak of ours (as in the test command).
    LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
    "$fuzzer" -runs="$runs" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" "$corpus" >"$log" 2>&1
    result=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    # The last status line carries the final coverage: "... cov: N ft: M corp: ...".
    line=$(grep -E '^#[0-9]+' "$log" | grep ' cov: ' | tail -n 1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    files=$(find "$corpus" -type f | wc -l)
    # Slow units are reported by libFuzzer but are no failure.
    crashes=$(find "$artifacts" -type f ! -name 'slow-unit-*' | wc -l)
    printf '%-24s %12s %8s %8s %8s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$files" "$crashes"
    if [ "$result" -ne 0 ] || [ "$crashes" -ne 0 ]; then
        status=1
        find "$artifacts" -type f ! -name 'slow-unit-*' -printf '    %p\n'
        grep -m 3 -E 'ERROR|runtime error|deadly signal' "$log" | sed 's/^/    /'
        echo "    log: $log"
    fi
done
exit $status
