// KorvantaDelegate: how the host app receives the one result of a checkout.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace korvanta {

// The checkout holds its delegate weakly: a host that lets it go before the result gets no call.
class KorvantaDelegate {
  public:
    virtual ~KorvantaDelegate() = default;

    // Called once per checkout, on the main queue, on a turn after the checkout has been torn down.
    // The response is a JSON object, or absent: the framework's own failures carry "statusCode"
    // (104, 105 or 106) and "statusMessage"; a gateway outcome carries "statusCode", "data" and,
    // unless the code is 0, "statusMessage"; the gateway's final payment page adds "encResp".
    virtual void onTransactionResponse(const std::optional<nlohmann::json>& response) = 0;
};

}  // namespace korvanta
