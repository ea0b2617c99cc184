#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tessaly and runs every test
# headless. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# A new build folder uses Ninja, which compiles a library's users while
# the library is still linking; an existing one keeps its generator.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
# A private PostgreSQL cluster on 127.0.0.1 for the database tests.
eval "$(tests/support/pg-cluster.sh start)"
trap 'tests/support/pg-cluster.sh stop' EXIT
ctest --test-dir build --output-on-failure -j"$(nproc)"
