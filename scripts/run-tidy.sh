#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over every translation unit of the project
# (build/compile_commands.json, written when the release build is configured) and the project's
# headers they include. Prints the findings and exits non-zero when there is one.
#   scripts/run-tidy.sh [BUILD_DIR]    JOBS=N limits parallel jobs (default: one per processor)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -s "$build/compile_commands.json" ]; then
    echo "run-tidy: $build/compile_commands.json is missing; configure the build first" >&2
    exit 2
fi
command -v clang-tidy >/dev/null || { echo "run-tidy: clang-tidy is not installed" >&2; exit 2; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One clang-tidy per translation unit, JOBS at a time; the sources come from the compile
# database, so generated or third-party files never enter.
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u |
    xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1
status=$?
# A header's finding is reported once per translation unit that includes it.
findings=$(grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$log" | sort -u)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' "$log"
    echo "run-tidy: $(printf '%s\n' "$findings" | grep -c .) findings (clang-tidy exit status $status)" >&2
    exit 1
fi
echo "run-tidy: clean"
