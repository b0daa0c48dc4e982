#pragma once

#include <cstdio>
#include <cstdlib>

/**
 * What a target asserts about an input. A broken promise aborts, so the fuzzing engine keeps the
 * input and the replay driver fails; unlike assert it holds in every build.
 */
#define FUZZ_CHECK(condition, ...)                                                       \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                 \
      std::fprintf(stderr, "\n");                                                        \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
