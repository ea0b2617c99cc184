# Empty Trash from the ribbon's Tessaly page with the Inbox shown, the
# question answered with Return, then waits until the Trash is empty in
# the file (read from outside with sqlite3).
: "${TAB_X:=384}" "${TAB_Y:=153}" "${EMPTY_X:=1228}" "${EMPTY_Y:=203}"
xdotool mousemove "$TAB_X" "$TAB_Y" click 1
sleep 1
xdotool mousemove "$EMPTY_X" "$EMPTY_Y"
sleep 0.3
echo "mark empty"
xdotool click 1
sleep 1.5
echo "mark accept"
xdotool key Return
for _ in $(seq 1200); do
  [ "$(sqlite3 "$DATABASE" "select count(*) from tlitems where super_uid='GLOBAL DELETED' or deleted_flag=1" 2>/dev/null)" = 0 ] && break
  sleep 0.1
done
echo "mark stored"
