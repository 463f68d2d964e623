// KorvantaViewController: the one view controller a host app creates and presents to run a
// checkout. It embeds the checkout screen and hands its one result to the host's delegate.
//
// Hosts hold it by shared_ptr and present it in a KorvantaWindow (korvanta/Public/KorvantaHost.h);
// its definition is the framework's own.
//
// Threading: main queue only. Ownership: the host owns the controller and dismisses it (it never
// dismisses itself); it holds the host's delegate weakly, dropping it after the one hand-over.
#pragma once

#include <memory>

#include "korvanta/Public/KorvantaDelegate.h"
#include "korvanta/Public/KorvantaExport.h"
#include "korvanta/Public/KorvantaOrder.h"

namespace korvanta {

class KorvantaViewController;

// init(korvantaOrder:andDelegate:): keeps the delegate weakly, makes `korvantaOrder` the current
// order (replacing any earlier one) and registers the framework's fonts. Nothing is validated here:
// the checkout checks the order when it starts, once the controller is presented.
KORVANTA_EXPORT std::shared_ptr<KorvantaViewController> makeKorvantaViewController(
    KorvantaOrder korvantaOrder, const std::shared_ptr<KorvantaDelegate>& andDelegate);

}  // namespace korvanta
