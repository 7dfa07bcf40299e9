#!/bin/sh
# Runs the command on the current (private) session bus with a gnome-keyring
# of its own, unlocked with a throwaway password, in a throwaway home.
HOME=$(mktemp -d)
export HOME
export XDG_DATA_HOME="$HOME/data" XDG_RUNTIME_DIR="$HOME/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '%s' 'keyring test password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon ends with the session bus it belongs to.
"$@"
status=$?
rm -rf "$HOME"
exit $status
