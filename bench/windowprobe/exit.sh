# Exit by Ctrl+Q and wait for the program to end. Keys go to the focused
# window: xdotool's --window sends synthetic events, which Qt ignores.
xdotool windowfocus --sync "$WID"
sleep 0.5
echo "mark quit"
xdotool key ctrl+q
for _ in $(seq 6000); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.01; done
echo "mark ended"
