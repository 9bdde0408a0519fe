#!/bin/sh
# Runs a Windows program under wine: on the tests' shared Xvfb when the fixture started one,
# else on the caller's display, else on a throwaway Xvfb. The screen must hold a 1920x1080
# window at 144 DPI. WINEPREFIX comes from the caller.
export WINEDEBUG="${WINEDEBUG:--all,err+module}"
shared="$WINEPREFIX.display"
if [ -s "$shared" ]; then
  DISPLAY=":$(cat "$shared")" exec wine "$@"
fi
[ -n "$DISPLAY" ] && exec wine "$@"
exec xvfb-run -a -s "-screen 0 2560x1600x24" wine "$@"
