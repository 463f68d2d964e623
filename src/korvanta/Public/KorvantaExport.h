// KORVANTA_EXPORT marks what the shared library exports: the public surface and nothing else (the
// rest of the framework is compiled with hidden visibility).
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define KORVANTA_EXPORT __attribute__((visibility("default")))
#else
#define KORVANTA_EXPORT
#endif
