#!/usr/bin/env bash
# Configures and builds Cadrelle into ./build (or $BUILD_DIR); extra
# arguments go to CMake; $BUILD_TARGETS, when set, limits what is built.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADRELLE_WERROR=ON "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
