#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all. Each prints its
# "ratio NAME VALUE" lines: a measure beside a floor taken in the same run.
# Window measures need a window system: without a display they run under a
# virtual X server when xvfb-run is there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCADRELLE_BUILD_BENCH=ON \
  -DCADRELLE_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR"
# The benchmarks' temporary folders (store copies, settings files) go in a
# folder of this run, removed at the end however the run ends.
TMPDIR=$(mktemp -d)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
run() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$@"
  else
    "$@"
  fi
}
for b in "$BUILD_DIR"/bin/bench_* "$BUILD_DIR"/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  run "$b" --benchmark_min_time=0.2 --benchmark_color=false | grep -aoE "(ratio|occurrences-per-second) .*" || true
done
