#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tessaly and starts it on its
# default SQLite database (~/Documents/Tessaly/tessaly.tdb).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# A new build folder uses Ninja, which compiles a library's users while
# the library is still linking; an existing one keeps its generator.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target tessaly
# The web views' sandbox refuses to run as root.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tessaly on a virtual X display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/tessaly "$@"
fi
exec build/bin/tessaly "$@"
