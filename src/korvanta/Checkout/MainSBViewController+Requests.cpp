// MainSBViewController: the request prefix every form request shares, and the gateway requests of the
// checkout screen itself: VPA verification, zip lookup, abort and status check.
#include <nlohmann/json.hpp>

#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Public/KorvantaOrder.h"

namespace korvanta {

FormBody MainSBViewController::commonRequestParameters() const {
    const auto& order = currentOrder();
    FormBody body;
    body.add("currency", currency)
        .add("amount", amount)
        .add("accessCode", accessCode)
        .add("request_hash", order ? order->requestHash.value_or("") : "")
        .add("trackingId", order ? order->trackingId.value_or("") : "");
    return body;
}

}  // namespace korvanta
