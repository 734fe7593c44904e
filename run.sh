#!/usr/bin/env bash
# Installs what is missing, builds the viewer (Release) and starts it with the arguments given:
#   ./run.sh [options] [document]       ./run.sh --help lists the options
# Builds in the project folder; the viewer runs in the caller's folder, so a document's relative
# path means what it means there.
set -euo pipefail
project="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

(
  cd "$project"
  scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target folian
) >&2

exec "$project/build/release/src/folian" "$@"
