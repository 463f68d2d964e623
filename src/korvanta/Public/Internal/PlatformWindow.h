// The platform window behind a host's KorvantaWindow, for the customer's driver.
#pragma once

#include <memory>

#include "kit/Window.h"
#include "korvanta/Public/KorvantaHost.h"

namespace korvanta {

// The window `window` shows its screens in; null once it is gone. Main thread only.
std::shared_ptr<kit::Window> platformWindowOf(const KorvantaWindow& window);

}  // namespace korvanta
