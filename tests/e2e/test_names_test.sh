#!/usr/bin/env bash
# Every parameterised test is named by its case, not by a number or the
# bytes of its parameter, so that a failing case reads as itself and keeps
# its name from build to build.
set -euo pipefail
bin_dir=$(dirname "$NUTRIMIX_BIN")
bad=0
for t in "$bin_dir"/*_tests; do
  while IFS= read -r line; do
    name=${line%%#*}
    name=${name// /}
    if [[ $name =~ /[0-9]+$ || $line =~ [0-9]+-byte\ object ]]; then
      echo "FAIL: $(basename "$t"): unreadable name: $line" >&2
      bad=1
    fi
  done < <("$t" --gtest_list_tests | grep -F '# GetParam()')
done
((bad == 0)) || exit 1
echo "test names: ok"
