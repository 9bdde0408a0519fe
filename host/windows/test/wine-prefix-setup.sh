#!/bin/sh
# Makes the wine prefix of the host tests once, sets what they rely on (144 DPI, the dark app
# theme, unmanaged windows: without a window manager winex11 otherwise waits 2 s for each
# destroyed window), and starts one Xvfb and one warm wine server for all of them. Programs
# on separate displays sharing one server break each other's windows, and a server started
# without a display would hand later programs a 1024x768 desktop, or none.
set -e
: "${WINEPREFIX:?}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEARCH=win64
here="$(dirname "$0")"
sh "$here/wine-stop.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
fi
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
  /v AppsUseLightTheme /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$WINEPREFIX.display.new" </dev/null >/dev/null 2>&1 &
echo $! >"$WINEPREFIX.xvfb.pid"
tries=0
until [ -s "$WINEPREFIX.display.new" ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 100 ] && { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
mv "$WINEPREFIX.display.new" "$WINEPREFIX.display"
export DISPLAY=":$(cat "$WINEPREFIX.display")"
# The server and wine's system processes stay up for the run, their fds away from ctest's.
wineserver -p </dev/null >/dev/null 2>&1
wine reg query 'HKCU\Control Panel\Desktop' </dev/null >/dev/null 2>&1
echo "wine prefix ready: $WINEPREFIX on display $DISPLAY"
