#!/usr/bin/env bash
# Installs what is missing, builds the viewer (Release) and starts it with the arguments given:
#   ./run.sh [options] [document]       ./run.sh --help lists the options
# Builds in the project folder; the viewer runs in the caller's folder, with the document's path
# made absolute there, so that the recent list and a second start find it from anywhere.
set -euo pipefail
project="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The viewer's options that take a value as the next argument.
valued_options=" --device --scale --codepage --keys --screenshot "

args=()
value_next=false
options_ended=false
for arg in "$@"; do
  if $value_next; then
    value_next=false
  elif ! $options_ended && [ "$arg" = "--" ]; then
    options_ended=true
  elif ! $options_ended && [[ "$arg" == -* ]]; then
    [[ "$valued_options" == *" $arg "* ]] && value_next=true
  elif [ -n "$arg" ] && [[ "$arg" != /* ]]; then
    arg="$PWD/$arg"
  fi
  args+=("$arg")
done

(
  cd "$project"
  scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target folian
) >&2

exec "$project/build/release/src/folian" "${args[@]+"${args[@]}"}"
