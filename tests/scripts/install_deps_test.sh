#!/usr/bin/env bash
# scripts/install-deps.sh on a machine that has every package already: it
# must find them all installed and call neither apt-get nor sudo. Both are
# replaced, first on PATH, by stand-ins that record the call and fail.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for tool in apt-get sudo; do
  cat >"$fake/$tool" <<STAND_IN
#!/bin/sh
echo "$tool \$*" >>"$fake/calls"
exit 1
STAND_IN
  chmod +x "$fake/$tool"
done
status=0
PATH="$fake:$PATH" bash "$source_dir/scripts/install-deps.sh" >"$fake/out" 2>&1 || status=$?
if [ -s "$fake/calls" ] || [ "$status" -ne 0 ]; then
  echo "install-deps.sh ended with status $status; its output:"
  cat "$fake/out"
  echo "calls made:"
  cat "$fake/calls" 2>/dev/null || true
  exit 1
fi
echo "every package found installed; nothing called"
