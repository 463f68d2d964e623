// The platform window behind a host's KorvantaWindow, for the customer's driver.
#pragma once

#include <memory>

#include "kit/Window.h"
#include "korvanta/Public/KorvantaHost.h"

namespace korvanta {

class KorvantaViewController;

// The window `window` shows its screens in; null once it is gone. Main thread only.
std::shared_ptr<kit::Window> platformWindowOf(const KorvantaWindow& window);
// The checkout a host's window presented last (dismissed since, or not), while the host holds it;
// null for a window that is no host's.
std::shared_ptr<KorvantaViewController> lastCheckoutIn(const kit::Window& window);
// Whether the checkout a host's window presented last has ended, also once the host has let it go.
bool lastCheckoutEndedIn(const kit::Window& window);

}  // namespace korvanta
