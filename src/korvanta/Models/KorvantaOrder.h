// KorvantaOrder: a public value type; its definition is the host's (korvanta/Public/KorvantaOrder.h).
// The order in use lives in the module-wide state (korvanta/State/ModuleState.h).
#pragma once

#include "korvanta/Public/KorvantaOrder.h"  // IWYU pragma: export
