# Clicks through Inbox, Review Everything and Review Next Steps in the
# sidebar, CLICKS times (default 12) GAP seconds apart (default 0.15: the
# window's thread gets no pause long enough to catch up), then waits until
# the window's thread has used less than 50 ms of processor time in each of
# 3 s ("settled" is marked 3 s after it caught up) and prints the program's
# resident and peak memory. Needs the window at its first-run size
# (1100 x 650).
: "${CLICKS:=12}" "${GAP:=0.15}"
geom() { xdotool getwindowgeometry --shell "$1" | sed -n "s/^$2=//p"; }
x=$(( $(geom "$WID" X) + 94 )); y=$(geom "$WID" Y)
rows=(180 260 220)            # Inbox, Review Everything, Review Next Steps
echo "mark clicks"
for i in $(seq 0 $(( CLICKS - 1 ))); do
  xdotool mousemove "$x" $(( y + rows[i % 3] )) click 1
  sleep "$GAP"
done
echo "mark clicked"
# The window's thread's processor time in clock ticks (utime + stime).
ticks() { sed 's/^.*) //' "/proc/$APP_PID/task/$APP_PID/stat" | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)
quiet=0; last=$(ticks)
while [ "$quiet" -lt 3 ]; do
  sleep 1
  now=$(ticks)
  if [ $(( (now - last) * 1000 / hz )) -lt 50 ]; then quiet=$(( quiet + 1 )); else quiet=0; fi
  last=$now
done
echo "mark settled"
grep -E '^(VmRSS|VmHWM)' "/proc/$APP_PID/status" | tr -s ' \t' ' '
