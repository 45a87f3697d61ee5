#!/usr/bin/env bash
# Runs the MD5-list benchmarks of two builds of bench_update_formats side by side in interleaved
# rounds (the order of the two alternating) and prints, per benchmark and list size, the medians
# of the time per iteration and per line, the ratio old/new, the scaling per line (1,000,000
# lines against 10,000; goal at most 1.5) and the 100,000-line update plan against its goal
# (under 40 ms).
#
# Usage: bench/update_formats_md5_compare.sh OLD NEW [rounds, default 5]
#   OLD, NEW: a bench_update_formats binary, or a commit whose tree is built (in a temporary
#   folder, with this checkout's bench/update_formats.cpp so that both run the same benchmarks).
# Environment: JOBS (build jobs, default 3), MIN_TIME (seconds per benchmark, default 0.5),
# FILTER (benchmark regex, default the MD5-list ones). Whatever else is in the environment goes
# to both runs alike, e.g. GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=
# 68719476736 keeps freed memory in the process, which takes the first-touch page faults of
# large lists out of the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,16p' "$0"; exit 2; }
rounds=${3:-5}
filter=${FILTER:-'Md5'}
command -v jq >/dev/null || { echo "jq is needed to read the benchmark output"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

binary_for() {  # argument, name of the build folder
    if [ -x "$1" ] && [ -f "$1" ]; then
        echo "$1"
        return
    fi
    local src="$work/$2-src" build="$work/$2-build"
    mkdir -p "$src"
    git archive "$1" | tar -x -C "$src"
    cp bench/update_formats.cpp "$src/bench/"
    echo "building bench_update_formats of $1..." >&2
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-}" >/dev/null
    cmake --build "$build" --target bench_update_formats -j "${JOBS:-3}" >/dev/null
    echo "$build/bench/bench_update_formats"
}
old=$(binary_for "$1" old)
new=$(binary_for "$2" new)

run() {  # binary, label, round
    "$1" --benchmark_filter="$filter" --benchmark_min_time="${MIN_TIME:-0.5}" --benchmark_format=json 2>/dev/null |
        jq -r --arg who "$2" '.benchmarks[] | select(.run_type == "iteration") |
            [$who, .name, .real_time, (.per_line // 0) * 1e9] | @tsv' >>"$work/results"
}
for ((r = 1; r <= rounds; r++)); do
    if ((r % 2)); then run "$old" old; run "$new" new; else run "$new" new; run "$old" old; fi
    echo "round $r of $rounds done" >&2
done

# Medians per (build, benchmark): time per iteration (ms) and per line (ns).
awk -F'\t' '
    { t[$1 FS $2] = t[$1 FS $2] " " $3; l[$1 FS $2] = l[$1 FS $2] " " $4; seen[$2] = 1 }
    function median(list,   v, n, i, j, x) {
        n = split(list, v, " ")
        for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
        return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END { for (k in t) { split(k, p, FS); print p[1], p[2], median(t[k]), median(l[k]) } }
' "$work/results" | sort -k2,2 -k1,1 >"$work/medians"

# One row per benchmark: name, old ms, new ms, old ns/line, new ns/line; by name, then size.
awk '{ ms[$1, $2] = $3; ns[$1, $2] = $4; names[$2] = 1 }
     END { for (b in names) print b, ms["old", b], ms["new", b], ns["old", b], ns["new", b] }' "$work/medians" |
    sort -t/ -k1,1 -k2,2n >"$work/table"

echo
echo "medians of $rounds interleaved rounds (old: $1, new: $2)"
printf '%-34s %10s %10s %12s %12s %8s\n' benchmark "old ms" "new ms" "old ns/line" "new ns/line" old/new
awk '{ printf "%-34s %10.3f %10.3f %12.1f %12.1f %8.2f\n", $1, $2, $3, $4, $5, $2 / $3 }' "$work/table"
echo
echo "scaling: ns per line at 1,000,000 lines over that at 10,000 (goal: at most 1.5)"
awk '{ split($1, p, "/"); old[p[1], p[2]] = $4; new[p[1], p[2]] = $5; if (p[2] == 1000000) big[p[1]] = 1 }
     END { for (b in big) if ((b, 10000) in new)
               printf "  %-32s old %5.2f   new %5.2f\n", b, old[b, 1000000] / old[b, 10000], new[b, 1000000] / new[b, 10000] }' \
    "$work/table" | sort
awk '$1 == "BM_PlanMd5Update/100000" {
         printf "\nplan of two 100,000-line lists (goal: under 40 ms): old %.1f ms, new %.1f ms\n", $2, $3 }' "$work/table"
