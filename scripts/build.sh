#!/usr/bin/env bash
# Configures and builds into a build folder: scripts/build.sh [release|sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=$(nproc 2>/dev/null || echo 2)
case "$kind" in
    release)  dir=build;          flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLRN_WERROR=ON) ;;
    sanitize) dir=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DVLRN_SANITIZE=ON -DVLRN_WERROR=ON -DVLRN_BUILD_BENCH=OFF) ;;
    *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
