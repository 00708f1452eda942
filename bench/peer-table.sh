#!/usr/bin/env bash
# peer-table.sh CPU [OUT] - the rows of our benchmarks that the comparison
# table needs, and the peers they are compared with, all pinned to one CPU in
# one run, their outputs gathered in one folder (OUT, default
# /tmp/lvperf/lv-table-<time>). Making the table from them is left to the
# reader: run it on a quiet machine.
#
#   LV_BENCH_BUILD  the Release build with the benchmarks (default build-bench
#                   in the repository; configured and built when missing)
#   LV_PERF_PEERS   the peers' script (default ../shared/perf/peers.sh beside
#                   the repository)
#   LV_PERF_DATA    the inputs (default /tmp/lvperf/data), read by the benchmarks
set -uo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 CPU [OUT]" >&2
  exit 2
fi
cpu="$1"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${2:-/tmp/lvperf/lv-table-$(date +%Y%m%d-%H%M%S)}"
build="${LV_BENCH_BUILD:-$repo/build-bench}"
peers="${LV_PERF_PEERS:-$repo/../shared/perf/peers.sh}"
mkdir -p "$out"

targets=(lv_bench_polyboolean lv_bench_triangulation lv_bench_heightengine lv_bench_dxf
         lv_bench_shapefile)
missing=0
for t in "${targets[@]}"; do [ -x "$build/bench/$t" ] || missing=1; done
if [ "$missing" = 1 ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON ||
    exit 1
  cmake --build "$build" --target "${targets[@]}" || exit 1
fi

{
  echo "cpu	$cpu"
  echo "date	$(date -Is)"
  echo "commit	$(git -C "$repo" rev-parse HEAD 2>/dev/null)"
  echo "build	$build"
  echo "peers	$peers"
  echo "load	$(cut -d' ' -f1-3 /proc/loadavg)"
} >"$out/run.tsv"

failed=0
# One benchmark program, pinned, its console output and its JSON kept.
bench() {
  local name="$1" program="$2" filter="$3"
  echo "== $name" >&2
  if ! taskset -c "$cpu" "$build/bench/$program" --benchmark_filter="$filter" \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json >"$out/$name.txt" 2>&1; then
    echo "$name failed (see $out/$name.txt)" >&2
    failed=1
  fi
}

# Booleans: every operation on the 1k, 10k and 100k star and rectangle pairs,
# ours and the in-process Clipper peer.
bench booleans lv_bench_polyboolean '.'
bench triangulation lv_bench_triangulation '^BM_Triangulate/1000000'
# The whole call (faces kept, sorted and in file order), the first call
# (faces read from the model) and the probe, on the 1M-point mesh.
bench heightengine lv_bench_heightengine \
  '^BM_(CalcZOnTriangles|CalcZOnTrianglesSorted|CalcZOnTrianglesFirstCall|CalcZOnTrianglesSortedFirstCall|Probe)/1000000$'

# The readers, plain programs printing the peers' RESULT lines.
data="${LV_PERF_DATA:-/tmp/lvperf/data}"
plain() {
  local name="$1"
  shift
  echo "== $name" >&2
  if ! taskset -c "$cpu" "$@" >"$out/$name.txt" 2>&1; then
    echo "$name failed (see $out/$name.txt)" >&2
    failed=1
  fi
}
plain dxf "$build/bench/lv_bench_dxf" read "$data/contours.dxf" 5
plain shapefile "$build/bench/lv_bench_shapefile" "$data/contours" 20

echo "== peers" >&2
if [ -f "$peers" ]; then
  if bash "$peers" --only cgal,dxf,shp --cpu "$cpu" >"$out/peers.txt" 2>&1; then
    cp -r /tmp/lvperf/results "$out/peers-results"
  else
    echo "peers failed (see $out/peers.txt)" >&2
    failed=1
  fi
else
  echo "no peers script at $peers (set LV_PERF_PEERS)" >&2
  failed=1
fi

echo "outputs in $out" >&2
exit "$failed"
