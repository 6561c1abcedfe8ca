#!/usr/bin/env bash
# Builds the program and runs it in run/, a ready directory made from data/.
# Files already in run/ (the user's Pantry, changed colours) are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Quiet, but a failing build shows why.
if ! log=$(ninja -C build-release nutrimix 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
mkdir -p run
for f in data/*; do
  [ -e "run/$(basename "$f")" ] || cp -p "$f" run/
done
cd run
exec ../build-release/nutrimix "$@"
