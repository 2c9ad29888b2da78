#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, with apt-get install -y:
#   scripts/setup.sh           what building and running the zorconvert tool needs
#   scripts/setup.sh --tests   that, and what the tests, the benchmarks and the checks need
# Packages already installed are left alone. Runs as root as it is, and as another user
# through sudo.
set -euo pipefail

# Building the plug-in, the platform libraries and the tool.
tool_packages=(build-essential cmake nlohmann-json3-dev libcli11-dev)

# The test command: unit tests, benchmarks, the format check (clang-format, git ls-files), the
# static checks (clang-tidy), the fuzz targets (clang, its libFuzzer runtime libclang-rt-14-dev,
# llvm-symbolizer from llvm for readable traces), rendering the scene graph (graphviz),
# generating and checking the manual page (help2man, groff-base), peak memory of the end-to-end
# benchmark runs (time).
test_packages=(git googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy
               clang libclang-rt-14-dev llvm graphviz help2man groff-base time)

usage() { echo "usage: $0 [--tests]" >&2; exit 2; }

packages=("${tool_packages[@]}")
case $# in
    0) ;;
    1) [ "$1" = --tests ] || usage; packages+=("${test_packages[@]}") ;;
    *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "setup: installing ${missing[*]} needs root: run this as root, or install sudo" >&2
        exit 1
    fi
    as_root=(sudo)
fi
apt_get() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

echo "setup: installing ${missing[*]}" >&2
# A fresh machine has no package lists yet, and old lists can name versions that are gone.
if ! apt_get install -y "${missing[@]}"; then
    apt_get update
    apt_get install -y "${missing[@]}"
fi
