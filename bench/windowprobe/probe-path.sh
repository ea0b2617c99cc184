#!/usr/bin/env bash
# Starts the real program on a database under a private Xvfb, probes its
# window's event loop with windowprobe while an action script drives it,
# and prints the pauses.
#
#   probe-path.sh [--bin PROGRAM] [--probe WINDOWPROBE] [--settle S]
#                 [--shot FILE.png] [--cpus LIST] DATABASE ACTION-SCRIPT
#
# --cpus runs the program on those processors only (taskset -c LIST, e.g.
# 0,1 for a two-core laptop); Xvfb and the probe run anywhere.
#
# The action script runs with DISPLAY, WID (the main window), APP_PID,
# DATABASE and PROBE_OUT (the probe's lines so far) set; a "mark NAME"
# line it echoes goes to the output with the probe's clock. Once it ends
# the probe runs --settle seconds more (default 5). When the program has
# ended by then, the time from its window's going to its exit is printed
# as "linger". The settings live in a temporary home, the database is
# used in place.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bin="$root/build/bin/tessaly"
probe="$root/build/bin/windowprobe"
settle=5
shot=""
cpus=""
while [ $# -gt 2 ]; do
  case "$1" in
    --bin) bin="$2"; shift 2 ;;
    --probe) probe="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --shot) shot="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { sed -n '2,19p' "$0"; exit 2; }
database="$(realpath "$1")"
action="$(realpath "$2")"

work="$(mktemp -d)"
app_pid=""; xvfb_pid=""; probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/brindleworks" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/brindleworks/Tessaly.conf" <<EOF
[General]
prefDBDatabaseSelection=0
prefDBDatabaseName=$database
showFirstRunWelcomeDialog=0
firstRunDialogDisabled=1
EOF

display=":$((RANDOM % 400 + 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
# A busy machine may take seconds to start the server.
for _ in $(seq 300); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

started=$(date +%s.%N)
if [ -n "$cpus" ]; then
  # taskset becomes the program: the same process id.
  taskset -c "$cpus" "$bin" >"$work/app.log" 2>&1 &
else
  "$bin" >"$work/app.log" 2>&1 &
fi
app_pid=$!
( while kill -0 "$app_pid" 2>/dev/null; do sleep 0.01; done; { date +%s.%N >"$work/exited"; } 2>/dev/null ) &
# The main window: the program's largest shown window (a splash or a
# small tool window may come first).
main_window() {
  local w size best="" best_area=0
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    size=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ { split($2, a, "x"); print a[1] * a[2] }')
    [ -n "$size" ] && [ "$size" -gt "$best_area" ] && { best=$w; best_area=$size; }
  done
  [ "$best_area" -ge 200000 ] && echo "$best"
}
wid=""
for _ in $(seq 600); do
  wid=$(main_window || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "the window did not appear"; cat "$work/app.log"; exit 1; }
echo "window after $(echo "$(date +%s.%N) - $started" | bc) s"

# The start-up's own reads are over when the window has answered for 2 s.
"$probe" --threshold 100 --duration 120 "$wid" >"$work/startup.out" &
probe_pid=$!
quiet_since=$(date +%s)
last=0
while kill -0 "$probe_pid" 2>/dev/null; do
  n=$(grep -c '^pause' "$work/startup.out" || true)
  [ "$n" != "$last" ] && { last=$n; quiet_since=$(date +%s); }
  [ $(( $(date +%s) - quiet_since )) -ge 2 ] && break
  sleep 0.2
done
kill "$probe_pid" 2>/dev/null || true; wait "$probe_pid" 2>/dev/null || true
echo "start-up settled; load average $(cut -d' ' -f1-3 /proc/loadavg)"

"$probe" --threshold 50 "$wid" >"$work/probe.out" &
probe_pid=$!
probe_started=$(date +%s.%N)
sleep 0.5
WID="$wid" APP_PID="$app_pid" DATABASE="$database" PROBE_OUT="$work/probe.out" bash "$action" |
  while IFS= read -r line; do
    if [[ "$line" == mark\ * ]]; then
      echo "mark $(echo "($(date +%s.%N) - $probe_started) * 1000 / 1" | bc) ${line#mark }"
    else
      echo "$line"
    fi
  done
sleep "$settle"
[ -n "$shot" ] && kill -0 "$app_pid" 2>/dev/null && xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
kill -INT "$probe_pid" 2>/dev/null || true
wait "$probe_pid" 2>/dev/null || true
probe_pid=""
cat "$work/probe.out"
if ! kill -0 "$app_pid" 2>/dev/null; then
  gone=$(awk '$1 == "gone" { print $3 }' "$work/probe.out")
  [ -n "$gone" ] && [ -f "$work/exited" ] && echo "linger $(echo "($(cat "$work/exited") - $gone) * 1000 / 1" | bc) ms"
fi
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "${KEEP_APP_LOG:-}" ] && cp "$work/app.log" "$KEEP_APP_LOG"
true
