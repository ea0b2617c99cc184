#!/usr/bin/env bash
# Builds Tessaly with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitized/ (beside the normal build/) and runs the whole suite there,
# with a private PostgreSQL cluster as ./test.sh starts one. Exits non-zero
# when a test fails; any sanitizer report fails its test.
#
#   scripts/test-sanitized.sh                  build and run everything
#   scripts/test-sanitized.sh -R tst_foo       extra arguments go to ctest
#   JOBS=3 scripts/test-sanitized.sh           fewer parallel jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TESSALY_SANITIZED_BUILD:-build-sanitized}
jobs=${JOBS:-$(nproc)}

scripts/setup.sh
# Line tables are enough for readable stack traces and keep the test
# executables small; -O1 is what the sanitizers are tuned for.
cmake -S . -B "$build" -DTESSALY_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build "$build" -j"$jobs"

eval "$(tests/support/pg-cluster.sh start)"
trap 'tests/support/pg-cluster.sh stop' EXIT

supp="$root/tests/support/sanitizers"
# Every finding ends its process with a failure: errors halt at once, leaks
# fail the exit code. Leaks of the Qt and system libraries' one-time
# allocations are listed, with what they hide, in lsan.supp. No
# strict_string_checks: it takes libxkbcommon's strndup of a counted,
# unterminated buffer (under xcb) for an overflow.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:print_summary=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:report_error_type=1"

started=$(date +%s)
status=0
rm -f "$build/Testing/Temporary/LastTestsFailed.log"
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@" || status=$?

# A leak report is matched against lsan.supp by the frames of its
# allocation's stack, which the fast unwinder takes from frame pointers. It
# stops at the first frame of a library built without them: on some
# machines right after realloc, in a library Chromium loads and unloads
# again, so the stack never reaches the suppressed library. Unwinding every
# allocation from the unwind tables (fast_unwind_on_malloc=0) makes the
# tests two to four times slower, some past QTest's five minutes for one
# test function; so a test whose only finding is leaks with stacks cut
# short runs again that way, and that run decides.
if [ $status -ne 0 ] && [ -f "$build/Testing/Temporary/LastTestsFailed.log" ]; then
  failed=$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | sort)
  again=$(comm -12 <(echo "$failed") <(awk -v frames=30 -f "$supp/cut-short-leaks.awk" \
          "$build/Testing/Temporary/LastTest.log" | sort))
  if [ -n "$again" ]; then
    echo "Leak stacks cut short, running again with full unwinding:" $again
    rerun=0
    ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
      ctest --test-dir "$build" --output-on-failure -j"$jobs" \
            -R "^($(echo $again | tr ' ' '|'))\$" || rerun=$?
    if [ $rerun -eq 0 ] && [ -z "$(comm -23 <(echo "$failed") <(echo "$again"))" ]; then
      status=0
    fi
  fi
fi
echo "Sanitized suite: $(( $(date +%s) - started )) s"
exit $status
