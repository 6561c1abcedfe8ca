#!/usr/bin/env bash
# Builds everything and runs every test. NUTRIMIX_SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer; NUTRIMIX_WERROR=1 makes
# warnings errors; NUTRIMIX_CXX=clang++ builds with that compiler, in a build
# directory of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
san=${NUTRIMIX_SANITIZE:-0}
werror=${NUTRIMIX_WERROR:-0}
build=build-test
[ "$san" = 1 ] && build=build-san
compiler=()
if [ -n "${NUTRIMIX_CXX:-}" ]; then
  build="$build-$(basename "$NUTRIMIX_CXX" | tr -d +)"
  compiler=(-DCMAKE_CXX_COMPILER="$NUTRIMIX_CXX")
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compiler[@]}" \
  -DNUTRIMIX_SANITIZE=$([ "$san" = 1 ] && echo ON || echo OFF) \
  -DNUTRIMIX_WERROR=$([ "$werror" = 1 ] && echo ON || echo OFF) >/dev/null
ninja -C "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
