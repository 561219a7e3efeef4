#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
# CADRELLE_SANITIZE=1 builds into build-sanitize (or $BUILD_DIR) with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test under
# them: a memory error, a leak or undefined behaviour fails its test. What
# is left on purpose (libraries that stay loaded for the whole run) is
# listed in scripts/sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${CADRELLE_SANITIZE:-0}" = "1" ]; then
  export BUILD_DIR=${BUILD_DIR:-build-sanitize}
  bash scripts/build.sh -DCADRELLE_BUILD_TESTS=ON -DCADRELLE_SANITIZE=ON
  supp="$(pwd)/scripts/sanitize"
  # verify_asan_link_order=0: some tests preload a small library of their own
  # before the sanitizer's runtime (a file system without hard links).
  export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:detect_stack_use_after_return=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  cd "$BUILD_DIR"
  # Instrumented programs run a few times slower: fewer at once, more time each.
  exec ctest --output-on-failure -j "$(( ($(nproc) + 1) / 2 ))" --timeout 900
fi
bash scripts/build.sh -DCADRELLE_BUILD_TESTS=ON
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
