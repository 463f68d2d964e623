// The framework's exported version symbols.
#pragma once

extern "C" {
// 1.0
extern const double KorvantaRuzedSDKVersionNumber;
// "@(#)PROGRAM:KorvantaRuzedSDK  PROJECT:KorvantaRuzedSDK-1\n", NUL-terminated.
extern const unsigned char KorvantaRuzedSDKVersionString[];
}
