#!/usr/bin/env bash
# Runs bench_crypto next to `openssl speed` (16 KiB blocks, the same EVP ciphers) in interleaved
# rounds and prints the median of each figure and the ratio ours / OpenSSL's.
# Usage: bench/crypto_compare.sh [path to bench_crypto]   (ROUNDS=5 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/bench/bench_crypto}
rounds=${ROUNDS:-5}
[ -x "$bin" ] || { echo "build the release preset first ($bin is missing)"; exit 1; }
command -v jq >/dev/null || { echo "jq is needed to read the benchmark output"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

speed() {  # bytes per second of `openssl speed` for one EVP algorithm at 16 KiB
    openssl speed -evp "$@" -bytes 16384 -seconds 2 -mr 2>/dev/null | awk -F: '/^\+F:/ {print $4}'
}

for ((r = 1; r <= rounds; r++)); do
    "$bin" --benchmark_format=json --benchmark_min_time=1 >"$work/bench$r.json"
    for name in BM_GetMd5 BM_AESDecrypt BM_AESDecryptInPlace; do
        jq -r --arg n "$name" '.benchmarks[] | select((.name | sub("/manual_time$"; "")) == $n) | .bytes_per_second' "$work/bench$r.json" >>"$work/$name"
    done
    speed md5 >>"$work/openssl_md5"
    speed aes-128-cbc -decrypt >>"$work/openssl_aes"
done

median() { sort -g "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
mb() { awk -v b="$1" 'BEGIN {printf "%8.0f MB/s", b / 1e6}'; }
report() {  # label, our file, openssl file
    local ours theirs
    ours=$(median "$work/$2")
    theirs=$(median "$work/$3")
    printf '%-34s %s   openssl %s   ratio %s\n' "$1" "$(mb "$ours")" "$(mb "$theirs")" \
        "$(awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "%.2f", a / b}')"
}
echo "medians of $rounds interleaved rounds, 64 MiB per call"
report "GetMd5" BM_GetMd5 openssl_md5
report "AESDecrypt (span, new buffer)" BM_AESDecrypt openssl_aes
report "AESDecrypt (moved, in place)" BM_AESDecryptInPlace openssl_aes
