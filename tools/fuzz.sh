#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs them:
#   tools/fuzz.sh [target|all] [seconds]     (default: all, 60 s each)
# Each target starts from its seeds in tests/fuzz/corpus/<target>/ and keeps
# what it finds in build-fuzz/corpus/<target>/; a crash, a sanitizer report,
# a leak or an input slower than 1 s leaves its input in
# build-fuzz/artifacts/<target>/ and makes the script fail. Prints per target
# the executions, the coverage and the crash, if any. Parsers that live in
# the embedded scripts (layout_parsers) are fuzzed by mutation inside the
# player's script runtime instead, from the normal build.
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
script_targets=(layout_parsers)
if [[ "$which" == all ]]; then
  cmake --build "$out" --target fuzz_targets
  targets=()
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
  targets+=("${script_targets[@]}")
elif [[ " ${script_targets[*]} " == *" $which "* ]]; then
  targets=("$which")
else
  cmake --build "$out" --target "fuzz_$which"
  targets=("$which")
fi

# A script target: the normal build's test of it, with a longer budget.
run_script_target() {
  local name=$1 log=$2
  "$root/tools/build.sh" >/dev/null
  local camel
  camel=$(echo "$name" | sed -E 's/(^|_)([a-z])/\U\2/g')
  QZ_FUZZ_SECONDS="$seconds" QZ_FUZZ_SEED="${QZ_FUZZ_SEED:-$RANDOM}" \
    "$root/build/test_fuzz" --gtest_filter="${camel}Fuzz.*" >"$log" 2>&1
}

export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=0
for name in "${targets[@]}"; do
  if [[ " ${script_targets[*]} " == *" $name "* ]]; then
    log="$out/logs/$name.log"
    mkdir -p "$(dirname "$log")"
    if run_script_target "$name" "$log"; then
      echo "$name: $(grep -aoE '[0-9]+ executions' "$log" | tail -n 1), script coverage not measured, no failure"
    else
      failed=1
      echo "$name: FAILED; log $log"
    fi
    continue
  fi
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
