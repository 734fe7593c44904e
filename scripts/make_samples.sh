#!/usr/bin/env bash
# Writes the sample PDF documents in samples/: the essay made by our PDF writer and an encrypted
# copy made with qpdf. The results are kept in the repository; the viewer never runs this.
set -euo pipefail
cd "$(dirname "$0")/.."

user_password=reader
owner_password=librarian

scripts/setup.sh --tests
cmake --preset release >/dev/null
cmake --build --preset release --target folian_test_support folian_platform

build=build/release
tool="$build/scripts/make_samples"
mkdir -p "$(dirname "$tool")"
# shellcheck disable=SC2046  # pkg-config prints several flags
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Isrc -Itests scripts/make_samples.cpp -o "$tool" \
  "$build/tests/libfolian_test_support.a" "$build/src/libfolian_platform.a" \
  $(pkg-config --libs fontconfig freetype2 icu-uc libpng)

"$tool" samples/on-reading-slowly.pdf
rm -f samples/on-reading-slowly-locked.pdf
qpdf --encrypt "$user_password" "$owner_password" 256 -- \
  samples/on-reading-slowly.pdf samples/on-reading-slowly-locked.pdf
echo "make_samples: wrote samples/on-reading-slowly.pdf and samples/on-reading-slowly-locked.pdf"
