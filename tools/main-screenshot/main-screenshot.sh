#!/bin/sh
# main-screenshot.sh BIN_FOLDER OUTPUT.png
#
# Prepares the demo practice in a temporary program folder with make-demo,
# starts the agenda program on it under a virtual X server (xvfb-run, screen
# 1600x900) and writes an image of the main window once the calendar has
# been painted. BIN_FOLDER is the build's bin folder (make-demo, cadrelle).
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 BIN_FOLDER OUTPUT.png" >&2
    exit 2
fi
bin=$(cd "$1" && pwd)
out=$2
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cmdline=$("$bin/make-demo" "$home/program")
XDG_CONFIG_HOME="$home/config" CADRELLE_HOME="$home/program" CADRELLE_SCREENSHOT="$out" \
    xvfb-run -a -s "-screen 0 1600x900x24" "$bin/cadrelle" "$cmdline"
test -s "$out"
echo "$out"
