// MainSBViewController: the request prefix every form request shares, and the gateway requests of the
// checkout screen itself: zip lookup, abort and status check.
#include <nlohmann/json.hpp>

#include "kit/Dispatch.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

namespace {

constexpr std::string_view abortReason = "Wish to pay through another payment mode";

}  // namespace

FormBody MainSBViewController::commonRequestParameters() const {
    const OrderValues& values = session_.order();
    const auto& order = values.korvantaOrder();
    FormBody body;
    body.add("currency", values.currency)
        .add("amount", values.amount)
        .add("accessCode", values.accessCode)
        .add("request_hash", order ? order->requestHash.value_or("") : "")
        .add("trackingId", order ? order->trackingId.value_or("") : "");
    return body;
}

void MainSBViewController::initiateAbort() {
    FormBody fields;
    fields.add("orderBankResponse", abortReason);
    sendEndingRequest(APIEndpoint::initiateAbort, fields);
}

void MainSBViewController::checkStatus() { sendEndingRequest(APIEndpoint::checkStatus, FormBody()); }

void MainSBViewController::sendEndingRequest(APIEndpoint endpoint, const FormBody& fields) {
    // One ending request at a time, and none once the checkout has ended: its answer could only be
    // dropped, and the gateway would see a second abort.
    if (endingRequestInFlight_) return;
    // Strong: an ending must reach the screen, which hands the result to the host, even when
    // nothing else holds the screen any more.
    endingRequestInFlight_ = gateway_.post(
        self(), endpoint, fields, &ServiceInterface::handleInitiateAbortResponse,
        {.overlay = true,
         .answered = [](MainSBViewController& screen) { screen.endingRequestInFlight_ = false; }},
        [](MainSBViewController& screen, nlohmann::json reply) { screen.handleStatusResponse(reply); });
}

void MainSBViewController::handleStatusResponse(const nlohmann::json& reply) {
    if (session_.hasEnded()) return;
    finishWithResult(reply);
}

}  // namespace korvanta
