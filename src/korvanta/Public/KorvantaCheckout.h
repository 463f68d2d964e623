// Korvanta Checkout, as a host app includes it: the order, the view controller that runs a checkout,
// the delegate that receives its one result (KorvantaResult.h lists what the result holds), the
// gateway settings and the host's window and main queue.
#pragma once

#include "korvanta/Public/KorvantaDelegate.h"        // IWYU pragma: export
#include "korvanta/Public/KorvantaEnvironment.h"     // IWYU pragma: export
#include "korvanta/Public/KorvantaExport.h"          // IWYU pragma: export
#include "korvanta/Public/KorvantaHost.h"            // IWYU pragma: export
#include "korvanta/Public/KorvantaOrder.h"           // IWYU pragma: export
#include "korvanta/Public/KorvantaResult.h"          // IWYU pragma: export
#include "korvanta/Public/KorvantaVersion.h"         // IWYU pragma: export
#include "korvanta/Public/KorvantaViewController.h"  // IWYU pragma: export
#include "korvanta/Public/SIInfo.h"                  // IWYU pragma: export
#include "korvanta/Public/Version.h"                 // IWYU pragma: export
