#!/usr/bin/env bash
# Start-up time of the launch road on an up-to-date install: from the moment the launcher's
# process starts to the sample game's entry point (GameEntry.StartGame), and the frames it took,
# against the demo's loopback servers over HTTPS (demo/servers.sh: localcdn for the update-info
# reply, nginx as the CDN) at 60 frames per second, headless. The demo's data is written with
# demo/make-cdn into a temporary folder; one launcher run installs resources 101 (the first
# start), then each round starts the launcher on that installed folder, as a player starts the
# app again: the local header check, the update-info request, the published header and staged
# list from the CDN, HotUpdateOver, the two code packages, the entry point. Goal: under 1 s.
#
#   bench/launch_startup.sh [build dir, default build/release] [rounds, default 7]
#
# Prints each round (ms from process start to HotUpdateOver and to the entry point, the frame
# the entry point ran in, ms to the process's exit) and the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${2:-7}
bench="$build/bench/bench_launch"
launcher="$build/demo/launcher"
tools="$build/tools"
for f in "$bench" "$launcher" "$tools/localcdn/localcdn"; do
    [ -x "$f" ] || { echo "build $f first (cmake --build --preset release)"; exit 2; }
done

work=$(mktemp -d)
# shellcheck source=demo/servers.sh
source demo/servers.sh
trap 'demo_servers_stop; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
demo/make-cdn tls "$work" >/dev/null
demo_servers_start "$tools" "$work" >/dev/null
demo/make-cdn data "$tools" "$work" "$DEMO_INFO_ORIGIN" "$DEMO_CDN_ORIGIN" >/dev/null
data="$work/data"
args=(--headless --data "$data" --packaged "$data/Packaged" --writable "$work/writable" --seconds 60)
"$bench" --startup "$launcher" "${args[@]}" >/dev/null  # installs resources 101 and the stages

declare -a overs entries frames exits
for ((i = 1; i <= rounds; i++)); do
    read -r over entry exited frame status < <("$bench" --startup "$launcher" "${args[@]}")
    overs+=("$over"); entries+=("$entry"); frames+=("$frame"); exits+=("$exited")
    echo "round $i: HotUpdateOver at $over ms, entry point at $entry ms in frame $frame, exit at $exited ms (status $status)"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
echo "medians of $rounds rounds: HotUpdateOver $(median "${overs[@]}") ms, entry point $(median "${entries[@]}") ms" \
     "(frame $(median "${frames[@]}") at 60 frames per second), process exit $(median "${exits[@]}") ms; goal: entry under 1000 ms"
