#!/usr/bin/env bash
# Downloads one large file from nginx on loopback (a real CDN) through the engine's web request
# (bench_http) and through the curl command line, alternating, in the same run, and prints the
# median throughput of each, their ratio, and the peak memory of bench_http against the body.
# Goal: at least 90% of curl's throughput; peak memory at most 1.3 times the body.
#
#   bench/http_compare.sh [build-folder]      (default build/release; RUNS=15 SIZE_MIB=200)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-15}
size_mib=${SIZE_MIB:-200}
bench="$build/bench/bench_http"
[ -x "$bench" ] || { echo "build $bench first (cmake --build --preset release)" >&2; exit 1; }
command -v nginx >/dev/null || { echo "nginx is needed" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 1; }

work="$(cd "$build" && pwd)/bench-http"
mkdir -p "$work/www"
body="$work/www/body.bin"
bytes=$((size_mib * 1024 * 1024))
if [ ! -f "$body" ] || [ "$(stat -c %s "$body")" -ne "$bytes" ]; then
    head -c "$bytes" /dev/urandom >"$body"
fi
# nginx's workers run as another user: everything they serve must be readable by all.
chmod a+rx "$work" "$work/www"
chmod a+r "$body"

. bench/support/nginx.sh
port=$(free_port)
nginx_start "$work" 1 "    types { application/octet-stream bin; }
    server {
        listen 127.0.0.1:$port;
        root $work/www;
    }"
url="http://127.0.0.1:$port/body.bin"
for _ in $(seq 100); do
    curl -s -o /dev/null -r 0-0 "$url" && break
    sleep 0.05
done

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

ours=() theirs=() peaks=()
for i in $(seq "$runs"); do
    line=$("$bench" "$url" "$bytes")
    ours+=("$(sed -E 's/.*bytes_per_s=([0-9.]+).*/\1/' <<<"$line")")
    peaks+=("$(sed -E 's/.*peak_rss_kib=([0-9]+).*/\1/' <<<"$line")")
    theirs+=("$(curl -s -o /dev/null -w '%{speed_download}' "$url")")
    echo "run $i: engine ${ours[-1]} B/s (peak ${peaks[-1]} KiB), curl ${theirs[-1]} B/s"
done

m_ours=$(printf '%s\n' "${ours[@]}" | median)
m_theirs=$(printf '%s\n' "${theirs[@]}" | median)
m_peak=$(printf '%s\n' "${peaks[@]}" | median)
awk -v o="$m_ours" -v t="$m_theirs" -v p="$m_peak" -v b="$bytes" 'BEGIN {
    printf "median engine web request: %.0f MiB/s\n", o / 1048576
    printf "median curl command line:  %.0f MiB/s\n", t / 1048576
    printf "throughput ratio: %.2f (goal >= 0.90)\n", o / t
    printf "peak memory: %.0f MiB for a %.0f MiB body, ratio %.2f (goal <= 1.30)\n", p / 1024, b / 1048576, p * 1024 / b
}'
