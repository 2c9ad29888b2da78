#!/usr/bin/env bash
# Checks the formatting, builds the project twice (optimised, and with AddressSanitizer +
# UndefinedBehaviorSanitizer), runs every test in both builds and clang-tidy over the sources
# of the optimised build (scripts/run-tidy.sh). The last line is the verdict
# of both builds together, "tests: N passed, N failed", after CTest's own lists; the exit status
# is non-zero when the format check, a build, a test or clang-tidy failed. JOBS=N limits parallel jobs.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

passed=0
failed=0
problems=()

# One attribute of the <testsuite> element at the top of a CTest JUnit file.
suite_count() {
    head -n 12 "$2" | grep -o -m 1 "\b$1=\"[0-9]*\"" | grep -o '[0-9]*' || echo 0
}

# build_and_test KIND FOLDER [VARIABLE=VALUE...]: the variables are set for the tests only.
build_and_test() {
    local kind=$1 folder=$2
    shift 2
    if ! scripts/build.sh "$kind"; then
        problems+=("the $kind build failed; its tests did not run")
        return
    fi
    local results="$PWD/$folder/test-results.xml"
    rm -f "$results"
    env "$@" ctest --test-dir "$folder" --output-on-failure -j "$jobs" --output-junit "$results"
    local status=$?
    if [ ! -s "$results" ]; then
        problems+=("the $kind tests gave no results (ctest exit status $status)")
        return
    fi
    local total failures skipped disabled
    total=$(suite_count tests "$results")
    failures=$(suite_count failures "$results")
    skipped=$(suite_count skipped "$results")
    disabled=$(suite_count disabled "$results")
    passed=$((passed + total - failures - skipped - disabled))
    failed=$((failed + failures))
    if [ "$status" -ne 0 ] && [ "$failures" -eq 0 ]; then
        problems+=("ctest failed in the $kind build (exit status $status)")
    fi
}

scripts/check-format.sh || problems+=("the format check failed (scripts/check-format.sh)")

build_and_test release build
# The release build's compile database lists every translation unit of the project.
JOBS=$jobs scripts/run-tidy.sh build || problems+=("clang-tidy failed (scripts/run-tidy.sh)")
build_and_test sanitize build-sanitize \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo
for problem in "${problems[@]}"; do echo "run-tests: $problem"; done
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#problems[@]} -eq 0 ]
