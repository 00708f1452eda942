#!/usr/bin/env bash
# earthwork-scale.sh CPU [ROUNDS] [SIZES] - the survey job of
# samples/survey.scenario through the host program on the first 10,000,
# 100,000 and 1,000,000 points of the shared performance inputs (pts_1m.xyz),
# then six readouts and a report, a plateau of 300 x 250 m placed in the
# site's middle, six readouts more, a road of three legs placed beside it, a
# report again, the road moved 10 m, the Data update that follows and
# Calculate: each step's time and the process's peak memory from the host's
# own --times lines.
# The rounds take the builds in turns on one pinned CPU, so that each meets
# the same load; each figure is the best of the rounds, the readouts' the
# median of each round's best. The growth of each step from one size to the
# next follows the table ("b": readouts before the plateau, "a": after).
#
#   LV_BENCH_HOSTS  the builds to compare, separated by spaces: folders with
#                   lvhost, Lomvandor.so and VRN_Library (default: build in
#                   the repository). A build copied elsewhere finds its host
#                   library through LD_LIBRARY_PATH, which this script sets.
#   LV_PERF_DATA    the shared inputs (default /tmp/lvperf/data, which
#                   ../shared/perf/gen-data.sh makes)
set -uo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 CPU [ROUNDS] [SIZES]" >&2
  exit 2
fi
cpu="$1"
rounds="${2:-3}"
sizes="${3:-10000 100000 1000000}"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
hosts="${LV_BENCH_HOSTS:-$repo/build}"
data="${LV_PERF_DATA:-/tmp/lvperf/data}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The scenario at a size: the survey job up to its contour lines, with the
# site's corners for the outline, then the readouts and the earthworks.
scenario() {
  local n="$1" folder="$work/s$1" file
  case "$n" in
    10000) file=pts_10k.xyz ;;
    100000) file=pts_100k.xyz ;;
    *) file=pts_1m.xyz ;;
  esac
  mkdir -p "$folder/data" "$folder/out"
  ln -sf "$data/$file" "$folder/data/data.txt"
  local clicks="" i
  for i in 1 2 3 4 5 6; do
    clicks+=$'point 598975.495 6642688.722\nclick main-palette show-coordinates\n'
  done
  {
    awk '/^point 440750 3750150/ { print "point 598000 6642000"; next }
         /^polygon / { print "polygon 598000 6645000 601000 6645000 601000 6642000 598000 6642000"; next }
         { print } /^click input-palette contour-lines/ { exit }' "$repo/samples/survey.scenario"
    printf '%s' "$clicks"
    cat <<'EOF'
report
click main-palette earthmoving
click earthmoving-palette hatch
draw 599400 6643400 599700 6643400 599700 6643650 599400 6643650
shift-click mesh 1
answer plateau-settings type level 180 type id YARD click ok
click earthmoving-palette plateau
EOF
    printf '%s' "$clicks"
    cat <<'EOF'
click earthmoving-palette polygon
draw 598500 6642500 599000 6642560 599450 6642800 599700 6642850
shift-click mesh 1
answer road-settings type width 8 click road-centred type id "MAIN ROAD" click ok
click earthmoving-palette road
report
select object 6
drag 10 0
deselect
answer update-prompt click yes
click main-palette data-update
click main-palette parameters
click calculation-palette calculate
release
EOF
  } > "$folder/job.scenario"
}

# One play: the line's figures as "step seconds peak" lines, each readout
# as "click-before" or "click-after".
play() {
  local build="$1" n="$2" folder="$work/s$2"
  LD_LIBRARY_PATH="$build" taskset -c "$cpu" "$build/lvhost" --module "$build/Lomvandor.so" \
    --times --out "$folder/out" "$folder/job.scenario" 2>&1 |
    awk -v s="$folder/job.scenario" '
      BEGIN { while ((getline l < s) > 0) line[++n] = l }
      /time line/ {
        split($3, a, ":"); c = line[a[1]]; step = ""
        if (c ~ /txt-file-import/) step = "import"
        else if (c ~ /palette terrain/) step = "terrain"
        else if (c ~ /contour-lines/) step = "job"
        else if (c ~ /plateau$/) { step = "plateau"; placed = 1 }
        else if (c ~ /road$/) step = "road"
        else if (c ~ /data-update/) step = "update"
        else if (c ~ /calculate$/) step = "calculate"
        else if (c ~ /show-coordinates/) step = placed ? "click-after" : "click-before"
        else if (c ~ /^report/) step = placed ? "report-after" : "report-before"
        if (step != "") print step, $4, $7
      }'
}

for n in $sizes; do scenario "$n"; done
for ((round = 0; round < rounds; ++round)); do
  for n in $sizes; do
    for build in $hosts; do
      play "$build" "$n" | sed "s|^|$build $n $round |" >> "$work/figures"
    done
  done
done

# The best of the rounds per build, size and step; a readout's median per
# round first. The peak after the job, and at the end.
awk -v hostList="$hosts" -v sizeList="$sizes" '
  BEGIN { nb = split(hostList, builds, " "); ns = split(sizeList, sizes, " ") }
  { key = $1 SUBSEP $2 SUBSEP $4
    if ($4 ~ /^click/) { clicks[key, $3] = clicks[key, $3] " " $5; next }
    if (!(key in best) || $5 < best[key]) best[key] = $5
    if ($4 == "job") job[$1, $2] = $6
    if ($4 == "road") road[$1, $2] = $6
    end[$1, $2] = $6 }
  function median(text,   v, k, i, j, t) {
    k = split(text, v, " ")
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return v[int((k + 1) / 2)]
  }
  END {
    for (kr in clicks) {
      split(kr, p, SUBSEP); key = p[1] SUBSEP p[2] SUBSEP p[3]
      m = median(clicks[kr])
      if (!(key in best) || m < best[key]) best[key] = m
    }
    printf "%-28s %8s %8s %8s %9s %8s %8s %9s %10s %10s %11s %11s %7s %7s %7s %7s\n", "build", "points",
           "import s", "terrain s", "plateau s", "road s", "update s", "calc s", "click ms b", "click ms a",
           "report ms b", "report ms a", "job MB", "road MB", "end MB", "+MB"
    for (i = 1; i <= nb; ++i) for (j = 1; j <= ns; ++j) {
      b = builds[i]; n = sizes[j]
      printf "%-28s %8d %8.3f %9.3f %9.3f %8.3f %8.3f %9.3f %10.3f %10.3f %11.3f %11.3f %7.1f %7.1f %7.1f %7.1f\n", b, n,
             best[b, n, "import"], best[b, n, "terrain"], best[b, n, "plateau"], best[b, n, "road"],
             best[b, n, "update"], best[b, n, "calculate"],
             1000 * best[b, n, "click-before"], 1000 * best[b, n, "click-after"],
             1000 * best[b, n, "report-before"], 1000 * best[b, n, "report-after"], job[b, n], road[b, n],
             end[b, n], road[b, n] - job[b, n]
    }
    print "\nreport after the earthworks / before them (goal at most x1.2):"
    for (i = 1; i <= nb; ++i) for (j = 1; j <= ns; ++j) {
      b = builds[i]; n = sizes[j]
      if (best[b, n, "report-before"] > 0)
        printf "%-28s %8d x%.2f\n", b, n, best[b, n, "report-after"] / best[b, n, "report-before"]
    }
    print "\ngrowth from each size to the next (goals: plateau at most x2 from 100,000 to"
    print "1,000,000 points; the road: placing, update and calculation at most x1.5 each):"
    for (i = 1; i <= nb; ++i) for (j = 2; j <= ns; ++j) {
      b = builds[i]; n = sizes[j]; s = sizes[j - 1]
      printf "%-28s %8d plateau x%.2f road x%.2f update x%.2f calc x%.2f click x%.2f / x%.2f\n", b, n,
             best[b, n, "plateau"] / best[b, s, "plateau"], best[b, n, "road"] / best[b, s, "road"],
             best[b, n, "update"] / best[b, s, "update"], best[b, n, "calculate"] / best[b, s, "calculate"],
             best[b, n, "click-before"] / best[b, s, "click-before"],
             best[b, n, "click-after"] / best[b, s, "click-after"]
    }
    print "\n+MB: the peak after the plateau and the road above the job alone (goal at most 150)"
  }' "$work/figures"
