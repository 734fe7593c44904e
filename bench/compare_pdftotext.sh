#!/usr/bin/env bash
# Compares PDF pagination with pdftotext on the same generated 500-page document, in one run on
# one machine, and reports the 50 MiB plain-text pagination beside it. A one-page document run the
# same way gives the fixed cost of starting each program, so that the cost per page can be told
# apart from it. A 2,500-page document is paginated with one extractor per core (the default) and
# with one extractor, alternately with pdftotext, LARGE_RUNS times each.
#
# Usage: bench/compare_pdftotext.sh [BUILD_DIR]     (default: build/release; RUNS=5, LARGE_RUNS=3)
#
# Every command runs at the lowest normal priority (nice 19), the pagination worker's, so
# that other load on the machine slows both sides alike. Wall and CPU time (user + system) are
# taken by bash's `time`; the figures are medians over RUNS runs, taken alternately. Beside them,
# `others_ms` is the CPU time that other processes took while the command ran (from /proc/stat):
# near 0 when the machine was quiet. With QUIET_WAIT=1 every command waits first (at most 10
# minutes) until both the CPUs have been 90% idle for 2 seconds, for a machine shared with bursts
# of other work.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-5}
large_runs=${LARGE_RUNS:-3}
paginate=$build/bench/folian-paginate
make_sample=$build/bench/folian-make-sample
for tool in "$paginate" "$make_sample" pdftotext nice nproc; do
  command -v "$tool" >/dev/null || { echo "compare_pdftotext: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_sample" pdf 2500 "$work/large.pdf"
"$make_sample" pdf 500 "$work/book.pdf"
"$make_sample" pdf 1 "$work/page.pdf"
"$make_sample" text 50 "$work/book.txt"

ticks_per_s=$(getconf CLK_TCK)

# busy_ms: the CPU time all processes have used since boot (user, nice, system, irq, softirq,
# steal), in milliseconds.
busy_ms() {
  awk -v hz="$ticks_per_s" '/^cpu / { print ($2 + $3 + $4 + $7 + $8 + $9) * 1000 / hz; exit }' /proc/stat
}

# idle_percent SECONDS: how idle the CPUs were over the next SECONDS.
idle_percent() {
  local before after
  before=$(awk '/^cpu / { print $5 + $6, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9; exit }' /proc/stat)
  sleep "$1"
  after=$(awk '/^cpu / { print $5 + $6, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9; exit }' /proc/stat)
  awk -v b="$before" -v a="$after" 'BEGIN { split(b, x, " "); split(a, y, " "); print int(100 * (y[1] - x[1]) / (y[2] - x[2] + 1e-9)) }'
}

wait_quiet() {
  [ "${QUIET_WAIT:-0}" = 1 ] || return 0
  local deadline=$((SECONDS + 600))
  while [ "$(idle_percent 2)" -lt 90 ] && [ $SECONDS -lt $deadline ]; do :; done
}

# timed NAME COMMAND...: runs the command at nice 19, appends "wall cpu others" in
# milliseconds to $work/NAME.times and its standard output to $work/NAME.out.
timed() {
  local name=$1
  shift
  wait_quiet
  local TIMEFORMAT='%R %U %S' times before after
  before=$(busy_ms)
  times=$({ time nice -n 19 "$@" >>"$work/$name.out" 2>"$work/$name.err"; } 2>&1) || {
    echo "compare_pdftotext: $* failed: $(cat "$work/$name.err")" >&2
    exit 1
  }
  after=$(busy_ms)
  awk -v b="$before" -v a="$after" '{ cpu = ($2 + $3) * 1000; others = a - b - cpu; if (others < 0) others = 0;
    printf "%.1f %.1f %.0f\n", $1 * 1000, cpu, others }' <<<"$times" >>"$work/$name.times"
}

# median FILE COLUMN
median() {
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# field FILE NAME: the median of NAME=value over the result lines of folian-paginate.
field() {
  grep -o "$2=[0-9.]*" "$1" | cut -d= -f2 | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

for _ in $(seq "$runs"); do
  timed pdftotext pdftotext "$work/book.pdf" "$work/book-pdftotext.txt"
  timed pdf "$paginate" "$work/book.pdf"
  timed pdftotext1 pdftotext "$work/page.pdf" "$work/page-pdftotext.txt"
  timed pdf1 "$paginate" "$work/page.pdf"
done
for _ in $(seq "$runs"); do timed text "$paginate" "$work/book.txt"; done
for _ in $(seq "$large_runs"); do
  timed pdftotext2500 pdftotext "$work/large.pdf" "$work/large-pdftotext.txt"
  timed pdf2500 "$paginate" "$work/large.pdf"
  timed pdf2500one "$paginate" --extractors 1 "$work/large.pdf"
done

pdftotext_wall=$(median "$work/pdftotext.times" 1)
pdftotext_cpu=$(median "$work/pdftotext.times" 2)
pdf_wall=$(median "$work/pdf.times" 1)
pdf_cpu=$(median "$work/pdf.times" 2)
pdf_total=$(field "$work/pdf.out" total_ms)
pdftotext1_wall=$(median "$work/pdftotext1.times" 1)
pdf1_wall=$(median "$work/pdf1.times" 1)
text_total=$(field "$work/text.out" total_ms)

echo "runs=$runs machine_load=$(cut -d' ' -f1 /proc/loadavg)"
echo "pdf_500_pages pdftotext wall_ms=$pdftotext_wall cpu_ms=$pdftotext_cpu others_ms=$(median "$work/pdftotext.times" 3)"
echo "pdf_500_pages folian-paginate wall_ms=$pdf_wall cpu_ms=$pdf_cpu others_ms=$(median "$work/pdf.times" 3) screens=$(field "$work/pdf.out" screens)" \
  "first_ms=$(field "$work/pdf.out" first_ms) total_ms=$pdf_total"
echo "pdf_1_page pdftotext wall_ms=$pdftotext1_wall folian-paginate wall_ms=$pdf1_wall"
# in_process: the pagination alone (total_ms) against the whole pdftotext run; per_page: both
# programs less their one-page run.
echo "pdf_ratio paginate/pdftotext wall=$(ratio "$pdf_wall" "$pdftotext_wall")x cpu=$(ratio "$pdf_cpu" "$pdftotext_cpu")x" \
  "in_process=$(ratio "$pdf_total" "$pdftotext_wall")x" \
  "per_page=$(ratio "$(awk -v a="$pdf_wall" -v b="$pdf1_wall" 'BEGIN { print a - b }')" \
    "$(awk -v a="$pdftotext_wall" -v b="$pdftotext1_wall" 'BEGIN { print a - b }')")x goal=1.15x"
large_pdftotext_wall=$(median "$work/pdftotext2500.times" 1)
large_pdftotext_cpu=$(median "$work/pdftotext2500.times" 2)
large_wall=$(median "$work/pdf2500.times" 1)
large_cpu=$(median "$work/pdf2500.times" 2)
large_one_wall=$(median "$work/pdf2500one.times" 1)
large_one_cpu=$(median "$work/pdf2500one.times" 2)
echo "pdf_2500_pages runs=$large_runs cores=$(nproc) pdftotext wall_ms=$large_pdftotext_wall cpu_ms=$large_pdftotext_cpu" \
  "others_ms=$(median "$work/pdftotext2500.times" 3)"
echo "pdf_2500_pages folian-paginate extractors=per_core wall_ms=$large_wall cpu_ms=$large_cpu" \
  "others_ms=$(median "$work/pdf2500.times" 3)" \
  "screens=$(field "$work/pdf2500.out" screens) first_ms=$(field "$work/pdf2500.out" first_ms)" \
  "total_ms=$(field "$work/pdf2500.out" total_ms)"
# --extractors 1 restarts pagination after opening: its figures include the first, cancelled, start.
echo "pdf_2500_pages folian-paginate extractors=1 wall_ms=$large_one_wall cpu_ms=$large_one_cpu" \
  "others_ms=$(median "$work/pdf2500one.times" 3)" \
  "total_ms=$(field "$work/pdf2500one.out" total_ms)"
echo "pdf_2500_ratio paginate/pdftotext wall=$(ratio "$large_wall" "$large_pdftotext_wall")x" \
  "cpu=$(ratio "$large_cpu" "$large_pdftotext_cpu")x goal_wall=0.6x" \
  "one_extractor wall=$(ratio "$large_one_wall" "$large_pdftotext_wall")x cpu=$(ratio "$large_one_cpu" "$large_pdftotext_cpu")x"
echo "text_50_MiB folian-paginate screens=$(field "$work/text.out" screens) first_ms=$(field "$work/text.out" first_ms)" \
  "total_ms=$text_total MiB_per_s=$(ratio 50000 "$text_total")"
"$paginate" --verify "$work/book.pdf" | tail -n 1 | sed 's/^/pdf_500_pages /'
