#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs one of them:
#   tests/fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# TARGET is scenefile, libfile or conversion. The committed corpus tests/fuzz/corpus/TARGET is
# only read; what the run finds goes to build-fuzz/tests/fuzz/TARGET/: new inputs to corpus/,
# crashes to findings/, the output to fuzz.log (and fuzz-N.log per job with -jobs). Extra
# options go to libFuzzer, for example -jobs=2 -workers=2.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -lt 2 ]; then
    echo "usage: $0 scenefile|libfile|conversion SECONDS [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
# The conversion target shares one asset library across inputs, which keeps every given-back
# collection and iterator while it lives: each input then leaves memory behind and libFuzzer
# would run a leak check after every input. That target leaves leak checking to the end of the
# run.
case "$target" in
    scenefile) max_len=16384 leaks=1 ;;
    libfile) max_len=16384 leaks=1 ;;
    conversion) max_len=1024 leaks=0 ;;
    *) echo "$0: unknown target \"$target\" (scenefile, libfile or conversion)" >&2; exit 2 ;;
esac

root=$PWD
dir=${VLRN_FUZZ_BUILD_DIR:-build-fuzz}
if [ "${VLRN_FUZZ_SKIP_BUILD:-0}" != 1 ]; then
    # -O1 without NDEBUG: fast enough, and assertions stay on.
    cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DVLRN_FUZZ=ON -DVLRN_BUILD_TESTS=OFF \
        -DVLRN_BUILD_BENCH=OFF -DVLRN_BUILD_TOOLS=OFF >/dev/null
    cmake --build "$dir" -j "${VLRN_FUZZ_BUILD_JOBS:-4}" --target "fuzz_$target" >/dev/null
fi

out="$dir/tests/fuzz/$target"
mkdir -p "$out/corpus" "$out/findings"
# The entropic schedule spends most of the time on its feature counts here; it is switched off.
options=(-max_total_time="$seconds" -rss_limit_mb=2048 -max_len="$max_len" -timeout=25
         -detect_leaks="$leaks" -entropic=0
         -print_final_stats=1 -artifact_prefix="$root/$out/findings/")
[ -f "tests/fuzz/$target.dict" ] && options+=(-dict="$root/tests/fuzz/$target.dict")
cd "$out"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
"$root/$dir/tests/fuzz/fuzz_$target" "${options[@]}" "$@" corpus "$root/tests/fuzz/corpus/$target" \
    2>&1 | tee fuzz.log
