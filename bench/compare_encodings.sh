#!/usr/bin/env bash
# Paginates the same Russian prose in UTF-8 (the anchor: the device's own decoding), Windows-1251
# and UTF-16LE (decoded by ICU's converters, found by the charset detector and the byte-order
# mark), and the same size of English prose in UTF-8, in one run on one machine: CPU time and peak
# resident memory of each, and the ratios to the Russian UTF-8 run.
#
# Usage: bench/compare_encodings.sh [BUILD_DIR] [MIB]   (default: build/release, 30; RUNS=3)
#
# As compare_fold.sh: every run at nice 19 under GNU time, the texts alternately, medians
# over RUNS runs with the smallest CPU time beside them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
mib=${2:-30}
runs=${RUNS:-3}
paginate=$build/bench/folian-paginate
make_sample=$build/bench/folian-make-sample
gnu_time=/usr/bin/time
for tool in "$paginate" "$make_sample" "$gnu_time" iconv nice; do
  command -v "$tool" >/dev/null || { echo "compare_encodings: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The Russian sample doubled until it passes the size, then cut back to it at a line end.
cp "$root/samples/languages/russian-utf8.txt" "$work/russian.txt"
while [ "$(stat -c %s "$work/russian.txt")" -lt $((mib << 20)) ]; do
  cat "$work/russian.txt" "$work/russian.txt" >"$work/double.txt"
  mv "$work/double.txt" "$work/russian.txt"
done
head -c $((mib << 20)) "$work/russian.txt" | sed '$d' >"$work/utf8.txt"
iconv -f UTF-8 -t WINDOWS-1251 "$work/utf8.txt" >"$work/cp1251.txt"
# iconv's UTF-16 writes a byte-order mark and the machine's order (little-endian here).
iconv -f UTF-8 -t UTF-16 "$work/utf8.txt" >"$work/utf16.txt"
"$make_sample" text "$mib" "$work/english.txt"

# shellcheck source=bench/gnu_time.sh
source "$root/bench/gnu_time.sh"

texts=(utf8 cp1251 utf16 english)
for _ in $(seq "$runs"); do
  for text in "${texts[@]}"; do timed "$text" "$paginate" "$work/$text.txt"; done
done

echo "runs=$runs machine_load=$(cut -d' ' -f1 /proc/loadavg) cpus=$(nproc) size_MiB=$mib (UTF-8 Russian)"
anchor=$(median "$work/utf8.times" 2)
anchor_best=$(least "$work/utf8.times" 2)
for text in "${texts[@]}"; do
  cpu=$(median "$work/$text.times" 2)
  best=$(least "$work/$text.times" 2)
  screens=$(grep -o 'screens=[0-9]*' "$work/$text.out" | head -n 1 | cut -d= -f2)
  echo "$text bytes=$(stat -c %s "$work/$text.txt") cpu_ms=$cpu best_cpu_ms=$best" \
    "rss_KiB=$(median "$work/$text.times" 3) screens=$screens" \
    "ratio_to_utf8=$(ratio "$cpu" "$anchor")x best_ratio=$(ratio "$best" "$anchor_best")x"
done
