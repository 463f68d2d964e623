// SIInfo, as a host app includes it: the standing instruction an order may carry.
#pragma once

#include "korvanta/Models/SIInfo.h"  // IWYU pragma: export
