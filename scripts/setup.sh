#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#   scripts/setup.sh            what building and running the viewer need (./run.sh)
#   scripts/setup.sh --tests    that and what the tests, benchmarks, fuzzing and CI need (./test.sh)
# Safe to run again: it does nothing when everything is there.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config libcli11-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei libicu-dev
  libpoppler-private-dev libsdl2-dev libpng-dev libmimalloc-dev file
  fonts-noto-core
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils qpdf time libx11-dev xvfb xauth
  desktop-file-utils appstream groff-base python3 lintian
  clang libclang-rt-14-dev
)

packages=("${run_packages[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
