#!/usr/bin/env bash
# Runs one fuzz target for HOURS (fractional hours allowed: 0.5 is half an hour) and prints its
# final statistics. New corpus entries are kept between runs in build/fuzz/corpus-long/NAME, which
# starts from the seed corpus; the seeds in fuzz/corpus/NAME stay as they are unless --merge is
# given, which then adds to them the kept entries that reach code the seeds do not (libFuzzer's
# -merge=1), for a commit. Findings go to build/fuzz/findings/NAME/ and fail the run. An input
# that runs longer than FUZZ_TIMEOUT seconds (3 unless set) is a finding: on a machine busy with
# other work a run at low priority can be held up that long by the rest, so give it more there.
#   fuzz/run-long.sh text_source 2
#   fuzz/run-long.sh registry 0.5 --merge
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != --merge ]; }; then
  echo "usage: fuzz/run-long.sh TARGET HOURS [--merge]" >&2
  exit 2
fi
name="${1%_fuzz}"
seconds="$(awk -v hours="$2" 'BEGIN { if (hours !~ /^[0-9]*\.?[0-9]+$/ || hours <= 0) exit 1; printf "%d", hours * 3600 + 0.5 }')" || {
  echo "run-long: HOURS must be a positive number, not \"$2\"" >&2
  exit 2
}
target="build/fuzz/fuzz/${name}_fuzz"
# Leaks the sanitizer cannot see through fontconfig are not findings (fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
if [ ! -x "$target" ]; then
  echo "run-long: no fuzz target $name" >&2
  exit 2
fi

corpus="build/fuzz/corpus-long/$name"
findings="build/fuzz/findings/$name"
mkdir -p "$corpus" "$findings"
options=(-max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-3}" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/")
if [ -f "fuzz/$name.dict" ]; then options+=(-dict="fuzz/$name.dict"); fi
if [ -f "fuzz/$name.options" ]; then read -r -a own <"fuzz/$name.options" && options+=("${own[@]}"); fi

echo "== $name for $seconds s, corpus $corpus ($(find "$corpus" -type f | wc -l) entries kept)"
# New entries go to the first folder only; the seeds are read from the second.
status=0
"$target" "${options[@]}" "$corpus" "fuzz/corpus/$name" || status=$?
echo "run-long: $name kept $(find "$corpus" -type f | wc -l) corpus entries in $corpus"
if [ "$status" -ne 0 ]; then
  echo "run-long: $name found a failure, kept in $findings" >&2
  exit "$status"
fi
if [ $# -eq 3 ]; then
  before="$(find "fuzz/corpus/$name" -type f | wc -l)"
  "$target" -merge=1 "${options[@]:1}" "fuzz/corpus/$name" "$corpus" 2>&1 | tail -n 3
  echo "run-long: fuzz/corpus/$name grew from $before to $(find "fuzz/corpus/$name" -type f | wc -l) entries"
fi
