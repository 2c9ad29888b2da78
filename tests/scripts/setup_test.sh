#!/usr/bin/env bash
# setup_test.sh scripts/setup.sh
# Runs setup.sh with stand-ins for id, sudo, dpkg-query and apt-get that log what they are asked,
# one case per row: who runs it, what is installed, the arguments; then what must happen.
set -uo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Stand-ins. FAKE_UID: the user id; FAKE_INSTALLED: packages dpkg-query reports as installed;
# FAKE_FRESH=1: apt-get install fails until apt-get update ran (no package lists yet).
mkdir -p "$work/bin" "$work/nosudo"
cat > "$work/bin/id" <<'STANDIN'
#!/bin/sh
echo "$FAKE_UID"
STANDIN
cat > "$work/bin/sudo" <<'STANDIN'
#!/bin/sh
echo "sudo" >> "$FAKE_LOG"
exec "$@"
STANDIN
cat > "$work/bin/dpkg-query" <<'STANDIN'
#!/bin/sh
for package in $FAKE_INSTALLED; do
    [ "$package" = "$3" ] && { echo "install ok installed"; exit 0; }
done
exit 1
STANDIN
cat > "$work/bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "apt-get $* [$DEBIAN_FRONTEND]" >> "$FAKE_LOG"
if [ "$1" = install ] && [ "$FAKE_FRESH" = 1 ] && [ ! -f "$FAKE_LOG.updated" ]; then exit 100; fi
[ "$1" = update ] && touch "$FAKE_LOG.updated"
exit 0
STANDIN
chmod +x "$work/bin/"*
# A machine without sudo: the same stand-ins but sudo.
for tool in id dpkg-query apt-get; do ln -s "$work/bin/$tool" "$work/nosudo/$tool"; done

tool_set="build-essential cmake nlohmann-json3-dev libcli11-dev"
test_set="git googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy clang libclang-rt-14-dev llvm graphviz help2man groff-base time"

failures=0
# case NAME UID SUDO(yes|no) FRESH INSTALLED ARGS -- EXPECTED_STATUS EXPECTED_LOG
# EXPECTED_LOG is the stand-ins' log, lines joined with " | ".
check() {
    local name=$1 uid=$2 sudo=$3 fresh=$4 installed=$5 args=$6 status=$7 expected_log=$8
    local log="$work/$name.log" path
    rm -f "$log" "$log.updated"
    touch "$log"
    if [ "$sudo" = yes ]; then path="$work/bin:/usr/bin:/bin"; else path="$work/nosudo:/usr/bin:/bin"; fi
    # shellcheck disable=SC2086 # the arguments of a row are words
    PATH=$path FAKE_UID=$uid FAKE_INSTALLED=$installed FAKE_FRESH=$fresh FAKE_LOG=$log \
        bash "$setup" $args > "$work/$name.out" 2>&1
    local actual_status=$?
    local actual_log
    actual_log=$(paste -sd '|' "$log" | sed 's/|/ | /g')
    if [ "$actual_status" != "$status" ] || [ "$actual_log" != "$expected_log" ]; then
        echo "FAIL $name: status $actual_status (expected $status)"
        echo "  log:      $actual_log"
        echo "  expected: $expected_log"
        sed 's/^/  output: /' "$work/$name.out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

check root_installs_without_sudo 0 no 0 "" "" 0 \
    "apt-get install -y $tool_set [noninteractive]"
check root_on_a_fresh_machine_updates_the_lists_first 0 no 1 "" "" 0 \
    "apt-get install -y $tool_set [noninteractive] | apt-get update [noninteractive] | apt-get install -y $tool_set [noninteractive]"
check user_goes_through_sudo 1000 yes 0 "" "" 0 \
    "sudo | apt-get install -y $tool_set [noninteractive]"
check user_without_sudo_is_told_what_to_do 1000 no 0 "" "" 1 ""
check tests_adds_the_test_packages 0 no 0 "" "--tests" 0 \
    "apt-get install -y $tool_set $test_set [noninteractive]"
check only_missing_packages_are_installed 0 no 0 "build-essential cmake git clang" "--tests" 0 \
    "apt-get install -y nlohmann-json3-dev libcli11-dev googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy libclang-rt-14-dev llvm graphviz help2man groff-base time [noninteractive]"
check nothing_missing_needs_no_root 1000 no 0 "$tool_set" "" 0 ""
check the_main_job_leaves_test_packages_out 0 no 0 "$tool_set" "" 0 ""
check unknown_argument_is_refused 0 no 0 "" "--test" 2 ""

if ! grep -q "needs root: run this as root, or install sudo" "$work/user_without_sudo_is_told_what_to_do.out"; then
    echo "FAIL user_without_sudo_is_told_what_to_do: no plain message"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
