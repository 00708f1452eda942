#!/usr/bin/env bash
# earthwork-lines.sh CPU [ROUNDS] [SCENARIOS] - the earthwork lines of the
# bundled road, road-edit, railway and plateau scenarios through the host
# program (--times) for two builds side by side, with the ratio of the first
# build's time to the second's (x10: the second is ten times faster).
#
# The builds take turns on one pinned CPU (A B A B ...), cold and warm, so
# that each meets the same load; each figure is the best of the rounds.
#   cold  each play in a fresh process, after a pause (LV_COLD_PAUSE
#         seconds, default 3) in which the system takes back the memory the
#         last process freed. Nothing else is dropped: the programs, the
#         module and the scenario's files stay in the page cache, as for a
#         user who starts the program again. The process meets what a new
#         one meets: fresh heap pages, the module loaded and bound anew,
#         every cache of the module and the host empty.
#   warm  the scenario played twice in one process, a new project between
#         the two plays; the second play's lines are timed. Where a build
#         cannot play a scenario twice in one process, the second of two
#         processes back to back (the table says so).
# Lines are matched by their text, the two builds' scenarios aligned line
# by line, so that a line one build's scenario lacks (base's road scenario
# has one Data update less) is shown for the other alone. Shown: each
# placement of an earthwork, Data update, Calculate, and after the first
# placement each plan, undo, redo and report; any other line that takes
# 0.05 s or more in either build; and the whole play (the sum of its lines,
# the best round's).
#
#   LV_BENCH_HOSTS  the two builds, separated by spaces: folders with lvhost,
#                   Lomvandor.so and VRN_Library, each optionally followed
#                   by =SAMPLES, its scenarios' folder (default: samples
#                   beside the build's folder), e.g. an older build first
#                   and build in the repository second.
#   LV_COLD_PAUSE   the pause before each cold process, in seconds
set -uo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 CPU [ROUNDS] [SCENARIOS]" >&2
  exit 2
fi
cpu="$1"
rounds="${2:-3}"
scenarios="${3:-road road-edit railway plateau}"
hosts="${LV_BENCH_HOSTS:-}"
pause="${LV_COLD_PAUSE:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

builds=()
folders=()
for entry in $hosts; do
  build="${entry%%=*}"
  samples="$(dirname "$build")/samples"
  [ "$entry" != "$build" ] && samples="${entry#*=}"
  for need in "$build/lvhost" "$build/Lomvandor.so" "$samples"; do
    [ -e "$need" ] || { echo "missing $need" >&2; exit 2; }
  done
  builds+=("$build")
  folders+=("$samples")
done
if [ "${#builds[@]}" -ne 2 ]; then
  echo "LV_BENCH_HOSTS names ${#builds[@]} builds, not the two to compare" >&2
  exit 2
fi

# Per build, its scenarios' folder of links (the data beside the scenario
# is the host's C:\Scenario) with each scenario also played twice.
for b in 0 1; do
  mkdir -p "$work/b$b/samples" "$work/b$b/out"
  ln -s "${folders[$b]}"/* "$work/b$b/samples/"
  for s in $scenarios; do
    [ -f "${folders[$b]}/$s.scenario" ] || { echo "no $s.scenario in ${folders[$b]}" >&2; exit 2; }
    { cat "${folders[$b]}/$s.scenario"; echo new; cat "${folders[$b]}/$s.scenario"; } \
      >"$work/b$b/samples/$s.twice.scenario"
  done
done

# One process on the scenario file: "line seconds" for each timed line,
# warm ones from the second play; its exit status last, as "status N".
run() {
  local b="$1" file="$2" skip="$3" build="${builds[$1]}"
  LD_LIBRARY_PATH="$build" taskset -c "$cpu" "$build/lvhost" --module "$build/Lomvandor.so" \
    --times --out "$work/b$b/out" "$file" 2>&1 |
    awk -v skip="$skip" '
      /^  time line [0-9]+: / {
        split($3, a, ":"); n = a[1]
        if (n > skip) print n - skip, $4
      }'
  echo "status ${PIPESTATUS[0]}"
}

# One play, cold or warm. A build whose scenario cannot be played twice in
# one process (a name the first play gave stays taken) plays it warm as the
# second of two processes back to back, and says so.
play() {
  local b="$1" s="$2" mode="$3" lines out
  lines=$(wc -l <"${folders[$b]}/$s.scenario")
  if [ "$mode" = cold ]; then
    sleep "$pause"
    run "$b" "$work/b$b/samples/$s.scenario" 0 | grep -v '^status'
    return
  fi
  out="$(run "$b" "$work/b$b/samples/$s.twice.scenario" $((lines + 1)))"
  if [ "$(tail -1 <<<"$out")" = "status 0" ]; then
    grep -v '^status' <<<"$out"
    return
  fi
  echo "$b $s" >>"$work/back-to-back"
  run "$b" "$work/b$b/samples/$s.scenario" 0 >/dev/null
  run "$b" "$work/b$b/samples/$s.scenario" 0 | grep -v '^status'
}

for ((round = 0; round < rounds; ++round)); do
  for s in $scenarios; do
    for mode in cold warm; do
      for b in 0 1; do
        echo "round $((round + 1)) of $rounds: $s $mode ${builds[$b]}" >&2
        play "$b" "$s" "$mode" | sed "s|^|$b $s $mode $round |" >>"$work/figures"
      done
    done
  done
done

{
  echo "cpu $cpu, rounds $rounds, load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "builds: 1 ${builds[0]} (${folders[0]}), 2 ${builds[1]} (${folders[1]})"
}
touch "$work/back-to-back"
python3 - "$work/figures" "${folders[0]}" "${folders[1]}" "$scenarios" "$work/back-to-back" <<'EOF'
import difflib, re, sys
figures, folders, scenarios = sys.argv[1], sys.argv[2:4], sys.argv[4].split()
apart = {tuple(row.split()) for row in open(sys.argv[5])}
best = {}  # (build, scenario, mode, line) -> seconds, the best of the rounds
plays = {}  # (build, scenario, mode, round) -> the play's seconds
for row in open(figures):
    b, s, mode, r, line, seconds = row.split()
    key = (int(b), s, mode, int(line))
    best[key] = min(best.get(key, float("inf")), float(seconds))
    plays[(int(b), s, mode, r)] = plays.get((int(b), s, mode, r), 0.0) + float(seconds)

placement = re.compile(r"click earthmoving-palette (?!polygon$|hatch$|road-longitudinal-section$)")
after = re.compile(r"(plan |undo$|redo$|report$)")
always = re.compile(r"click (main-palette data-update|calculation-palette calculate)$")

def actions(folder, s):
    # The played lines by their number in the file, comments and blanks left out.
    out = []
    for n, text in enumerate(open(f"{folder}/{s}.scenario").read().split("\n"), 1):
        text = text.strip()
        if text and not text.startswith("#"):
            out.append((n, text))
    return out

def cell(v):
    return f"{v:9.4f}" if v is not None else "        -"

for s in scenarios:
    a, b = actions(folders[0], s), actions(folders[1], s)
    pairs = []  # (text, line in build 1 or None, line in build 2 or None)
    matcher = difflib.SequenceMatcher(None, [t for _, t in a], [t for _, t in b], autojunk=False)
    for op, i0, i1, j0, j1 in matcher.get_opcodes():
        if op == "equal":
            pairs += [(a[i][1], a[i][0], b[j][0]) for i, j in zip(range(i0, i1), range(j0, j1))]
        else:
            pairs += [(a[i][1], a[i][0], None) for i in range(i0, i1)]
            pairs += [(b[j][1], None, b[j][0]) for j in range(j0, j1)]
    for mode in ("cold", "warm"):
        note = ""
        if mode == "warm":
            noted = [b for b in ("0", "1") if (b, s) in apart]
            if noted:
                note = ", build " + " and ".join(str(int(b) + 1) for b in noted)
                note += " warm as the second of two processes back to back"
        print(f"\n{s}, {mode} (seconds; ratio: build 1 / build 2{note})")
        print(f"{'line':<62} {'build 1':>9} {'build 2':>9} {'ratio':>7}")
        placed = False
        for text, n1, n2 in pairs:
            t1 = best.get((0, s, mode, n1)) if n1 else None
            t2 = best.get((1, s, mode, n2)) if n2 else None
            placed = placed or bool(placement.match(text))
            shown = (placement.match(text) or always.match(text) or (placed and after.match(text))
                     or max(t1 or 0, t2 or 0) >= 0.05)
            if not shown:
                continue
            where = f"{n1 if n1 else '-'}/{n2 if n2 else '-'}"
            ratio = f"x{t1 / t2:.2f}" if t1 is not None and t2 else "-"
            print(f"{(where + ' ' + text)[:62]:<62} {cell(t1)} {cell(t2)} {ratio:>7}")
        whole = [min((v for (bb, ss, mm, _), v in plays.items() if (bb, ss, mm) == (k, s, mode)),
                     default=None) for k in (0, 1)]
        w1, w2 = whole
        ratio = f"x{w1 / w2:.2f}" if w1 is not None and w2 else "-"
        print(f"{'whole play':<62} {cell(w1)} {cell(w2)} {ratio:>7}")
EOF
