#!/usr/bin/env bash
# Installs what is missing, builds the agenda, prepares a demo practice in
# demo/ (kept between runs) and starts the agenda on it with agenda number 1.
# Without a display the agenda starts on a virtual screen and a screenshot
# of it is written to demo/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_TARGETS="cadrelle cadrelle-cipher cadrelle-mdbread make-demo knobfest bevelon gaugery cp-mdb" bash scripts/build.sh
BIN="$PWD/${BUILD_DIR:-build}/bin"
DEMO="$PWD/demo"
if [ ! -f "$DEMO/Agenda.ini" ]; then
  "$BIN/make-demo" "$DEMO" >/dev/null
  echo "Demo practice prepared in demo/"
fi
# The operator table of the SMS settings lives in the program folder.
mkdir -p "$DEMO/System"
[ -f "$DEMO/System/Opérateurs.txt" ] || cp reminders/modSMSOperateurs.txt "$DEMO/System/Opérateurs.txt"
# So does the postal-code base that the patient forms read (built from the
# codes-postaux data); it is replaced when the build has a newer one.
cp -u "$BIN/System/cp.mdb" "$DEMO/System/cp.mdb"
# And the map page's template.
cp -u "$BIN/System/Maps.htm" "$DEMO/System/Maps.htm"
# And the bitmaps of the custom-icons example.
mkdir -p "$DEMO/Icons"
cp -u "$BIN"/Icons/*.bmp "$DEMO/Icons/"
# The launcher's command line: the agenda number, enciphered with the key of
# demo/Agenda.ini.
ARG=$(CADRELLE_HOME="$DEMO" "$BIN/cadrelle-cipher" encrypt 1)
export CADRELLE_HOME="$DEMO"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/cadrelle" "$ARG"
fi
echo "No display: starting the agenda on a virtual screen for a screenshot."
rm -f "$DEMO/screenshot.png"
CADRELLE_SCREENSHOT="$DEMO/screenshot.png" \
  xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$BIN/cadrelle" "$ARG"
if [ -f "$DEMO/screenshot.png" ]; then
  echo "Screenshot of the agenda: demo/screenshot.png"
else
  echo "The agenda did not paint its window; see the messages above." >&2
  exit 1
fi
