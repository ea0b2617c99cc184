# Review Everything read and scrolled to its end (a warm page cache), then
# Exit by Ctrl+Q; waits for the program to end.
geom() { xdotool getwindowgeometry --shell "$1" | sed -n "s/^$2=//p"; }
at() { xdotool mousemove $(( $(geom "$1" X) + $2 )) $(( $(geom "$1" Y) + $3 )) click 1; }
at "$WID" 94 260          # Review Everything
sleep 5
at "$WID" 550 285         # a row of the list
xdotool key End
sleep 3
echo "mark quit"
xdotool key ctrl+q
for _ in $(seq 6000); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.01; done
echo "mark ended"
