#!/usr/bin/env bash
# Configures and builds into a build folder: scripts/build.sh [tool|release|sanitize]
#   tool      build/: the zorconvert tool and the libraries it runs, nothing else
#   release   build/: everything, optimised (tests, benchmarks, the manual page)
#   sanitize  build-sanitize/: everything but the benchmarks, with AddressSanitizer and
#             UndefinedBehaviorSanitizer
# Warnings are errors. JOBS=N limits the parallel jobs (default: one per processor);
# BUILD_DIR=DIR builds elsewhere; CONFIGURE_ONLY=1 stops after configuring.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
release=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLRN_WERROR=ON -DVLRN_SANITIZE=OFF)
target=()
case "$kind" in
    # Same folder and compiler flags as release, so switching between the two rebuilds nothing.
    tool)     dir=build; target=(--target zorconvert)
              flags=("${release[@]}" -DVLRN_BUILD_TESTS=OFF -DVLRN_BUILD_BENCH=OFF -DVLRN_BUILD_MANPAGE=OFF) ;;
    release)  dir=build
              flags=("${release[@]}" -DVLRN_BUILD_TESTS=ON -DVLRN_BUILD_BENCH=ON -DVLRN_BUILD_MANPAGE=ON) ;;
    sanitize) dir=build-sanitize
              flags=(-DCMAKE_BUILD_TYPE=Debug -DVLRN_SANITIZE=ON -DVLRN_WERROR=ON
                     -DVLRN_BUILD_TESTS=ON -DVLRN_BUILD_BENCH=OFF -DVLRN_BUILD_MANPAGE=ON) ;;
    *) echo "usage: $0 [tool|release|sanitize]" >&2; exit 2 ;;
esac
dir=${BUILD_DIR:-$dir}
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
[ "${CONFIGURE_ONLY:-0}" = 1 ] && exit 0
cmake --build "$dir" -j "$jobs" "${target[@]}"
