#!/bin/sh
# Runs the command with a dunst notification server on the current session bus.
dunst >/dev/null 2>&1 &
server=$!
tries=0
until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then echo "dunst did not start" >&2; kill "$server"; exit 1; fi
  sleep 0.1
done
"$@"
status=$?
kill "$server"
wait "$server" 2>/dev/null
exit $status
