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

// Marks a function of the harness's own checking, which must not steer the
// fuzzing or take its time: it gets no coverage instrumentation (no edges,
// no comparison callbacks, so libFuzzer neither counts its branches as
// progress nor spends its samples and dictionary on the harness's own
// comparisons) and no sanitizer checks of its own reads and arithmetic
// (only the code under test is being checked, and the loops stay plain).
// FUZZ_HARNESS_ONLY keeps the function out of line, so that it is not taken
// into an instrumented caller and instrumented there; the game's inline
// functions it calls (LineEditor::Key and the like) stay out of line as
// well, since the compiler takes no instrumented function into an
// uninstrumented one, so the code under test keeps all of its
// instrumentation. FUZZ_HARNESS_INLINE is for the small helpers of such
// functions.
#define FUZZ_HARNESS_ATTRIBUTES no_sanitize("coverage", "address", "undefined")
#define FUZZ_HARNESS_ONLY __attribute__((FUZZ_HARNESS_ATTRIBUTES, noinline))
#define FUZZ_HARNESS_INLINE __attribute__((FUZZ_HARNESS_ATTRIBUTES, always_inline)) inline
