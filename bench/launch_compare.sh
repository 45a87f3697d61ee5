#!/usr/bin/env bash
# The code-package road for a 20 MiB game-logic library (bench/launch_game), ours against the
# same steps done by the command-line tools, in interleaved rounds of one run; prints each round
# and the medians.
#
#   ours    bench_launch --road: the shell's own calls in one process, as LoadDll makes them:
#           BundleMgr.LoadTextAsset (file read, AES decrypt, bundle read), ZipUtinity.Decompress,
#           CodePackage::ReadContainer, CodeLoader::Load with GameEntry.StartGame found and called
#   tools   openssl enc -d (decrypt), tail/head (the text asset out of the bundle) and
#           xz --format=lzma -d (decompress), tail/head (the entry out of the container), and
#           dlopen of the resulting file (bench_launch --dlopen), each its own process
#
# The package is made by the project's tools (codepackage, bundletool) under a fresh session key,
# wrapped with updatetool as the update-info reply delivers it.
# Usage: bench/launch_compare.sh [build dir, default build/release] [rounds, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${2:-7}
bench="$build/bench/bench_launch"
library="$build/bench/launch_game/libBenchGame.so"
tools="$build/tools"
for f in "$bench" "$library" "$tools/codepackage/codepackage" "$tools/bundletool/bundletool" "$tools/updatetool/updatetool"; do
    [ -e "$f" ] || { echo "build $f first (cmake --build --preset release)"; exit 2; }
done
for t in openssl xz od; do command -v "$t" >/dev/null || { echo "$t is not installed"; exit 2; }; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Packaged" "$work/Writable/AssetBundle" "$work/cli"
deployment=demo/data/Packaged/deployment.json
cp "$deployment" "$work/Packaged/"
openssl rand -base64 16 > "$work/session.key"
sed -n 's/^ *"aes_iv": *"\([^"]*\)".*/\1/p' "$deployment" > "$work/iv.b64"
"$tools/codepackage/codepackage" pack "$work/hotfix.bytes" GameLogic.dll="$library"
cat > "$work/code.json" <<'JSON'
{"manifest": false, "bundles": [{"name": "generated/hotfix.ab", "encrypted": true,
  "assets": [{"type": "text", "name": "Assets/Generated/Dlls/hotfix.bytes", "file": "hotfix.bytes"}]}]}
JSON
"$tools/bundletool/bundletool" build "$work/code.json" "$work/Writable/AssetBundle" \
    --aes-key-file "$work/session.key" --aes-iv-file "$work/iv.b64" >/dev/null
tt_key=$("$tools/updatetool/updatetool" wrap-key --deployment "$deployment" --key-file "$work/session.key")
package="$work/Writable/AssetBundle/generated/hotfix.ab"
hex() { base64 -d < "$1" | od -An -tx1 | tr -d ' \n'; }
key=$(hex "$work/session.key")
iv=$(hex "$work/iv.b64")
read -r asset_at asset_len entry_at entry_len < <("$bench" --layout "$work" "$tt_key")
echo "library $(stat -c %s "$library") bytes; package $(stat -c %s "$package") bytes (LZMA payload $asset_len bytes)"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
declare -a o_dec o_unz o_split o_load o_sum o_proc t_dec t_unz t_split t_load t_sum
cli="$work/cli"
for ((i = 1; i <= rounds; i++)); do
    p0=$(now)
    read -r dec unz split load sum < <("$bench" --road "$work" "$tt_key")
    p1=$(now)
    o_dec+=("$dec"); o_unz+=("$unz"); o_split+=("$split"); o_load+=("$load"); o_sum+=("$sum"); o_proc+=("$(ms "$p0" "$p1")")

    c0=$(now)
    openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$package" -out "$cli/plain.ab"
    c1=$(now)
    tail -c +$((asset_at + 1)) "$cli/plain.ab" | head -c "$asset_len" | xz --format=lzma -dc > "$cli/container"
    c2=$(now)
    tail -c +$((entry_at + 1)) "$cli/container" | head -c "$entry_len" > "$cli/GameLogic.so"
    c3=$(now)
    "$bench" --dlopen "$cli/GameLogic.so" >/dev/null
    c4=$(now)
    if [ "$i" -eq 1 ]; then cmp -s "$cli/GameLogic.so" "$library" || { echo "the tools did not get the library back"; exit 1; }; fi
    t_dec+=("$(ms "$c0" "$c1")"); t_unz+=("$(ms "$c1" "$c2")"); t_split+=("$(ms "$c2" "$c3")")
    t_load+=("$(ms "$c3" "$c4")"); t_sum+=("$(ms "$c0" "$c4")")
    rm -f "$cli"/*
    echo "round $i: ours decrypt $dec, decompress $unz, split $split, load $load = $sum ms (process ${o_proc[-1]} ms);" \
         "tools ${t_dec[-1]}, ${t_unz[-1]}, ${t_split[-1]}, ${t_load[-1]} = ${t_sum[-1]} ms"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
row() {  # label, ours, tools
    awk -v l="$1" -v o="$2" -v t="$3" 'BEGIN { printf "%-12s ours %8.1f ms   tools %8.1f ms   tools/ours %5.2f\n", l, o, t, (o > 0 ? t / o : 0) }'
}
echo "medians of $rounds interleaved rounds:"
row decrypt "$(median "${o_dec[@]}")" "$(median "${t_dec[@]}")"
row decompress "$(median "${o_unz[@]}")" "$(median "${t_unz[@]}")"
row split "$(median "${o_split[@]}")" "$(median "${t_split[@]}")"
row load "$(median "${o_load[@]}")" "$(median "${t_load[@]}")"
row road "$(median "${o_sum[@]}")" "$(median "${t_sum[@]}")"
echo "our whole process (start, engine, road, shutdown): $(median "${o_proc[@]}") ms;" \
     "the tools' times include one process start per step, ours only in the process figure"
