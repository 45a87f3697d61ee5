#!/usr/bin/env bash
# Many small files from nginx on loopback, over HTTPS with the certificate handler and over plain
# HTTP, one at a time and 8 at once: the engine's web request (bench_http_small_files) beside the
# curl command line with keep-alive (one invocation for all files; --parallel --parallel-max 8),
# in interleaved rounds. Each run is timed from outside, process start included, for both.
# Prints the median time of each and the throughput ratio (curl's time over ours).
# Goal: at least 0.90 in every configuration.
#
#   bench/http_small_files.sh [build-folder]    (default build/release; ROUNDS=15 FILES=500 SIZE_KB=100)
# CLIENTS="web http" also times the class library's client (completion on the network thread).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${ROUNDS:-15}
files=${FILES:-500}
size=$(( ${SIZE_KB:-100} * 1024 ))
clients=${CLIENTS:-web}
bench="$build/bench/bench_http_small_files"
[ -x "$bench" ] || { echo "build $bench first (cmake --build --preset release)" >&2; exit 1; }
for tool in nginx curl openssl python3; do command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }; done

work="$(cd "$build" && pwd)/bench-small-files"
mkdir -p "$work/www"
if [ "$(find "$work/www" -name 'f*' -size "${size}c" | wc -l)" -ne "$files" ]; then
    rm -f "$work"/www/f*
    for i in $(seq 0 $((files - 1))); do head -c "$size" /dev/urandom >"$work/www/$(printf 'f%03d' "$i")"; done
fi
# A test CA and a server certificate for 127.0.0.1 (P-256, as the tests make them).
if [ ! -f "$work/server.pem" ]; then
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 -subj "/CN=Bench CA" \
        -keyout "$work/ca.key" -out "$work/ca.pem" -addext basicConstraints=critical,CA:TRUE 2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' >"$work/ext.cnf"
    openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 30 \
        -extfile "$work/ext.cnf" -out "$work/server.pem" 2>/dev/null
fi
# nginx's workers run as another user: everything they serve must be readable by all.
chmod a+rx "$work" "$work/www"
chmod a+r "$work"/www/f* "$work/server.pem" "$work/server.key"

. bench/support/nginx.sh
http_port=$(free_port)
https_port=$(free_port)
nginx_start "$work" 2 "    default_type application/octet-stream;
    keepalive_requests 10000;
    ssl_session_cache shared:bench:1m;
    server {
        listen 127.0.0.1:$http_port;
        listen 127.0.0.1:$https_port ssl;
        ssl_certificate $work/server.pem;
        ssl_certificate_key $work/server.key;
        root $work/www;
    }"
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$http_port/f000" && break
    sleep 0.05
done

# One curl configuration file per scheme: every URL to /dev/null.
for scheme in http https; do
    port=$http_port
    [ "$scheme" = https ] && port=$https_port
    : >"$work/$scheme.curl"
    for i in $(seq 0 $((files - 1))); do
        printf 'url = "%s://127.0.0.1:%s/%s"\noutput = "/dev/null"\n' "$scheme" "$port" "$(printf 'f%03d' "$i")" >>"$work/$scheme.curl"
    done
done

seconds() { date +%s.%N; }
timed() {  # runs the command, prints its wall time in seconds
    local t0 t1
    t0=$(seconds)
    "$@" >/dev/null
    t1=$(seconds)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

configs=("https 1" "https 8" "http 1" "http 8")
declare -A times
for round in $(seq "$rounds"); do
    for config in "${configs[@]}"; do
        read -r scheme parallel <<<"$config"
        port=$http_port
        [ "$scheme" = https ] && port=$https_port
        prefix="$scheme://127.0.0.1:$port/f"
        curl_args=(-s --no-progress-meter -K "$work/$scheme.curl")
        [ "$scheme" = https ] && curl_args+=(--cacert "$work/ca.pem")
        [ "$parallel" -gt 1 ] && curl_args+=(--parallel --parallel-max "$parallel")
        for client in $clients; do
            ours=$(timed "$bench" --client "$client" --parallel "$parallel" --ca "$work/ca.pem" "$prefix" "$files" "$size")
            times["$config $client"]+="$ours "
        done
        theirs=$(timed curl "${curl_args[@]}")
        times["$config curl"]+="$theirs "
    done
    echo "round $round done"
done

status=0
for config in "${configs[@]}"; do
    read -r scheme parallel <<<"$config"
    c=$(tr ' ' '\n' <<<"${times["$config curl"]}" | grep . | median)
    for client in $clients; do
        o=$(tr ' ' '\n' <<<"${times["$config $client"]}" | grep . | median)
        awk -v s="$scheme" -v p="$parallel" -v cl="$client" -v o="$o" -v c="$c" -v n="$files" -v r="$rounds" 'BEGIN {
            printf "%-5s %d at once, %d files, %d rounds: %-4s %.3f s, curl %.3f s, throughput ratio %.2f (goal >= 0.90)\n",
                   s, p, n, r, cl, o, c, c / o
            exit !(c / o >= 0.90)
        }' || status=1
    done
done
exit $status
