#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs the sync
# document fuzzer (10 minutes unless another number of seconds is given):
#
#     scripts/fuzz.sh [seconds]
#
# Needs clang and its runtime libraries (libFuzzer and the sanitizers), which
# only this build uses: the packages clang and libclang-rt-14-dev, installed
# here through scripts/setup.sh when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"

scripts/setup.sh clang libclang-rt-14-dev

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_FUZZ=ON >/dev/null
cmake --build build-fuzz -j3 --target fuzz_syncdocument

# The fuzzer's own home and settings; its new inputs go to a scratch corpus
# so that the seeds in fuzz/corpus stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
# A smaller quarantine and no fill of new blocks: the sanitizers still see
# every access, the fuzzer runs several times faster.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}"
HOME="$work" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" \
  build-fuzz/bin/fuzz_syncdocument "$work/corpus" fuzz/corpus/syncdocument \
    -dict=fuzz/syncdocument.dict -max_len=4096 -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="${FUZZ_ARTIFACTS:-build-fuzz/}"
