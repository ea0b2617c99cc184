#!/usr/bin/env bash
# Builds the libFuzzer targets of the import readers with clang and runs
# each one for a while, seeded from fuzz/seeds/.
#
#   scripts/fuzz.sh [seconds per target (60)] [build folder (build-fuzz)]
#
# Installs clang and its fuzzer runtime (libclang-rt-dev) when missing.
# Findings (crash-*, leak-*, timeout-* files) land in the build folder; the
# grown corpus stays in <build folder>/corpus/<target> for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}

missing=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_FUZZ=ON >/dev/null
cmake --build "$build" -j3 --target fuzz_csvreader fuzz_vcardreader

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in csvreader vcardreader; do
  seeds=fuzz/seeds/${target%reader}
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  echo "== fuzz_$target for ${seconds}s"
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/" "$corpus" "$seeds" >"$build/fuzz_$target.log" 2>&1 || status=1
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)" \
      "$build/fuzz_$target.log" || true
  grep -q "^Done " "$build/fuzz_$target.log" || status=1
done
exit $status
