#!/usr/bin/env bash
# Runs a command under an Xvfb server of its own. The server picks a free display number itself
# (-displayfd), so runs that start at the same moment never race for the same number.
set -euo pipefail
folder=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 640x800x24 -nolisten tcp 3>"$folder/display" 2>"$folder/log" &
server=$!
# A busy machine can take many seconds to start the server.
for _ in $(seq 300); do
  [ -s "$folder/display" ] && break
  sleep 0.1
done
if [ ! -s "$folder/display" ]; then
  echo "with_xvfb: the X server did not start" >&2
  cat "$folder/log" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$folder/display")" "$@"
