// The framework's exported version symbols.
#include "korvanta/Public/Version.h"

extern "C" {
const double KorvantaRuzedSDKVersionNumber = 1.0;
const unsigned char KorvantaRuzedSDKVersionString[] =
    "@(#)PROGRAM:KorvantaRuzedSDK  PROJECT:KorvantaRuzedSDK-1\n";
}
