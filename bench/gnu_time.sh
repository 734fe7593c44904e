# Shared by the comparison scripts that time whole programs with GNU time; sourced, with $work set
# to the script's scratch folder and $gnu_time to /usr/bin/time.

# timed NAME COMMAND...: runs the command at nice 19 with its standard output in
# $work/NAME.out, and appends "wall_ms cpu_ms rss_KiB" to $work/NAME.times.
timed() {
  local name=$1
  shift
  "$gnu_time" -o "$work/$name.time" -f '%e %U %S %M' nice -n 19 "$@" >>"$work/$name.out" 2>"$work/$name.err" || {
    echo "${0##*/}: $* failed: $(cat "$work/$name.err")" >&2
    exit 1
  }
  awk '{ printf "%.0f %.0f %d\n", $1 * 1000, ($2 + $3) * 1000, $4 }' "$work/$name.time" >>"$work/$name.times"
}

# median FILE COLUMN / least FILE COLUMN
median() {
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
least() { sort -n -k"$2","$2" "$1" | head -n 1 | awk -v c="$2" '{ print $c }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
