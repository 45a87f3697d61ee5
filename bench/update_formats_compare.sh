#!/usr/bin/env bash
# Side-by-side LZMA decompression: ZipUtinity.Decompress (through bench_update_formats) against
# `xz --format=lzma -d` on the same 50 MiB packed sample, alternating, several rounds in one run.
# Prints each round and the medians; the ratio is our throughput over xz's.
# Usage: bench/update_formats_compare.sh [build dir, default build/release] [rounds, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${2:-7}
bench="$build/bench/bench_update_formats"
[ -x "$bench" ] || { echo "build $bench first (cmake --build --preset release)"; exit 2; }
command -v xz >/dev/null || { echo "xz is not installed"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample="$work/sample.lzma"
echo "packing the 50 MiB sample..."
"$bench" --write-lzma-sample "$sample"
expected=$((50 * 1024 * 1024))
[ "$(xz --format=lzma -dc "$sample" | wc -c)" -eq "$expected" ] || { echo "xz does not read the sample back"; exit 1; }
echo "packed size: $(stat -c %s "$sample") bytes"

now() { date +%s%N; }
ours=() inproc=() theirs=()
for ((i = 1; i <= rounds; i++)); do
    t0=$(now); decode=$("$bench" --decompress-file "$sample"); t1=$(now)
    xz --format=lzma -dc "$sample" >/dev/null; t2=$(now)
    ours+=($(((t1 - t0) / 1000000))); inproc+=("$decode"); theirs+=($(((t2 - t1) / 1000000)))
    echo "round $i: ZipUtinity process ${ours[-1]} ms (Decompress call ${inproc[-1]} ms), xz process ${theirs[-1]} ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
m_ours=$(median "${ours[@]}"); m_in=$(median "${inproc[@]}"); m_xz=$(median "${theirs[@]}")
echo "median: ZipUtinity process $m_ours ms, Decompress call $m_in ms, xz process $m_xz ms"
# The process of ours holds the whole input and output in memory (as the code loader does),
# xz streams through small buffers; both ratios are given.
awk -v o="$m_ours" -v i="$m_in" -v x="$m_xz" 'BEGIN {
    printf "throughput ratio ZipUtinity/xz: %.2f (whole processes), %.2f (Decompress call against the xz process)\n", x / o, x / i }'
