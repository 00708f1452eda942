#!/usr/bin/env bash
# Sums the compile times of a build from its .ninja_log, split into the
# add-on, the substitute host (with the build's tools), the tests and the
# fuzz targets (with their replays).
# Only the last entry of each output counts, so run it on a clean build:
#   rm -rf build && CCACHE_DISABLE=1 cmake --preset default &&
#   CCACHE_DISABLE=1 cmake --build --preset default && bash .ci/compile-times.sh
set -euo pipefail
log=${1:-build/.ninja_log}
[ -f "$log" ] || { echo "no $log" >&2; exit 1; }
awk -F'\t' '
  /^#/ { next }
  { took[$4] = ($2 - $1) / 1000.0 }
  END {
    for (out in took) {
      if (out !~ /\.(o|gch)$/) { part = "other (links, generated files)" }
      else if (out ~ /lomvandor_objects\.dir\//) { part = "add-on" }
      else if (out ~ /(lvhost_sim|lvhost|lv_rescomp|lv_picmake)\.dir\//) { part = "substitute and tools" }
      else if (out ~ /^tests\//) { part = "tests" }
      else if (out ~ /^fuzz\//) { part = "fuzz targets" }
      else { part = "other (links, generated files)" }
      sum[part] += took[out]; count[part]++
      if (out ~ /\.(o|gch)$/) total += took[out]
    }
    n = split("add-on|substitute and tools|tests|fuzz targets|other (links, generated files)", order, "|")
    for (i = 1; i <= n; i++)
      if (order[i] in sum)
        printf "%-32s %9.1f s  %4d steps%s\n", order[i], sum[order[i]], count[order[i]],
               (i < n && total > 0) ? sprintf("  %5.1f %% of compile time", 100 * sum[order[i]] / total) : ""
    printf "%-32s %9.1f s\n", "compile total", total
  }' "$log"
