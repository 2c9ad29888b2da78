#!/usr/bin/env bash
# Runs every benchmark of bench/scale_bench and the tool end to end on generated files of
# 100,000 materials and 100,000 Orrin lights, and prints every ratio against its goal.
# Builds nothing: build first (scripts/build.sh release). Needs /usr/bin/time (the package
# time, which scripts/setup.sh --tests installs).
#
#   bench/run-all.sh [BUILD_DIR]          default: build
# Environment: WORK (generated files and outputs; default /tmp/zorconvert-bench), N (objects of
# the end-to-end runs; default 100000), REPS (benchmark repetitions; default 1), FILTER (a
# benchmark filter; default all), LIMIT and PROJECTED (a case runs at 100,000 when 10,000 took
# at most LIMIT times 1,000, default 30, or when its time at 10,000 times that growth, what
# 100,000 would take at the same growth, is at most PROJECTED seconds, default 60), TIMEOUT
# (seconds per end-to-end run; default 1200), TOOL_REPS (runs of each end-to-end case, taken
# in turns; their median time and median peak are compared, with the spread printed; default 3),
# SKIP_BENCH=1 / SKIP_TOOL=1 to leave a part out.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=${WORK:-/tmp/zorconvert-bench}
n=${N:-100000}
reps=${REPS:-1}
filter=${FILTER:-.}
limit=${LIMIT:-30}
projected_limit=${PROJECTED:-60}
tool_timeout=${TIMEOUT:-1200}
tool_reps=${TOOL_REPS:-3}
bench="$build/bench/scale_bench"
tool="$build/tools/zorconvert"
generate="$build/bench/generator/zorscene_generate"
for program in "$bench" "$tool" "$generate" /usr/bin/time; do
    [ -x "$program" ] || { echo "run-all.sh: $program is missing (build first)" >&2; exit 2; }
done
mkdir -p "$work"
failures=0

# One line per ratio: what, the ratio, the goal, and whether it is met.
check() {  # name value op goal
    local verdict
    verdict=$(awk -v v="$2" -v g="$4" -v op="$3" 'BEGIN {
        ok = (op == "<=") ? (v <= g) : (v >= g); print ok ? "met" : "MISSED" }')
    printf '  %-58s %10.2f  goal %s %-6s %s\n' "$1" "$2" "$3" "$4" "$verdict"
    [ "$verdict" = met ] || failures=$((failures + 1))
}
info() {  # name value
    printf '  %-58s %10.2f\n' "$1" "$2"
}

if [ "${SKIP_BENCH:-0}" != 1 ]; then
    csv="$work/scale_bench.csv"
    log="$work/scale_bench.log"
    echo "== Benchmarks ($bench, repetitions: $reps)"
    run_bench() {  # filter output
        "$bench" --benchmark_filter="$1" --benchmark_repetitions="$reps" \
            --benchmark_report_aggregates_only=true --benchmark_format=csv >"$2" 2>>"$log" || {
            echo "run-all.sh: scale_bench failed, see $log" >&2; exit 1; }
    }
    # name -> time in ms (medians when repeated), in run order: the CPU time of the calling
    # thread, or the wall time for the steps that may use several threads (scale_bench marks
    # them UseRealTime, which adds "/real_time" to their names; the mark is dropped here).
    read_times() {
        awk -F, 'NR > 1 && $1 ~ /^"BM_/ {
            name = $1; gsub(/"/, "", name)
            if (name ~ /_(mean|stddev|cv)$/) next
            sub(/_median$/, "", name)
            unit = $5; t = $4
            if (sub(/\/real_time$/, "", name)) t = $3
            if (unit == "ns") t /= 1e6; else if (unit == "us") t /= 1e3; else if (unit == "s") t *= 1e3
            print name, t }' "$@"
    }
    : >"$log"
    skipped=""
    if [ "$filter" != . ]; then
        run_bench "$filter" "$csv"
        times=$(read_times "$csv")
    else
        # 1,000 and 10,000 first; 100,000 only for the cases that grew by at most
        # $limit times from 1,000 to 10,000 (a case that grows faster would run for hours), or
        # that would take at most $projected_limit s at 100,000 growing as fast again (a cheap
        # walk that left the caches between 1,000 and 10,000 is not a case of hours).
        run_bench '(/|n:)(1000|10000)(/real_time)?$' "$csv.small"
        times=$(read_times "$csv.small")
        large=""
        for family in $(echo "$times" | awk '{ f = $1; sub(/\/(n:)?[0-9]+$/, "", f); if (!(f in s)) { s[f]; print f } }'); do
            sep=/
            [[ "$family" == */kind:* ]] && sep=/n:
            read -r growth projected < <(echo "$times" | awk -v a="$family${sep}1000" -v b="$family${sep}10000" '
                $1 == a { ta = $2 } $1 == b { tb = $2 }
                END { g = (ta > 0) ? tb / ta : 0; print g, tb * g / 1000 }')
            if awk -v g="$growth" -v l="$limit" -v p="$projected" -v pl="$projected_limit" \
                'BEGIN { exit !(g <= l || p <= pl) }'; then
                large="$large${large:+|}$family$sep"
            else
                skipped="$skipped $family$sep""100000"
            fi
        done
        : >"$csv.large"
        [ -n "$large" ] && run_bench "^($large)100000(/real_time)?\$" "$csv.large"
        times=$(read_times "$csv.small" "$csv.large")
        cat "$csv.small" "$csv.large" >"$csv"
    fi
    echo "$times" | awk '{ printf "  %-58s %12.3f ms\n", $1, $2 }'
    get() { echo "$times" | awk -v k="$1" '$1 == k { print $2 }'; }

    echo
    echo "== Ten times the objects: time ratio (goal <= 12)"
    families=$(echo "$times" | awk '{ f = $1; sub(/\/(n:)?[0-9]+$/, "", f); if (!(f in s)) { s[f]; print f } }')
    for family in $families; do
        sep=/
        [[ "$family" == */kind:* ]] && sep=/n:
        for step in "1000 10000" "10000 100000"; do
            set -- $step
            a=$(get "$family$sep$1"); b=$(get "$family$sep$2")
            [ -n "$a" ] && [ -n "$b" ] || continue
            check "$family $2 / $1" "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')" "<=" 12
        done
    done

    for case in $skipped; do
        printf '  %-58s %10s  goal <= 12     MISSED (not run: grew by more than %s times to 10,000, and would take more than %s s)\n' \
            "$case" "-" "$limit" "$projected_limit"
        failures=$((failures + 1))
    done

    echo
    echo "== Against the baselines"
    for size in 1000 10000 100000; do
        for pair in "BM_Upgrade BM_UpgradeBaseline 2" "BM_Translate BM_TranslateBaseline 2"; do
            set -- $pair
            a=$(get "$1/$size"); b=$(get "$2/$size")
            [ -n "$a" ] && [ -n "$b" ] || continue
            check "$1 / $2 at $size" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" "<=" "$3"
        done
        for pair in "BM_Lights/$size BM_LightsBaseline/$size" \
                    "BM_SceneLoad/kind:0/n:$size BM_SceneLoadBaseline/kind:0/n:$size" \
                    "BM_SceneLoad/kind:1/n:$size BM_SceneLoadBaseline/kind:1/n:$size" \
                    "BM_SceneSave/kind:0/n:$size BM_SceneSaveBaseline/kind:0/n:$size" \
                    "BM_SceneSave/kind:1/n:$size BM_SceneSaveBaseline/kind:1/n:$size" \
                    "BM_LibraryLoad/$size BM_LibraryLoadBaseline/$size" \
                    "BM_LibrarySave/$size BM_LibrarySaveBaseline/$size" \
                    "BM_UpgradeReport/$size BM_ReportBaseline/kind:0/n:$size" \
                    "BM_LightsReport/$size BM_ReportBaseline/kind:1/n:$size"; do
            set -- $pair
            a=$(get "$1"); b=$(get "$2")
            [ -n "$a" ] && [ -n "$b" ] || continue
            info "$1 / baseline" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
        done
    done
fi

# Runs the tool under /usr/bin/time -v; sets seconds and rss_kb.
timed() {  # log command...
    local log=$1
    shift
    local status=0
    /usr/bin/time -v timeout "$tool_timeout" "$@" >"$log.out" 2>"$log" || status=$?
    if [ "$status" -eq 124 ]; then
        seconds=""
        return 1
    fi
    [ "$status" -eq 0 ] || { echo "run-all.sh: failed: $* (see $log)" >&2; exit 1; }
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {
        n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' "$log")
    rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
}

# The median of the numbers given (one a line), then the smallest and the largest.
median() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) exit 1
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        print m, v[1], v[NR] }'
}

# Runs each command of a case (loadsave, all, outsave: the functions run_<name> below) $tool_reps
# times in turns, so that the host's ups and downs fall on all of them alike; sets <name>_s,
# <name>_kb (medians) and <name>_spread ("min-max s, min-max MB"). A command that does not
# finish within $tool_timeout s leaves its <name>_s empty and is not run again.
timed_runs() {  # case command-names...
    local case=$1 name rep
    shift
    declare -A times=() peaks=() over=()
    for ((rep = 1; rep <= tool_reps; ++rep)); do
        for name in "$@"; do
            [ -z "${over[$name]:-}" ] || continue
            if "run_$name" "$work/$case-$name.time"; then
                times[$name]+="$seconds"$'\n'
                peaks[$name]+="$rss_kb"$'\n'
            else
                over[$name]=1
            fi
        done
    done
    for name in "$@"; do
        local t tmin tmax k kmin kmax
        if [ -n "${over[$name]:-}" ] || [ -z "${times[$name]:-}" ]; then
            printf -v "${name}_s" '%s' ""
            continue
        fi
        read -r t tmin tmax < <(printf '%s' "${times[$name]}" | median)
        read -r k kmin kmax < <(printf '%s' "${peaks[$name]}" | median)
        printf -v "${name}_s" '%s' "$t"
        printf -v "${name}_kb" '%s' "$k"
        printf -v "${name}_spread" '%.2f-%.2f s, %d-%d MB' "$tmin" "$tmax" \
            $((${kmin%.*} / 1024)) $((${kmax%.*} / 1024))
    done
}

# The commands of timed_runs, for the case in $kind (its files $input and $plain): each takes
# the log of timed.
run_loadsave() { timed "$1" "$tool" upgrade "$plain" -o "$work/$kind-loadsave.out.zorscene"; }
run_all() { timed "$1" "$tool" all "$input" -o "$work/$kind-all.out.zorscene" --report; }
run_outsave() {
    timed "$1" "$tool" upgrade "$work/$kind-all.out.zorscene" -o "$work/$kind-outsave.out.zorscene" -q
}

if [ "${SKIP_TOOL:-0}" != 1 ]; then
    echo
    echo "== The tool end to end at $n objects ($tool; medians of $tool_reps runs, spread in brackets)"
    # kind of the converted file, kind of the same scene that is only loaded and saved.
    for pair in "materials materials-base" "lights lights"; do
        set -- $pair
        input="$work/$1-$n.zorscene"
        plain="$work/$2-$n.zorscene"
        [ -s "$input" ] || "$generate" "$1" "$n" 1 "$input"
        [ -s "$plain" ] || "$generate" "$2" "$n" 1 "$plain"
        size=$(stat -c %s "$input")
        mb=$(awk -v s="$size" 'BEGIN { print s / 1e6 }')
        # Load and save: an upgrade that has nothing to do (no legacy library, or the base one).
        kind=$1
        timed_runs "$1" loadsave all
        if [ -z "$loadsave_s" ]; then
            echo "  $1: load + save did not finish within $tool_timeout s: every ratio MISSED"
            failures=$((failures + 4))
            continue
        fi
        base_s=$loadsave_s base_kb=$loadsave_kb
        printf '  %s: %.1f MB file\n' "$1" "$mb"
        printf '    load + save   %7.2f s, %5d MB peak  (%s)\n' "$base_s" $((${base_kb%.*} / 1024)) \
            "$loadsave_spread"
        if [ -z "$all_s" ]; then
            echo "    all --report did not finish within $tool_timeout s"
            failures=$((failures + 2))
            check "$1: load + save MB/s of scene file" \
                "$(awk -v m="$mb" -v t="$base_s" 'BEGIN { print m / t }')" ">=" 100
            check "$1: load + save peak memory / file size" \
                "$(awk -v k="$base_kb" -v s="$size" 'BEGIN { print k * 1024 / s }')" "<=" 4
            continue
        fi
        printf '    all --report  %7.2f s, %5d MB peak  (%s)\n' "$all_s" $((${all_kb%.*} / 1024)) \
            "$all_spread"
        check "$1: all --report time / load + save time" \
            "$(awk -v a="$all_s" -v b="$base_s" 'BEGIN { print a / b }')" "<=" 1.5
        check "$1: all --report peak memory / load + save peak" \
            "$(awk -v a="$all_kb" -v b="$base_kb" 'BEGIN { print a / b }')" "<=" 1.5
        check "$1: load + save MB/s of scene file" \
            "$(awk -v m="$mb" -v t="$base_s" 'BEGIN { print m / t }')" ">=" 100
        check "$1: load + save peak memory / file size" \
            "$(awk -v k="$base_kb" -v s="$size" 'BEGIN { print k * 1024 / s }')" "<=" 4
        # The conversion's output is larger than its input (every property of each definition),
        # so load + save of the output shows what reading and writing that much costs alone.
        out_size=$(stat -c %s "$work/$1-all.out.zorscene")
        timed_runs "$1" outsave
        if [ -n "$outsave_s" ]; then
            printf '    its output    %7.2f s, %5d MB peak  (%s) to load and save: %.1f MB, %.2f x the input\n' \
                "$outsave_s" $((${outsave_kb%.*} / 1024)) "$outsave_spread" \
                "$(awk -v s="$out_size" 'BEGIN { print s / 1e6 }')" \
                "$(awk -v a="$out_size" -v b="$size" 'BEGIN { print a / b }')"
            info "$1: all --report time / load + save of its output" \
                "$(awk -v a="$all_s" -v b="$outsave_s" 'BEGIN { print a / b }')"
            info "$1: all --report peak / load + save peak of its output" \
                "$(awk -v a="$all_kb" -v b="$outsave_kb" 'BEGIN { print a / b }')"
        fi
        rm -f "$work/$1-loadsave.out.zorscene" "$work/$1-all.out.zorscene" "$work/$1-outsave.out.zorscene"
    done
fi

echo
if [ "$failures" -eq 0 ]; then echo "Every goal met."; else echo "$failures goal(s) missed."; fi
