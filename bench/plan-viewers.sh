#!/usr/bin/env bash
# plan-viewers.sh [SIZES] [ROUNDS] - how long common SVG readers take to
# show the floor plan of a survey of many points. For each size (points, by
# default 100000 and 1000000) the host program plays a survey job of its own
# (a grid of points over a kilometre, the outline by a rectangular search,
# the terrain, the plan) and writes the plan; then a headless browser takes a
# screenshot of it and rsvg-convert turns it into a PNG, each ROUNDS times
# (default 3) in a fresh process. Prints each reader's start-up (a drawing of
# one square), then the plan's size, its longest attribute, and the wall time
# of each reader (median and fastest, in s), or the reader's refusal.
#
#   LV_BENCH_LVHOST  the host program (default build/lvhost in the repository)
#   LV_BENCH_CHROMIUM, LV_BENCH_RSVG  the readers (default chromium and
#                    rsvg-convert, from Debian's chromium and librsvg2-bin)
set -uo pipefail

sizes="${1:-100000 1000000}"
rounds="${2:-3}"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lvhost="${LV_BENCH_LVHOST:-$repo/build/lvhost}"
chromium="${LV_BENCH_CHROMIUM:-chromium}"
rsvg="${LV_BENCH_RSVG:-rsvg-convert}"
for program in "$lvhost" "$chromium" "$rsvg"; do
  if ! command -v "$program" >/dev/null; then
    echo "missing $program (apt-get install chromium librsvg2-bin)" >&2
    exit 2
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
# The median and the fastest of the times given.
summary() {
  printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END { printf "median %.2f s, fastest %.2f s", t[int((NR + 1) / 2)], t[1] }'
}

# Each reader's start-up: a drawing of one square.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="50" height="50"/></svg>\n' >"$work/tiny.svg"
start="$(now)"
"$chromium" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=100,100 \
  --screenshot="$work/shot.png" "file://$work/tiny.svg" >/dev/null 2>&1
middle="$(now)"
"$rsvg" -o "$work/shot.png" "$work/tiny.svg" >/dev/null 2>&1
printf 'start-up (one square): chromium %s s, rsvg %s s\n' \
  "$(awk -v s="$start" -v e="$middle" 'BEGIN { printf "%.2f", e - s }')" \
  "$(awk -v s="$middle" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }')"

for n in $sizes; do
  mkdir -p "$work/$n/out"
  # A grid of 400 points a row, 2.5 m apart, rows 4 m apart scaled to keep
  # the site a kilometre across; heights of two gentle waves.
  awk -v n="$n" 'BEGIN {
    columns = 400; rows = int((n + columns - 1) / columns); dy = 1000.0 / rows
    for (i = 0; i < n; ++i) {
      x = (i % columns) * 2.5; y = int(i / columns) * dy
      printf "%.3f %.3f %.3f\n", x, y, 100 + 20 * sin(x / 90) + 15 * cos(y / 70)
    }
  }' >"$work/$n/dense.txt"
  cat >"$work/$n/dense.scenario" <<'EOF'
handover
register
initialize
choose lomvandor show-lomvandor-palette
click main-palette input
file C:\Scenario\dense.txt
answer text-import click ok
answer import-results click ok
click input-palette txt-file-import
answer outline-settings click rectangular-search click ok
point -10 -10
polygon 1010 1010
click input-palette outline
answer terrain-settings click ok
click input-palette terrain
plan C:\Output\dense.svg
release
EOF
  start="$(now)"
  if ! "$lvhost" --out "$work/$n/out" "$work/$n/dense.scenario" >"$work/$n/transcript.txt" 2>&1; then
    echo "$n points: the host program failed:" >&2
    tail -5 "$work/$n/transcript.txt" >&2
    continue
  fi
  played="$(awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.1f", e - s }')"
  svg="$work/$n/out/dense.svg"
  longest="$(grep -o '="[^"]*"' "$svg" | awk '{ if (length($0) > m) m = length($0) } END { print m - 3 }')"
  printf '%s points: plan %s bytes (played in %s s), longest attribute %s bytes\n' \
    "$n" "$(stat -c %s "$svg")" "$played" "$longest"
  read -r width height < <(grep -o '<svg [^>]*' "$svg" | sed -E 's/.*width="([0-9.]+)" height="([0-9.]+)".*/\1 \2/')
  size="$(printf '%.0f,%.0f' "$width" "$height")"

  for reader in chromium rsvg; do
    times=()
    refused=""
    for ((r = 0; r < rounds; ++r)); do
      rm -f "$work/shot.png"
      start="$(now)"
      if [ "$reader" = chromium ]; then
        "$chromium" --headless --no-sandbox --disable-gpu --hide-scrollbars \
          --window-size="$size" --screenshot="$work/shot.png" "file://$svg" \
          >"$work/reader.txt" 2>&1
      else
        "$rsvg" -o "$work/shot.png" "$svg" >"$work/reader.txt" 2>&1
      fi
      status=$?
      end="$(now)"
      if [ $status -ne 0 ] || [ ! -s "$work/shot.png" ]; then
        refused="$(grep -v '^\s*$' "$work/reader.txt" | tail -1)"
        break
      fi
      times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')")
    done
    if [ -n "$refused" ] || [ ${#times[@]} -eq 0 ]; then
      printf '  %-8s refused: %s\n' "$reader" "${refused:-no picture}"
    else
      printf '  %-8s %s (%d rounds)\n' "$reader" "$(summary "${times[@]}")" "${#times[@]}"
    fi
  done
done
printf 'load: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
