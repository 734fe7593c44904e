#!/usr/bin/env bash
# Times the viewer's search for a word that the document does not hold, over the whole document,
# against an anchor run on the same file in the same run: a whole `pdftotext` run for a 2,500-page
# PDF document, a `grep -c` run for 200 MiB of plain text. Ours and the anchor run alternately,
# RUNS times (default 3), and every figure is printed, then the medians and their ratios.
#
# Usage: bench/compare_search.sh [BUILD_DIR]     (default: build/release; RUNS=3, WORD=lighthouse,
#        PDF_PAGES=2500, TEXT_MIB=200)
#
# folian-search's search_ms is the search alone (from Find to its message), pagination done; the
# anchors are whole processes, start included. Goals: PDF <= 1.5x pdftotext, text <= 2x grep -c.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-3}
word=${WORD:-lighthouse}
pages=${PDF_PAGES:-2500}
mib=${TEXT_MIB:-200}
search=$build/bench/folian-search
make_sample=$build/bench/folian-make-sample
for tool in "$search" "$make_sample" pdftotext grep; do
  command -v "$tool" >/dev/null || { echo "compare_search: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_sample" pdf "$pages" "$work/book.pdf"
"$make_sample" text "$mib" "$work/book.txt"
# The page cache holds both files for every run, the first included.
cat "$work/book.pdf" "$work/book.txt" >/dev/null

# timed COMMAND...: runs the command, prints its wall-clock and processor (user + system)
# milliseconds; its output goes to $work/last.out. grep's status 1 (no line matched) is not a
# failure.
timed() {
  local TIMEFORMAT='%R %U %S' times status=0
  times=$({ time "$@" >"$work/last.out" 2>"$work/last.err"; } 2>&1) || status=$?
  if [ "$status" -gt 1 ] || { [ "$status" -eq 1 ] && [ "$1" != grep ]; }; then
    echo "compare_search: $* failed: $(cat "$work/last.err")" >&2
    exit 1
  fi
  awk '{ printf "%.1f %.1f", $1 * 1000, ($2 + $3) * 1000 }' <<<"$times"
}

# field NAME: the value of NAME=value in folian-search's line in $work/last.out.
field() { grep -o "$1=[^ ]*" "$work/last.out" | cut -d= -f2; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

: >"$work/pdftotext"; : >"$work/pdf"; : >"$work/grep"; : >"$work/text"; : >"$work/text_case"
echo "runs=$runs word=$word machine_load=$(cut -d' ' -f1 /proc/loadavg)"
for run in $(seq "$runs"); do
  times=$(timed pdftotext "$work/book.pdf" "$work/book-pdftotext.txt")
  read -r anchor anchor_cpu <<<"$times"
  timed "$search" "$work/book.pdf" "$word" >/dev/null
  ours=$(field search_ms)
  echo "run=$run pdf_${pages}_pages pdftotext_ms=$anchor pdftotext_cpu_ms=$anchor_cpu search_ms=$ours" \
    "search_cpu_ms=$(field search_cpu_ms) waited_ms=$(field waited_ms) screens=$(field screens)" \
    "extractions=$(field extractions) result=$(field result) x=$(ratio "$ours" "$anchor")"
  echo "$anchor" >>"$work/pdftotext"
  echo "$ours" >>"$work/pdf"

  times=$(timed grep -c "$word" "$work/book.txt")
  read -r anchor anchor_cpu <<<"$times"
  timed "$search" "$work/book.txt" "$word" >/dev/null
  ours=$(field search_ms)
  ours_cpu=$(field search_cpu_ms)
  timed "$search" --match-case "$work/book.txt" "$word" >/dev/null
  ours_case=$(field search_ms)
  echo "run=$run text_${mib}_MiB grep_c_ms=$anchor grep_c_cpu_ms=$anchor_cpu search_ms=$ours search_cpu_ms=$ours_cpu" \
    "match_case_search_ms=$ours_case screens=$(field screens) result=$(field result) x=$(ratio "$ours" "$anchor")" \
    "x_match_case=$(ratio "$ours_case" "$anchor")"
  echo "$anchor" >>"$work/grep"
  echo "$ours" >>"$work/text"
  echo "$ours_case" >>"$work/text_case"
done

pdftotext_ms=$(median <"$work/pdftotext")
pdf_ms=$(median <"$work/pdf")
grep_ms=$(median <"$work/grep")
text_ms=$(median <"$work/text")
text_case_ms=$(median <"$work/text_case")
echo "median pdf_${pages}_pages pdftotext_ms=$pdftotext_ms search_ms=$pdf_ms x=$(ratio "$pdf_ms" "$pdftotext_ms") goal=1.5x"
echo "median text_${mib}_MiB grep_c_ms=$grep_ms search_ms=$text_ms x=$(ratio "$text_ms" "$grep_ms")" \
  "match_case_search_ms=$text_case_ms x_match_case=$(ratio "$text_case_ms" "$grep_ms") goal=2x"
