// The framework's exported version symbols (their values follow korvanta/Public/KorvantaVersion.h).
#pragma once

#include "korvanta/Public/KorvantaExport.h"

extern "C" {
// 1.0
KORVANTA_EXPORT extern const double KorvantaRuzedSDKVersionNumber;
// "@(#)PROGRAM:KorvantaRuzedSDK  PROJECT:KorvantaRuzedSDK-1\n", NUL-terminated.
KORVANTA_EXPORT extern const unsigned char KorvantaRuzedSDKVersionString[];
}
