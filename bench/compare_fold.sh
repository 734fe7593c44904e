#!/usr/bin/env bash
# Compares plain-text pagination with `fold -s -w 40` on the same generated prose, 30 MiB and
# 200 MiB, in one run on one machine: CPU time and peak resident memory of both programs, and the
# ratios; folian-paginate with "Ignore Line Breaks" off (the default) and on. fold breaks the same text into lines at spaces by counting characters; folian-paginate
# measures every character in the font and finds the screens.
#
# Usage: bench/compare_fold.sh [BUILD_DIR]     (default: build/release; RUNS=3)
#
# Every command runs at the lowest normal priority (nice 19), the pagination worker's, so
# that other load on the machine slows both sides alike; the programs run alternately. CPU time
# (user + system), wall time and peak resident memory are taken by GNU time (/usr/bin/time, the
# Debian package `time`); the figures are medians over RUNS runs, with the smallest CPU time
# beside them (the least disturbed run). fold writes to /dev/null.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-3}
paginate=$build/bench/folian-paginate
make_sample=$build/bench/folian-make-sample
gnu_time=/usr/bin/time
for tool in "$paginate" "$make_sample" "$gnu_time" fold nice; do
  command -v "$tool" >/dev/null || { echo "compare_fold: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(30 200)
for mib in "${sizes[@]}"; do "$make_sample" text "$mib" "$work/text_$mib.txt"; done

# shellcheck source=bench/gnu_time.sh
source "$root/bench/gnu_time.sh"

for mib in "${sizes[@]}"; do
  file=$work/text_$mib.txt
  for _ in $(seq "$runs"); do
    timed "fold_$mib" fold -s -w 40 "$file"
    rm -f "$work/fold_$mib.out"
    timed "paginate_$mib" "$paginate" "$file"
    timed "joined_$mib" "$paginate" --ignore-line-breaks 1 "$file"
  done
done

echo "runs=$runs machine_load=$(cut -d' ' -f1 /proc/loadavg) cpus=$(nproc)"
for mib in "${sizes[@]}"; do
  fold_cpu=$(median "$work/fold_$mib.times" 2)
  fold_best=$(least "$work/fold_$mib.times" 2)
  fold_rss=$(median "$work/fold_$mib.times" 3)
  echo "text_${mib}_MiB fold cpu_ms=$fold_cpu best_cpu_ms=$fold_best wall_ms=$(median "$work/fold_$mib.times" 1)" \
    "rss_KiB=$fold_rss"
  for run in paginate joined; do
    label=folian-paginate
    [ "$run" = joined ] && label="folian-paginate --ignore-line-breaks 1"
    cpu=$(median "$work/${run}_$mib.times" 2)
    best=$(least "$work/${run}_$mib.times" 2)
    rss=$(median "$work/${run}_$mib.times" 3)
    screens=$(grep -o 'screens=[0-9]*' "$work/${run}_$mib.out" | head -n 1 | cut -d= -f2)
    echo "text_${mib}_MiB $label cpu_ms=$cpu best_cpu_ms=$best wall_ms=$(median "$work/${run}_$mib.times" 1)" \
      "rss_KiB=$rss screens=$screens"
    echo "text_${mib}_MiB ratio $run/fold cpu=$(ratio "$cpu" "$fold_cpu")x best_cpu=$(ratio "$best" "$fold_best")x" \
      "goal=1.00x rss_MiB=$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') goal_rss_MiB=40"
  done
done
