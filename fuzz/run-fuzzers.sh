#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build-fuzz/) and runs each
# for the given number of seconds on a copy of its seed corpus, as many at a
# time as FUZZ_BUILD_JOBS (default 2). A finding leaves its input in
# build-fuzz/findings/<Reader>/ and fails the script. The tree is built with
# our code's warnings as errors, and with every reader the host program too:
# it is the clang build of the add-on, the substitute and the host program.
# It is also the sanitizer tests' tree (`cmake --build build-fuzz --target
# lv_tests`, then `ctest --test-dir build-fuzz`), on the same objects.
# With 0 seconds it only builds.
#   usage: fuzz/run-fuzzers.sh SECONDS [Reader...]   (default: every reader)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: $0 SECONDS [Reader...]}
shift
extra=()
if [ $# -gt 0 ]; then
  readers=("$@")
else
  extra=(lvhost)
  readers=($(awk '/^set\(LV_FUZZ_READERS/{on=1; sub(/^set\(LV_FUZZ_READERS/, "")}
                  on{line=$0; if (sub(/\).*/, "", line)) {print line; on=0} else print line}' \
               fuzz/CMakeLists.txt))
fi

jobs=${FUZZ_BUILD_JOBS:-2}
# Line tables are all a finding's stack needs; -O1 as the sanitizers advise.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DLV_BUILD_FUZZ=ON -DLV_BUILD_TESTS=ON -DLV_WERROR=ON \
      -DLV_PRECOMPILED_HEADERS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${readers[@]/#/fuzz_}" "${extra[@]}"
[ "$seconds" -gt 0 ] || exit 0

# FUZZ_BUILD_JOBS targets fuzz at a time, each on one core.
fuzz_one() {
  local reader=$1
  local work=build-fuzz/corpus-run/$reader
  local findings=build-fuzz/findings/$reader
  mkdir -p "$work" "$findings"
  cp -n fuzz/corpus/"$reader"/* "$work"/ 2>/dev/null || true
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build-fuzz/fuzz/fuzz_"$reader" -max_total_time="$seconds" -max_len=65536 \
    -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$findings/" -print_final_stats=1 \
    "$work" 2>build-fuzz/findings/"$reader".log
}

report() {
  local reader=$1 result=$2
  echo "== $reader: ${seconds}s"
  if [ "$result" -ne 0 ]; then
    echo "   finding in build-fuzz/findings/$reader (log: build-fuzz/findings/$reader.log)"
    tail -n 30 build-fuzz/findings/"$reader".log
  else
    grep -E "stat::number_of_executed_units|cov:" build-fuzz/findings/"$reader".log | tail -n 2
  fi
}

status=0
declare -A running=()
for reader in "${readers[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do
    wait -n -p done_pid && result=0 || result=$?
    report "${running[$done_pid]}" "$result"
    [ "$result" -eq 0 ] || status=1
    unset "running[$done_pid]"
  done
  fuzz_one "$reader" &
  running[$!]=$reader
done
while [ ${#running[@]} -gt 0 ]; do
  wait -n -p done_pid && result=0 || result=$?
  report "${running[$done_pid]}" "$result"
  [ "$result" -eq 0 ] || status=1
  unset "running[$done_pid]"
done
exit $status
