#!/usr/bin/env bash
# Start-up with a stored session: an empty database and the large one, in turns in one run.
#
#   bench/startup_homes.sh <build folder> [runs]
#
# In a D-Bus session with a throwaway keyring of its own, prepares two homes with
# `local_db_bench --prepare-home` (a stored session, the cached profile, the database made with
# the keyring's key; the second with 100,000 patients, 300,000 visits and 20,000 medicines), then
# runs `startup_bench --until-figures` over both under xvfb-run. The build's backend address
# should refuse connections (for example http://supabase.localhost:9): the profile read at start
# then fails at once and the cached profile opens the dashboard, as it does offline. The build
# needs some publishable key too (-DSUPABASE_ANON_KEY=offline-bench-key), or the program stops at
# its configuration check.
set -euo pipefail
build="$(readlink -f "${1:?usage: startup_homes.sh <build folder> [runs]}")"
runs="${2:-9}"
work="$(mktemp -d /tmp/tovira-startup.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/keyring-home" "$work/empty" "$work/large"
mkdir -p -m 0700 "$work/runtime"
# The keyring's password only creates and unlocks it; it dies with the run.
TOVIRA_KEYRING_PASSWORD="$(head -c 24 /dev/urandom | base64)" HOME="$work/keyring-home" \
  XDG_DATA_HOME="$work/keyring-home/.local/share" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- bash -c '
    set -euo pipefail
    printf "%s" "$TOVIRA_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    unset TOVIRA_KEYRING_PASSWORD
    build="$1"; work="$2"; runs="$3"
    "$build/bench/local_db_bench" --prepare-home "$work/empty"
    "$build/bench/local_db_bench" --prepare-home "$work/large" --large
    unset QT_QPA_PLATFORM
    xvfb-run -a -s "-screen 0 1280x800x24" "$build/bench/startup_bench" "$build/host/tovira" "$runs" \
      --until-figures --home "$work/empty" --home "$work/large"' run "$build" "$work" "$runs"
