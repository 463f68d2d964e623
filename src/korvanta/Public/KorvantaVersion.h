// The framework's version: the one place it is written. The build reads it from here for the
// package, the library's SOVERSION and the pkg-config file.
#pragma once

#define KORVANTA_VERSION_MAJOR 1
#define KORVANTA_VERSION_MINOR 0
#define KORVANTA_VERSION_PATCH 0
#define KORVANTA_VERSION_STRING "1.0.0"
