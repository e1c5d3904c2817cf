// The fuzz targets' check: a broken invariant is named on standard error and
// stops the run with __builtin_trap, so libFuzzer keeps the input.
#pragma once

#include <cstdio>

#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s: failed: %s\n", __FILE__, #condition);          \
      __builtin_trap();                                                        \
    }                                                                          \
  } while (0)
