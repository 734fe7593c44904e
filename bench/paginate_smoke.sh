#!/usr/bin/env bash
# Runs folian-paginate --verify on small documents of both kinds under each profile and code page,
# and checks that open failures end with the source's message and a non-zero status.
# Usage: paginate_smoke.sh FOLIAN_PAGINATE FOLIAN_MAKE_SAMPLE
set -uo pipefail

paginate=$1
make_sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Hand-wrapped lines with CRLF, a long paragraph, blank lines and non-ASCII UTF-8.
{
  for i in $(seq 1 60); do
    printf 'Line %d of the story, where the traveller crossed the river\r\n' "$i"
    printf 'and looked back at the town. Caf\xc3\xa9 \xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d \xe2\x82\xac5.\r\n\r\n'
  done
  for i in $(seq 1 40); do printf 'A single long paragraph keeps going without any break at all, sentence %d. ' "$i"; done
  printf '\n'
  # Old Mac line ends, NUL bytes, and lines whose wrapping leaves one or two characters at their end.
  for i in $(seq 1 30); do
    printf 'Old Mac line %d\rends with a carriage return, a NUL\000 inside.\r' "$i"
    printf '%*s erat in\n' "$((i * 3))" "$(printf 'w%.0s' $(seq 1 $((i * 3))))"
  done
} >"$work/story.txt"
"$make_sample" pdf 3 "$work/three.pdf" || fail "cannot write the sample PDF"
printf 'this is not a PDF document\n' >"$work/damaged.pdf"

# Documents that paginate: arguments for folian-paginate, one case a line.
verify_cases=(
  "$work/story.txt"
  "--ignore-line-breaks 1 $work/story.txt"
  "--codepage 1252 --device smartphone-classic $work/story.txt"
  "--device pocketpc --ignore-line-breaks 0 $work/story.txt"
  "$work/three.pdf"
  "--device smartphone-classic --ignore-line-breaks 0 $work/three.pdf"
)
for case in "${verify_cases[@]}"; do
  # shellcheck disable=SC2086 # the case is a list of words
  if ! output=$("$paginate" --verify $case 2>&1); then
    fail "[$case] exit status: $output"
  elif ! grep -Eq '^screens=[1-9][0-9]* first_ms=[0-9.]+ total_ms=[0-9.]+$' <<<"$output"; then
    fail "[$case] no result line: $output"
  elif ! grep -qx 'verify=ok' <<<"$output"; then
    fail "[$case] not verified: $output"
  else
    passes=$((passes + 1))
  fi
done

# Documents that do not open: the file, then what standard error must say.
error_cases=(
  "$work/missing.txt|Can't open the file"
  "$work/damaged.pdf|openStatus -301"
  "$work/missing.pdf|openStatus -301"
)
for case in "${error_cases[@]}"; do
  file=${case%%|*}
  message=${case#*|}
  if "$paginate" "$file" >"$work/out" 2>"$work/err"; then
    fail "[$file] opened"
  elif ! grep -qF "$message" "$work/err"; then
    fail "[$file] standard error lacks '$message': $(cat "$work/err")"
  elif [ -s "$work/out" ]; then
    fail "[$file] printed a result: $(cat "$work/out")"
  else
    passes=$((passes + 1))
  fi
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
