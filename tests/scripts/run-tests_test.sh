#!/usr/bin/env bash
# run-tests_test.sh scripts/run-tests.sh
# Runs run-tests.sh in a copy of the scripts folder whose build and format scripts, and ctest,
# are stand-ins: one case per row gives what each step reports; the verdict line (the last line)
# and the exit status must follow from it.
set -uo pipefail
run_tests=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/repo/scripts" "$work/bin"
cp "$run_tests" "$work/repo/scripts/run-tests.sh"
# FAKE_FAIL: the steps that fail ("format", "release", "sanitize" builds, "tidy").
cat > "$work/repo/scripts/check-format.sh" <<'STANDIN'
#!/bin/sh
case " $FAKE_FAIL " in *" format "*) echo "a.cpp: code should be clang-formatted"; exit 1 ;; esac
STANDIN
cat > "$work/repo/scripts/run-tidy.sh" <<'STANDIN'
#!/bin/sh
case " $FAKE_FAIL " in *" tidy "*) echo "a.cpp:1:1: error: a finding [bugprone-x]"; exit 1 ;; esac
STANDIN
cat > "$work/repo/scripts/build.sh" <<'STANDIN'
#!/bin/sh
case " $FAKE_FAIL " in *" $1 "*) echo "error: the $1 build broke"; exit 2 ;; esac
case "$1" in release) mkdir -p build ;; sanitize) mkdir -p build-sanitize ;; esac
STANDIN
# ctest --test-dir DIR ... --output-junit FILE: FAKE_<DIR> is "total failed skipped", or
# "none" to write no results at all. Skipped tests are listed last, as CTest does.
cat > "$work/bin/ctest" <<'STANDIN'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
    case "$1" in
        --test-dir) dir=$2; shift ;;
        --output-junit) junit=$2; shift ;;
    esac
    shift
done
variable="FAKE_${dir//-/_}"
[ "${!variable}" = none ] && exit 8
read -r total failed skipped <<< "${!variable}"
cat > "$junit" <<JUNIT
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)"
	tests="$total"
	failures="$failed"
	disabled="0"
	skipped="$skipped"
	hostname=""
	time="1"
	>
	<testcase name="a" status="run"><system-out>tests="999" failures="999"</system-out></testcase>
</testsuite>
JUNIT
echo "$(( (total - failed) * 100 / total ))% tests passed, $failed tests failed out of $total"
if [ "$skipped" -gt 0 ]; then
    echo "The following tests did not run:"
    echo "	12 - Some.SkippedTest (Skipped)"
fi
[ "$failed" -eq 0 ] || exit 8
STANDIN
chmod +x "$work/repo/scripts/"*.sh "$work/bin/ctest"

failures=0
# check NAME FAIL RELEASE SANITIZE EXPECTED_STATUS(0|nonzero) EXPECTED_LAST_LINE [EXPECTED_TEXT]
check() {
    local name=$1 fail=$2 release=$3 sanitize=$4 status=$5 last=$6 text=${7:-}
    local output actual_status actual_last
    output=$(cd "$work" && PATH="$work/bin:$PATH" FAKE_FAIL=$fail FAKE_build=$release \
        FAKE_build_sanitize=$sanitize bash repo/scripts/run-tests.sh 2>&1)
    actual_status=$?
    actual_last=$(tail -n 1 <<< "$output")
    local ok=1
    if [ "$status" = 0 ]; then [ "$actual_status" -eq 0 ] || ok=0; else [ "$actual_status" -ne 0 ] || ok=0; fi
    [ "$actual_last" = "$last" ] || ok=0
    if [ -n "$text" ] && ! grep -qF -- "$text" <<< "$output"; then ok=0; fi
    if [ "$ok" = 1 ]; then
        echo "ok   $name"
    else
        echo "FAIL $name: status $actual_status (expected $status), last line \"$actual_last\""
        echo "  expected last line \"$last\"${text:+ and the text \"$text\"}"
        sed 's/^/  output: /' <<< "$output"
        failures=$((failures + 1))
    fi
}

check all_pass "" "120 0 0" "110 0 0" 0 "tests: 230 passed, 0 failed"
check skipped_are_neither_and_listed_above "" "120 0 2" "110 0 2" 0 \
    "tests: 226 passed, 0 failed" "Some.SkippedTest (Skipped)"
check failures_of_both_builds_add_up "" "120 3 0" "110 1 0" nonzero "tests: 226 passed, 4 failed"
check a_sanitizer_failure_alone_fails "" "120 0 0" "110 1 0" nonzero "tests: 229 passed, 1 failed"
check a_broken_build_is_named_and_fails sanitize "120 0 0" "110 0 0" nonzero \
    "tests: 120 passed, 0 failed" "run-tests: the sanitize build failed"
check the_other_build_still_runs release "120 0 0" "110 0 0" nonzero \
    "tests: 110 passed, 0 failed" "run-tests: the release build failed"
check a_format_failure_fails format "120 0 0" "110 0 0" nonzero \
    "tests: 230 passed, 0 failed" "run-tests: the format check failed"
check a_tidy_finding_fails tidy "120 0 0" "110 0 0" nonzero \
    "tests: 230 passed, 0 failed" "run-tests: clang-tidy failed"
check a_tidy_finding_is_shown tidy "120 0 0" "110 0 0" nonzero \
    "tests: 230 passed, 0 failed" "a.cpp:1:1: error: a finding [bugprone-x]"
check no_results_is_a_failure "" "none" "110 0 0" nonzero \
    "tests: 110 passed, 0 failed" "run-tests: the release tests gave no results"
[ "$failures" -eq 0 ]
