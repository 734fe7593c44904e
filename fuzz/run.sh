#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for SECONDS (default 60) on a copy of its seed
# corpus (fuzz/corpus/NAME for the target NAME_fuzz), with its dictionary (fuzz/NAME.dict) and its
# own options (fuzz/NAME.options, one line of libFuzzer flags) when it has them. Fails on any
# finding, an input that takes 3 s included (an input of a few kilobytes that slow is stuck); the
# inputs that made one are kept in build/fuzz/findings/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
# Leaks the sanitizer cannot see through fontconfig are not findings (fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

passed=0
failed=0
for target in build/fuzz/fuzz/*_fuzz; do
  name="$(basename "$target" _fuzz)"
  corpus="$(mktemp -d)"
  cp -r "fuzz/corpus/$name/." "$corpus/"
  findings="build/fuzz/findings/$name"
  mkdir -p "$findings"
  options=(-max_total_time="$seconds" -timeout=3 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/")
  if [ -f "fuzz/$name.dict" ]; then options+=(-dict="fuzz/$name.dict"); fi
  if [ -f "fuzz/$name.options" ]; then read -r -a own <"fuzz/$name.options" && options+=("${own[@]}"); fi
  echo "== $name for ${seconds} s"
  if "$target" "${options[@]}" "$corpus"; then
    passed=$((passed + 1))
  else
    echo "fuzz: $name found a failure, kept in $findings" >&2
    failed=$((failed + 1))
  fi
  rm -rf "$corpus"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
