#!/usr/bin/env bash
# scripts/deps.sh where there is no dpkg-query: a PATH of our own shims,
# made from the tools of this machine, stands for another system.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

dir=$(mktemp -d /tmp/nutrimix-deps.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
for tool in bash cat sed cmake ninja pkg-config g++ tmux man Xvfb xterm xdotool; do
  ln -s "$(command -v "$tool")" "$dir/bin/$tool"
done

# run NAME: deps.sh on the shims; its status in $dir/NAME.status
run() {
  local status=0
  PATH=$dir/bin bash "$NUTRIMIX_SOURCE/scripts/deps.sh" >"$dir/$1.out" 2>"$dir/$1.err" || status=$?
  echo "$status" >"$dir/$1.status"
}

run all
[ "$(cat "$dir/all.status")" = 0 ] || fail "all tools there, status $(cat "$dir/all.status"): $(cat "$dir/all.err")"
for p in g++ cmake ninja-build pkg-config libncurses-dev libpng-dev libsixel-dev libgtest-dev tmux; do
  grep -q "^  $p " "$dir/all.out" || fail "$p is not in the list"
done
[ ! -s "$dir/all.err" ] || fail "notes with every tool there: $(cat "$dir/all.err")"

# Without tmux: a note, and the run goes on.
rm "$dir/bin/tmux"
run no_tmux
[ "$(cat "$dir/no_tmux.status")" = 0 ] || fail "without tmux the run ended"
grep -q tmux "$dir/no_tmux.err" || fail "no note about tmux"

# Without ninja, or with an old CMake: the run ends, saying what is missing.
rm "$dir/bin/ninja"
run no_ninja
[ "$(cat "$dir/no_ninja.status")" = 1 ] || fail "without ninja, status $(cat "$dir/no_ninja.status")"
grep -qx "not found: ninja" "$dir/no_ninja.err" || fail "ninja not named: $(cat "$dir/no_ninja.err")"
ln -s "$(command -v ninja)" "$dir/bin/ninja"
rm "$dir/bin/cmake"
printf '#!/bin/bash\necho "cmake version 3.22.1"\n' >"$dir/bin/cmake"
chmod +x "$dir/bin/cmake"
run old_cmake
[ "$(cat "$dir/old_cmake.status")" = 1 ] || fail "with CMake 3.22, status $(cat "$dir/old_cmake.status")"
grep -qF "CMake 3.25 (found 3.22)" "$dir/old_cmake.err" || fail "old CMake not named: $(cat "$dir/old_cmake.err")"
