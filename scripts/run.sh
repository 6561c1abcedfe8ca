#!/usr/bin/env bash
# Builds the program and runs it in run/, a ready directory made from data/.
# Files already in run/ (the user's Pantry, changed colours) are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-release nutrimix >/dev/null
mkdir -p run
for f in data/*; do
  [ -e "run/$(basename "$f")" ] || cp -p "$f" run/
done
cd run
exec ../build-release/nutrimix "$@"
