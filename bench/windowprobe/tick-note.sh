# Ticks the first row of the Inbox (the list shown at start) by a click on
# its check box, then waits until the tick is stored (read from outside
# with sqlite3). Give it a file whose first Inbox row holds a large note.
: "${TICK_X:=532}" "${TICK_Y:=299}"
uid=$(sqlite3 "$DATABASE" "select uid from tlitems where tlprojects_uid='GLOBAL INBOX' and completed_dt is null and coalesce(deleted_flag, 0)=0 order by flagged desc, priority desc limit 1")
xdotool mousemove "$TICK_X" "$TICK_Y"
sleep 0.3
echo "mark tick"
xdotool click 1
for _ in $(seq 1200); do
  [ "$(sqlite3 "$DATABASE" "select completed_dt is not null from tlitems where uid='$uid'" 2>/dev/null)" = 1 ] && break
  sleep 0.1
done
echo "mark stored"
