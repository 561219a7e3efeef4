#!/usr/bin/env bash
# Configures and builds Cadrelle into ./build (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADRELLE_WERROR=ON "$@" >/dev/null
cmake --build "$BUILD_DIR"
