#!/usr/bin/env bash
# Builds everything and runs every test. NUTRIMIX_SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer; NUTRIMIX_WERROR=1 makes
# warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
san=${NUTRIMIX_SANITIZE:-0}
werror=${NUTRIMIX_WERROR:-0}
build=build-test
[ "$san" = 1 ] && build=build-san
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DNUTRIMIX_SANITIZE=$([ "$san" = 1 ] && echo ON || echo OFF) \
  -DNUTRIMIX_WERROR=$([ "$werror" = 1 ] && echo ON || echo OFF) >/dev/null
ninja -C "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
