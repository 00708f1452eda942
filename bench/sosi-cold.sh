#!/usr/bin/env bash
# sosi-cold.sh CPU FILE.sos PEER [ROUNDS] - one SOSI read per fresh process,
# ours (lv_bench_sosi FILE 1: read and interpret) and a peer reader's (PEER
# FILE, a program of the peers in ../shared/perf), taken in turns on one
# pinned CPU so that both meet the same load. Prints the wall time of each
# process and its time on the CPU (median and fastest of the rounds, in ms),
# their ratios and the load. Both get the caller's environment: ours puts
# its heap on huge pages unless GLIBC_TUNABLES names glibc.malloc.hugetlb, so
# GLIBC_TUNABLES=glibc.malloc.hugetlb=1 puts the peer on the same pages.
#
#   LV_BENCH_BUILD  the Release build with the benchmarks (default build-bench
#                   in the repository)
set -uo pipefail

if [ $# -lt 3 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 CPU FILE.sos PEER [ROUNDS]" >&2
  exit 2
fi
cpu="$1"
file="$(realpath "$2")"
peer="$3"
rounds="${4:-21}"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ours="${LV_BENCH_BUILD:-$repo/build-bench}/bench/lv_bench_sosi"
# A peer may keep an index folder beside the file, named after it; it is
# removed before each run, so that every run parses the whole file.
case "$file" in
  *.sos | *.SOS) index="${file%.*}" ;;
  *)
    echo "$file: not a .sos file" >&2
    exit 2
    ;;
esac
dropIndex() { if [ -d "$index" ]; then rm -rf "$index"; fi; }

stat="$(mktemp)"
trap 'rm -f "$stat"' EXIT
for program in "$ours" "$peer"; do
  if [ ! -x "$program" ]; then
    echo "missing $program" >&2
    exit 1
  fi
done

# Milliseconds of one pinned run, its output dropped: the wall time and the
# time on the CPU (user and system, from perf), which the other work on a
# loaded core disturbs less.
run() {
  local start end cpuTime
  start=$EPOCHREALTIME
  perf stat -x, -e task-clock -o "$stat" taskset -c "$cpu" "$@" >/dev/null 2>&1 || return 1
  end=$EPOCHREALTIME
  cpuTime=$(awk -F, '$3 == "task-clock" { print $1 }' "$stat")
  echo "$start $end $cpuTime" | awk '{ printf "%.2f %.2f\n", ($2 - $1) * 1000, $3 }'
}

# The median and the fastest of a column of numbers.
summary() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.1f %.1f", v[int((NR + 1) / 2)], v[1] }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
ourTimes=()
peerTimes=()
for ((r = 0; r < rounds; ++r)); do
  ourTimes+=("$(run "$ours" "$file" 1)") || exit 1
  dropIndex
  peerTimes+=("$(run "$peer" "$file")") || exit 1
  dropIndex
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
column() { printf '%s\n' "${@:2}" | awk -v c="$1" '{ print $c }' | summary; }
read -r ourWall ourWallMin < <(column 1 "${ourTimes[@]}")
read -r peerWall peerWallMin < <(column 1 "${peerTimes[@]}")
read -r ourCpu ourCpuMin < <(column 2 "${ourTimes[@]}")
read -r peerCpu peerCpuMin < <(column 2 "${peerTimes[@]}")
printf 'file\t%s (%s bytes), cpu %s, %s rounds, ms: median (fastest)\n' "$(basename "$file")" \
  "$(stat -c %s "$file")" "$cpu" "$rounds"
printf '\twall\t\tcpu (user+sys)\n'
printf 'ours cold\t%s (%s)\t%s (%s)\n' "$ourWall" "$ourWallMin" "$ourCpu" "$ourCpuMin"
printf 'peer cold\t%s (%s)\t%s (%s)\n' "$peerWall" "$peerWallMin" "$peerCpu" "$peerCpuMin"
awk -v a="$ourWall" -v b="$peerWall" -v c="$ourWallMin" -v d="$peerWallMin" \
  -v e="$ourCpu" -v f="$peerCpu" -v g="$ourCpuMin" -v h="$peerCpuMin" \
  'BEGIN { printf "ratio\t%.2f (%.2f)\t%.2f (%.2f)\n", a / b, c / d, e / f, g / h }'
