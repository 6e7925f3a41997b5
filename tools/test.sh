#!/usr/bin/env bash
# test.sh: sets the machine up, builds the engine and runs every test: the normal build, then the
# address and undefined-behaviour sanitizer build, then the thread sanitizer build for threads and queues,
# then the fuzzers for a short while. Every suite runs even when an earlier one failed; the end says
# which failed, and the script fails then.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY || true

passed=0
failed=0
failed_suites=()
# Called in a || list, where errexit does not apply: every step checks its own status.
run_suite() {  # build dir, extra cmake arguments..., then ctest arguments after --
    local dir=$1; shift
    local cmake_args=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    cmake -S . -B "$dir" "${cmake_args[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
    cmake --build "$dir" -j "$jobs" || return 1
    local status=0
    (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") | tee "$dir.ctest.log" || status=$?
    # "N% tests passed, F tests failed out of T"
    local line total bad
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$dir.ctest.log" | tail -n 1 || true)
    if [ -n "$line" ]; then
        bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<< "$line")
        total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<< "$line")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
    fi
    return "$status"
}

echo "== normal build =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_BUILD_BENCH=ON || failed_suites+=("normal build")

echo "== address and undefined-behaviour sanitizers =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=address,undefined -DTW_BUILD_BENCH=OFF ||
    failed_suites+=("address and undefined-behaviour sanitizers")

echo "== thread sanitizer (threads and queues) =="
TSAN_OPTIONS=halt_on_error=1 \
    run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=thread -DTW_BUILD_BENCH=OFF -- -L threads --no-tests=ignore ||
    failed_suites+=("thread sanitizer")

echo "== fuzzers (briefly) =="
bash tools/fuzz.sh || failed_suites+=("fuzzers")

echo "tests: $passed passed, $failed failed"
if [ ${#failed_suites[@]} -gt 0 ]; then
    printf 'failed suite: %s\n' "${failed_suites[@]}"
    exit 1
fi
