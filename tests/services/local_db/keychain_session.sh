#!/bin/bash
# Runs a command against a keyring of its own: a throwaway HOME, a private session bus and
# an unlocked gnome-keyring that is stopped again afterwards.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home"
dbus-run-session -- bash -c '
printf pw | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
  sleep 0.1
done
"$@"; rc=$?
kill "$daemon"; wait "$daemon" 2>/dev/null
exit $rc' bash "$@"
