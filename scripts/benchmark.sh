#!/usr/bin/env bash
# Times the audio path, in ns per frame of 10 s of stereo noise at 44100 Hz in
# 512-frame blocks, at steady parameters, under continuous automation (Centre
# changed before every block, in 512- and in 64-frame blocks) and over a
# silence tail after loud noise:
# - natively with Google Benchmark: the literal per-sample reference voice,
#   the shipped plug-in (and its SSE2 path alone), and the peer, the
#   AutoFilter of Debian's caps package loaded through its LADSPA descriptor;
# - under Wine: the DLL through VSTPluginMain, its SSE2 path, the reference;
# - natively: the Linux plug-in, Tamarok84.so, through VSTPluginMain;
# then the ratios to the peer, and the validator's subnormal-tail measurement;
# last, the editor's panel, under Wine (GDI+) and natively (Cairo): full
# paints and texture builds in ms.
# Each figure counts, for every 93 ms window of the signal, the least time of
# seven passes (bench/BenchScenarios.h), which keeps it steady on a machine
# shared with other work. Not a test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Besides the usual, what only the benchmarks need: the peer and its header.
bash "$ROOT/scripts/install-dependencies.sh" caps ladspa-sdk

cmake -S "$ROOT" -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$NATIVE_BUILD" -j "$JOBS" --target voice_benchmark voice_benchmark_sse2 subnormal_tail so_timing \
    panel_benchmark format_timing
cmake -S "$ROOT" -B "$WINDOWS_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$WINDOWS_BUILD" -j "$JOBS" --target dll_timing subnormal_tail panel_benchmark

RESULTS="$NATIVE_BUILD/benchmark-results"
mkdir -p "$RESULTS"

echo "== Native (Google Benchmark)"
"$NATIVE_BUILD/bin/voice_benchmark" --benchmark_out="$RESULTS/native.csv" --benchmark_out_format=csv
"$NATIVE_BUILD/bin/voice_benchmark_sse2" --benchmark_filter=shippedPlugin \
    --benchmark_out="$RESULTS/native-sse2.csv" --benchmark_out_format=csv

# The DLL under Wine and the Linux plug-in natively take turns, three rounds,
# and each figure is the least of its rounds: a shared machine's speed drifts
# over minutes, and the two are compared with each other.
echo "== Under Wine, and the Linux plug-in natively, in turns"
start_wine_session
rm -f "$RESULTS/wine-rounds.txt" "$RESULTS/so-rounds.txt"
for round in 1 2 3; do
    (cd "$WINDOWS_BUILD/bin" && wine ./dll_timing.exe) | tr -d '\r' >>"$RESULTS/wine-rounds.txt"
    "$NATIVE_BUILD/bin/so_timing" >>"$RESULTS/so-rounds.txt"
done
least() {
    awk '{ key = $1 " " $2; if (!(key in best) || $3 < best[key]) best[key] = $3 }
         END { for (key in best) print key, best[key] }' "$1" | sort >"$2"
}
least "$RESULTS/wine-rounds.txt" "$RESULTS/wine.txt"
least "$RESULTS/so-rounds.txt" "$RESULTS/so.txt"
sed 's/^/dll: /' "$RESULTS/wine.txt"
sed 's/^/so: /' "$RESULTS/so.txt"

# The ns_per_frame column (the last) of a benchmark's row.
native() {
    awk -F, -v key="$2/$3/" 'index($1, key) { print $NF }' "$RESULTS/$1"
}
# A figure of a timing program's table: its file, subject and scenario.
timing_figure() {
    awk -v subject="$2" -v scenario="$3" '$1 == subject && $2 == scenario { print $3 }' "$RESULTS/$1"
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'
}

echo
echo "== ns per frame, and the ratio to the peer"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores; $(wine --version)"
printf '%-12s %10s %10s %10s %10s | %10s %10s %10s | %10s | %8s %8s %8s %8s\n' scenario \
    reference shipped sse2 peer "dll(wine)" "sse2(wine)" "ref(wine)" "so" dll/peer sse2/peer ship/peer so/dll
for scenario in steady automation automation64 silence; do
    reference=$(native native.csv referenceVoice "$scenario")
    shipped=$(native native.csv shippedPlugin "$scenario")
    sse2=$(native native-sse2.csv shippedPlugin "$scenario")
    peer=$(native native.csv peerAutoFilter "$scenario")
    dll=$(timing_figure wine.txt plugin "$scenario")
    wineSse2=$(timing_figure wine.txt sse2 "$scenario")
    wineReference=$(timing_figure wine.txt reference "$scenario")
    so=$(timing_figure so.txt plugin "$scenario")
    printf '%-12s %10.2f %10.2f %10.2f %10.2f | %10.2f %10.2f %10.2f | %10.2f | %8s %8s %8s %8s\n' "$scenario" \
        "$reference" "$shipped" "$sse2" "$peer" "$dll" "$wineSse2" "$wineReference" "$so" \
        "$(ratio "$dll" "$peer")" "$(ratio "$wineSse2" "$peer")" "$(ratio "$shipped" "$peer")" "$(ratio "$so" "$dll")"
done

echo
echo "== Subnormal tail (validator's measurement), native then under Wine"
"$NATIVE_BUILD/bin/subnormal_tail"
(cd "$WINDOWS_BUILD/bin" && wine ./subnormal_tail.exe) | tr -d '\r'

echo
echo "== Panel: full paints and texture builds under Wine (target: paint <= 10 ms, texture <= 50 ms)"
(cd "$WINDOWS_BUILD/bin" && wine ./panel_benchmark.exe) | tr -d '\r'
echo "== Panel: the same with Cairo, natively (target: paint <= 10 ms)"
"$NATIVE_BUILD/bin/panel_benchmark"

echo
echo "== VST3 and CLAP: their process calls against the .so's (target: at most 1.03 steady, 1.10 with a change every 64 frames)"
"$NATIVE_BUILD/bin/format_timing"
