#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs them:
#   tools/fuzz.sh [target|all] [seconds]     (default: all, 60 s each)
# Each target starts from its seeds in tests/fuzz/corpus/<target>/ and keeps
# what it finds in build-fuzz/corpus/<target>/; a crash, a sanitizer report,
# a leak or an input slower than 1 s leaves its input in
# build-fuzz/artifacts/<target>/ and makes the script fail. Prints per target
# the executions, the coverage and the crash, if any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-all}
seconds=${2:-60}
out="$root/build-fuzz"

"$root/tools/setup.sh"
if [[ ! -f "$out/build.ninja" ]]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQZ_LIBNODE_ROOT="$root/build/deps/libnode" >/dev/null
fi
if [[ "$which" == all ]]; then
  cmake --build "$out" --target fuzz_targets
  targets=()
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
else
  cmake --build "$out" --target "fuzz_$which"
  targets=("$which")
fi

failed=0
for name in "${targets[@]}"; do
  corpus="$out/corpus/$name"
  artifacts="$out/artifacts/$name"
  log="$out/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  status=0
  "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "$root/tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -aoE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
  if ((status == 0)); then
    echo "$name: ${runs:-0} executions, ${coverage:-no coverage}, no crash"
  else
    failed=1
    crash=$(grep -aoE "Test unit written to [^ ]+" "$log" | tail -n 1 | awk '{print $NF}')
    echo "$name: ${runs:-?} executions, ${coverage:-no coverage}, FAILED (exit $status) ${crash:+input $crash}; log $log"
    grep -a -m 3 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | sed 's/^/    /' || true
  fi
done
exit "$failed"
