// The framework's exported version symbols.
#include "korvanta/Public/Version.h"

#include "korvanta/Public/KorvantaVersion.h"

// Turns the version macros into a double and a text; major 1 and minor 0 paste into 1.0.
#define KORVANTA_TEXT(x) #x
// The extra level expands the argument first; otherwise # would quote the macro's name.
#define KORVANTA_NUMBER_TEXT(x) KORVANTA_TEXT(x)
#define KORVANTA_DECIMAL(major, minor) major##.##minor
#define KORVANTA_NUMBER(major, minor) KORVANTA_DECIMAL(major, minor)

extern "C" {
const double KorvantaRuzedSDKVersionNumber = KORVANTA_NUMBER(KORVANTA_VERSION_MAJOR, KORVANTA_VERSION_MINOR);
const unsigned char KorvantaRuzedSDKVersionString[] =
    "@(#)PROGRAM:KorvantaRuzedSDK  PROJECT:KorvantaRuzedSDK-" KORVANTA_NUMBER_TEXT(
        KORVANTA_VERSION_MAJOR) "\n";
}
