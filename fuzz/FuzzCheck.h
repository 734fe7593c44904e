// What the fuzz targets share: a check that stops the run with the rule it found broken.
#pragma once

#include <cstdio>
#include <cstdlib>

// Aborts with `what` on standard error when `condition` fails, so libFuzzer keeps the input.
inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}
