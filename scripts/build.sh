#!/usr/bin/env bash
# Configures and builds Cadrelle into ./build (or $BUILD_DIR); extra
# arguments go to CMake; $BUILD_TARGETS, when set, limits what is built.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Debug information is line tables only (-g1): a backtrace still names every
# function, file and line, and the build takes a fifth of the disk and links
# much faster than with full debug information.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADRELLE_WERROR=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
