#!/bin/sh
# Stops the wine server of the test prefix and the Xvfb that the setup started.
: "${WINEPREFIX:?}"
wineserver -k 2>/dev/null || true
if [ -s "$WINEPREFIX.xvfb.pid" ]; then
  kill "$(cat "$WINEPREFIX.xvfb.pid")" 2>/dev/null || true
fi
rm -f "$WINEPREFIX.xvfb.pid" "$WINEPREFIX.display" "$WINEPREFIX.display.new"
