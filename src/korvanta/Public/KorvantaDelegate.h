// KorvantaDelegate: how the host app receives the one result of a checkout.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "korvanta/Public/KorvantaExport.h"
#include "korvanta/Public/KorvantaResult.h"

namespace korvanta {

// The checkout holds its delegate weakly: a host that lets it go before the result gets no call.
class KORVANTA_EXPORT KorvantaDelegate {
  public:
    virtual ~KorvantaDelegate() = default;

    // Called once per checkout, on the main queue, on a turn after the checkout has been torn down.
    // The response is a JSON object whose keys korvanta/Public/KorvantaResult.h lists for each
    // ending: the framework's own failures carry "statusCode" (KorvantaStatus: 104, 105 or 106) and
    // "statusMessage"; a gateway outcome (status check, abort) carries "statusCode", "data" and,
    // unless the code is 0, "statusMessage"; a paid checkout's return marker carries "encResp" alone.
    virtual void onTransactionResponse(const std::optional<nlohmann::json>& response) = 0;
};

}  // namespace korvanta
