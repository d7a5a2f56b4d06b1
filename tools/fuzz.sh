#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs them:
#   tools/fuzz.sh [target|all] [seconds]     (default: all, 60 s each)
#   tools/fuzz.sh --check [target|all]       (what ./test runs)
# Each target starts from its seeds in tests/fuzz/corpus/<target>/ and the
# inputs that once failed it in tests/fuzz/regressions/<target>/, and keeps
# what it finds in build-fuzz/corpus/<target>/; a crash, a sanitizer report,
# a leak or an input slower than 1 s leaves its input in
# build-fuzz/artifacts/<target>/ and makes the script fail. Prints per target
# the executions, the coverage and the crash, if any.
# --check runs every target over its seeds and regression inputs and then a
# fixed number of mutations from a fixed random seed, keeping nothing: the
# same inputs on every run, with a limit per input that a busy machine keeps
# well within, so that the verdict does not depend on luck or load.
# Parsers that live in the embedded scripts (layout_parsers) are fuzzed by
# mutation inside the player's script runtime instead, from the normal build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [[ "${1:-}" == --check ]]; then
  check=1
  shift
fi
which=${1:-all}
seconds=${2:-60}
out="$root/build-fuzz"
check_runs=2000
check_seed=1
check_input_seconds=60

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

# A script target: the normal build's test of it; without --check with a
# time budget and a random seed.
run_script_target() {
  local name=$1 log=$2
  "$root/tools/build.sh" >/dev/null
  local camel
  camel=$(echo "$name" | sed -E 's/(^|_)([a-z])/\U\2/g')
  if ((check)); then
    "$root/build/test_fuzz" --gtest_filter="${camel}Fuzz.*" >"$log" 2>&1
  else
    QZ_FUZZ_SECONDS="$seconds" QZ_FUZZ_SEED="${QZ_FUZZ_SEED:-$RANDOM}" \
      "$root/build/test_fuzz" --gtest_filter="${camel}Fuzz.*" >"$log" 2>&1
  fi
}

# With --check the mutations follow from the seeds, the random seed and
# the coverage alone: compared values do not steer them (-use_cmp=0), and
# the address space is not randomized where the system allows it, since
# some libraries branch on addresses (alignment, page ends).
fixed_addresses=()
if ((check)) && setarch -R true 2>/dev/null; then fixed_addresses=(setarch -R); fi

# A libFuzzer target; libFuzzer runs the empty input before any other.
# It writes what it finds into the first corpus folder: the kept corpus, or
# with --check a scratch folder emptied first. With --check a single
# allocation above 256 MiB fails too: inputs whose declared size only costs
# time are to be skipped in the fuzz build.
run_fuzz_target() {
  local name=$1 log=$2 artifacts=$3
  local seeds=("$root/tests/fuzz/corpus/$name")
  if [[ -d "$root/tests/fuzz/regressions/$name" ]]; then seeds+=("$root/tests/fuzz/regressions/$name"); fi
  if ((check)); then
    local scratch="$out/check/$name"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    "${fixed_addresses[@]}" "$out/fuzz/fuzz_$name" -seed="$check_seed" -runs="$check_runs" -reload=0 -use_cmp=0 \
      -timeout="$check_input_seconds" -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$scratch" "${seeds[@]}" >"$log" 2>&1
  else
    local corpus="$out/corpus/$name"
    mkdir -p "$corpus"
    "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1
  fi
}

export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=0
for name in "${targets[@]}"; do
  log="$out/logs/$name.log"
  mkdir -p "$(dirname "$log")"
  if [[ " ${script_targets[*]} " == *" $name "* ]]; then
    if run_script_target "$name" "$log"; then
      echo "$name: $(grep -aoE '[0-9]+ executions' "$log" | tail -n 1), script coverage not measured, no failure"
    else
      failed=1
      echo "$name: FAILED; log $log"
    fi
    continue
  fi
  artifacts="$out/artifacts/$name"
  mkdir -p "$artifacts"
  status=0
  run_fuzz_target "$name" "$log" "$artifacts" || status=$?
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
