#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a fixed
# time, side by side: scripts/fuzz.sh [SECONDS [NAME...]] (20 s, every
# target). Each starts from its seeds and kept inputs in tests/fuzz/NAME/
# and from what earlier runs here found (build-fuzz/corpus/NAME). A target
# that fails prints the input that made it fail, which is left in
# build-fuzz/artifacts/NAME/: keep it in tests/fuzz/NAME/ with the fix, and
# the ordinary test suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}
shift || true
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is needed (scripts/deps.sh installs it)" >&2
  exit 1
fi
build=build-fuzz
names=("$@")
if ((${#names[@]} == 0)); then
  while IFS= read -r f; do
    n=$(basename "$f" .cpp)
    names+=("${n%_fuzz}")
  done < <(find . -path ./build\* -prune -o -name '*_fuzz.cpp' -print | sort)
fi

# Optimised but with the program's own assertions kept.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" -DNUTRIMIX_FUZZ=ON -DNUTRIMIX_WERROR=ON >/dev/null
ninja -C "$build" "${names[@]/%/_fuzz}"

# The targets that work with files do so in a folder of their own, in
# memory where that is to be had: a flush to disk per input would be most
# of their time.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/nutrimix_fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

echo "fuzzing for $secs s each: ${names[*]}"
running=0
for n in "${names[@]}"; do
  mkdir -p "$build/corpus/$n" "$scratch/$n"
  rm -rf "$build/artifacts/$n"
  mkdir -p "$build/artifacts/$n"
  (
    cd "$build"
    rc=0
    TMPDIR="$scratch/$n" "./${n}_fuzz" -max_total_time="$secs" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="artifacts/$n/" "corpus/$n" "../tests/fuzz/$n" \
      >"$scratch/$n.log" 2>&1 || rc=$?
    echo "$rc" >"$scratch/$n.rc"
  ) &
  running=$((running + 1))
  if ((running >= $(nproc))); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for n in "${names[@]}"; do
  rc=$(cat "$scratch/$n.rc")
  log="$scratch/$n.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$rc" = 0 ]; then
    printf '%-16s %10s inputs  %8s per second\n' "$n" "${runs:-?}" "${rate:-?}"
    continue
  fi
  failed=1
  echo "== $n FAILED (exit $rc)"
  grep -m 5 -e 'fuzz check failed' -e '^==[0-9]*==ERROR' -e 'runtime error:' "$log" || true
  grep -v -e '^#[0-9]' -e '^INFO:' "$log" | tail -n 30
  for a in "$build/artifacts/$n"/*; do
    [ -f "$a" ] || continue
    echo "-- input $a ($(stat -c %s "$a") bytes), base64:"
    base64 -w 76 "$a"
    echo "-- hexdump:"
    od -A d -t x1z -v "$a" | head -n 64
    echo "-- keep it: cp $a tests/fuzz/$n/"
  done
done
exit $failed
