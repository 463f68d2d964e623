// KorvantaOrder, as a host app includes it: the order record and the current order it becomes.
#pragma once

#include "korvanta/Models/KorvantaOrder.h"  // IWYU pragma: export
#include "korvanta/State/ModuleState.h"     // IWYU pragma: export
