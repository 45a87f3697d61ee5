#!/usr/bin/env bash
# The start-up update of 500 bundle files (50 MiB in all) from nginx on loopback, through the
# real step machine in the engine's real-time loop at 60 frames per second (bench_hot_update),
# beside the same files fetched one by one by the curl command line, in interleaved rounds of
# the same run. Prints the medians: wall time of each, the frames each file costs beyond the
# transfer itself (goal <= 2), and the peak memory above idle against the largest file (goal
# <= 1.5).
#
#   bench/hot_update_compare.sh [build-folder]   (default build/release; RUNS=5 FILES=500 TOTAL_MIB=50)
#
# The set is made with the build's tools (bundletool, updatetool) from random contents whose
# sizes are spread log-uniformly, scaled to the total; the update-info reply comes from
# tools/localcdn, the files from nginx.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-5}
files=${FILES:-500}
total_mib=${TOTAL_MIB:-50}
bench="$build/bench/bench_hot_update"
tools="$build/tools"
for program in "$bench" "$tools/bundletool/bundletool" "$tools/updatetool/updatetool" "$tools/localcdn/localcdn"; do
    [ -x "$program" ] || { echo "build $program first (cmake --build --preset release)" >&2; exit 1; }
done
command -v nginx >/dev/null || { echo "nginx is needed" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

work="$(cd "$build" && pwd)/bench-hot-update"
rm -rf "$work"
mkdir -p "$work/src" "$work/www/cdn" "$work/data/Packaged/AssetBundle" "$work/logs" "$work/tmp"
deployment=demo/data/Packaged/deployment.json
cp "$deployment" "$work/data/Packaged/deployment.json"
iv=$(sed -n 's/^ *"aes_iv": *"\([^"]*\)".*/\1/p' "$deployment")
printf '%s' "$iv" >"$work/iv.b64"
openssl rand -base64 16 >"$work/session.key"

# The published set: the files, a description for bundletool, and a stage table with one small
# file at stage 1 (the staged list must name a file).
python3 - "$work" "$files" "$total_mib" <<'PY'
import json, math, os, random, sys
work, count, total = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) * 1024 * 1024
rng = random.Random(20261230)
raw = [math.exp(rng.uniform(math.log(16 * 1024), math.log(1024 * 1024))) for _ in range(count)]
scale = total / sum(raw)
bundles, stages = [], []
for i, r in enumerate(raw):
    name = "pack%02d/bundle%03d.ab" % (i % 20, i)
    path = os.path.join(work, "src", "f%03d.bytes" % i)
    with open(path, "wb") as f:
        f.write(rng.randbytes(max(1, int(r * scale))))
    bundles.append({"name": name, "assets": [{"type": "text", "name": "Assets/Data/%d.bytes" % i, "file": "f%03d.bytes" % i}]})
with open(os.path.join(work, "src", "staged.bytes"), "wb") as f:
    f.write(rng.randbytes(1024))
bundles.append({"name": "cdnextra/placeholder.ab", "assets": [{"type": "text", "name": "Assets/Data/staged.bytes", "file": "staged.bytes"}]})
with open(os.path.join(work, "src", "bundles.json"), "w") as f:
    json.dump({"manifest": False, "bundles": bundles}, f)
with open(os.path.join(work, "src", "stages.txt"), "w") as f:
    f.write("cdnextra/ 1\n")
with open(os.path.join(work, "src", "packaged.json"), "w") as f:
    json.dump({"manifest": False, "bundles": [{"name": "ui/boot.ab", "assets": [{"type": "text", "name": "Assets/Data/boot.bytes", "file": "staged.bytes"}]}]}, f)
PY
keys=(--aes-key-file "$work/session.key" --aes-iv-file "$work/iv.b64")
"$tools/bundletool/bundletool" build "$work/src/bundles.json" "$work/www/cdn" "${keys[@]}" >/dev/null
"$tools/bundletool/bundletool" build "$work/src/packaged.json" "$work/data/Packaged/AssetBundle" "${keys[@]}" >/dev/null

# The update-info reply from localcdn (its own port, known once it listens).
printf '{}' >"$work/update_info.json"
"$tools/localcdn/localcdn" --root "$work/tmp" --update-info "$work/update_info.json" --port 0 >"$work/logs/localcdn.log" 2>&1 &
localcdn_pid=$!
. bench/support/nginx.sh
port=$(free_port)
chmod -R a+rX "$work/www"
nginx_start "$work" 1 "    keepalive_requests 100000;
    types { }
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$port;
        root $work/www;
    }"
trap 'kill "$nginx_pid" "$localcdn_pid" 2>/dev/null; wait "$nginx_pid" "$localcdn_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$work/logs/localcdn.log" && curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.05
done
info_port=$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$work/logs/localcdn.log")
[ -n "$info_port" ] || { echo "localcdn did not start" >&2; exit 1; }

header_args=(--deployment "$deployment" --app-version 1.0.0 --client-version 100 --res-url
             "http://127.0.0.1:$info_port/update_info" --server-list-url "http://127.0.0.1:$info_port/server_v2"
             --channel common --app-url https://store.example.test/app)
"$tools/updatetool/updatetool" --bundles "$work/www/cdn" --out "$work/www/cdn" --stages "$work/src/stages.txt" \
    --res-version 101 "${header_args[@]}" >/dev/null
"$tools/updatetool/updatetool" --bundles "$work/data/Packaged/AssetBundle" --out "$work/data/Packaged/AssetBundle" \
    --res-version 100 "${header_args[@]}" >/dev/null
tt_key=$("$tools/updatetool/updatetool" wrap-key --deployment "$deployment" --key-file "$work/session.key")
cat >"$work/update_info.json" <<JSON
{"cdn": "http://127.0.0.1:$port/cdn", "app_ver": "1.0.0", "hotUpdate": 1, "serverState": 1, "tt_key": "$tt_key"}
JSON
chmod -R a+rX "$work/www"

# The same files for curl, one by one on one connection, in the published list's order.
python3 - "$work" "$port" <<'PY'
import sys
work, port = sys.argv[1], sys.argv[2]
with open(work + "/curl.cfg", "w") as out:
    for line in open(work + "/www/cdn/Md5Config.txt", encoding="utf-8-sig"):
        name = line.split("\t\t")[0].strip()
        if name:
            out.write('url = "http://127.0.0.1:%s/cdn/%s"\noutput = "/dev/null"\n' % (port, name))
PY

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
field() { sed -E "s/.*[ ^]$1=([0-9.]+).*/\1/" <<<" $2"; }

ours_wall=() ours_dl=() ours_frames=() overhead=() peaks=() peaks_idle=() curls=()
run_ours() {
    rm -rf "$work/writable"
    line=$("$bench" --data "$work/data" --packaged "$work/data/Packaged" --writable "$work/writable")
}
run_curl() {
    local t0 t1
    t0=$(date +%s.%N)
    curl -s -K "$work/curl.cfg"
    t1=$(date +%s.%N)
    curl_ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) * 1000}')
}
for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then run_ours; run_curl; else run_curl; run_ours; fi
    count=$(field files "$line")
    ours_wall+=("$(field wall_ms "$line")")
    ours_dl+=("$(field download_ms "$line")")
    ours_frames+=("$(field download_frames "$line")")
    peaks+=("$(awk -v p="$(field peak_rss_kib "$line")" -v i="$(field download_rss_kib "$line")" 'BEGIN {print p - i}')")
    peaks_idle+=("$(awk -v p="$(field peak_rss_kib "$line")" -v i="$(field idle_rss_kib "$line")" 'BEGIN {print p - i}')")
    curls+=("$curl_ms")
    # Frames per file beyond the transfer: the download phase's frames less the frames that the
    # same transfers take back to back (curl's time at 60 frames per second), per file.
    overhead+=("$(awk -v f="$(field download_frames "$line")" -v c="$curl_ms" -v n="$count" \
        'BEGIN {printf "%.2f", (f - c / 1000 * 60) / n}')")
    echo "round $i: update ${ours_wall[-1]} ms (downloads ${ours_dl[-1]} ms, ${ours_frames[-1]} frames," \
         "${overhead[-1]} frames/file beyond the transfer), peak ${peaks[-1]} KiB above the download start" \
         "(${peaks_idle[-1]} KiB above the process before the update); curl ${curls[-1]} ms"
done
largest=$(field largest "$line")
bytes=$(field bytes "$line")
m_wall=$(printf '%s\n' "${ours_wall[@]}" | median)
m_dl=$(printf '%s\n' "${ours_dl[@]}" | median)
m_frames=$(printf '%s\n' "${ours_frames[@]}" | median)
m_over=$(printf '%s\n' "${overhead[@]}" | median)
m_peak=$(printf '%s\n' "${peaks[@]}" | median)
m_peak_idle=$(printf '%s\n' "${peaks_idle[@]}" | median)
m_curl=$(printf '%s\n' "${curls[@]}" | median)
awk -v w="$m_wall" -v d="$m_dl" -v f="$m_frames" -v o="$m_over" -v p="$m_peak" -v q="$m_peak_idle" -v c="$m_curl" \
    -v l="$largest" -v b="$bytes" -v n="$count" -v r="$runs" 'BEGIN {
    printf "set: %d files, %.1f MiB, largest %.0f KiB; %d rounds, medians:\n", n, b / 1048576, l / 1024, r
    printf "update (start to HotUpdateOver): %.0f ms; its downloads: %.0f ms in %d frames\n", w, d, f
    printf "curl command line, the same files one by one: %.0f ms (update downloads / curl: %.2f)\n", c, d / c
    printf "frames per file beyond the transfer: %.2f (goal <= 2)\n", o
    printf "peak memory above the download start: %.0f KiB, %.2f times the largest file (goal <= 1.5)\n", p, p * 1024 / l
    printf "peak memory above the process before the update (HTTP and TLS libraries paged in, lists): %.0f KiB\n", q
}'
