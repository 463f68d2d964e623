// SIInfo: a public value type; its definition is the host's (korvanta/Public/SIInfo.h).
#pragma once

#include "korvanta/Public/SIInfo.h"  // IWYU pragma: export
