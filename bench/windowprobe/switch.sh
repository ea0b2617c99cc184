# Review Everything read and scrolled to its end (the old file's page cache
# warm), then Options › Storage › Select… of the file SWITCH_TO names.
# Needs the window at its first-run size (1100 x 650) on the probe's screen.
geom() { xdotool getwindowgeometry --shell "$1" | sed -n "s/^$2=//p"; }
at() { xdotool mousemove $(( $(geom "$1" X) + $2 )) $(( $(geom "$1" Y) + $3 )) click 1; }
window() { # the program's visible window of that name, once there
  for _ in $(seq 300); do
    w=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.1
  done
}
at "$WID" 94 260          # Review Everything
sleep 5
at "$WID" 550 285         # a row of the list
xdotool key End
sleep 3
xdotool key ctrl+comma
opts=$(window '^Options$')
sleep 2
at "$opts" 98 19          # Storage
sleep 2
at "$opts" 425 168        # Select...
window '^Open Tessaly Database$' >/dev/null
sleep 2
xdotool type --delay 10 "$SWITCH_TO"
sleep 0.5
echo "mark switch"
xdotool key Return
