#!/usr/bin/env bash
# tool-build_test.sh SOURCE_DIR WORK_DIR
# Configures the project as the main job does (scripts/build.sh tool) in a folder of its own,
# with the test-only packages made unfindable, and checks that nothing test-only was looked for.
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

# A cache seeded first makes GoogleTest and Google Benchmark unfindable for the configure run
# that build.sh makes, as on a machine with only the main job's packages.
cmake -S "$source_dir" -B "$work" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DVLRN_BUILD_TESTS=OFF -DVLRN_BUILD_BENCH=OFF \
    -DVLRN_BUILD_MANPAGE=OFF > "$work.log" 2>&1 || { cat "$work.log"; exit 1; }
if ! BUILD_DIR="$work" CONFIGURE_ONLY=1 bash "$source_dir/scripts/build.sh" tool > "$work.log" 2>&1; then
    echo "FAIL: the tool configuration needs a test package:"
    cat "$work.log"
    exit 1
fi

failures=0
# Each entry a test-only package or program would leave in the cache had it been looked for.
for entry in GTest_DIR GTEST_INCLUDE_DIR benchmark_DIR VLRN_HELP2MAN VLRN_GROFF VLRN_BASH; do
    if grep -q "^$entry:" "$work/CMakeCache.txt"; then
        echo "FAIL: the tool configuration looked for $entry"
        failures=$((failures + 1))
    fi
done
for option in VLRN_BUILD_TESTS VLRN_BUILD_BENCH VLRN_BUILD_MANPAGE; do
    if ! grep -q "^$option:BOOL=OFF" "$work/CMakeCache.txt"; then
        echo "FAIL: scripts/build.sh tool leaves $option on"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "ok: the tool configuration needs only the main job's packages"
[ "$failures" -eq 0 ]
