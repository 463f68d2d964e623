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

bool isSixAsciiDigits(const std::string& text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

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

OverlayToken MainSBViewController::showOverlaySoon() { return gateway_.showOverlay(self()); }

void MainSBViewController::fetchZipDetails(const std::string& zipCode, ZipCompletion completion) {
    const uint64_t lookup = gateway_.next(CheckoutGateway::Sequence::zipLookup);
    if (gateway_.hasEnded() || !isSixAsciiDigits(zipCode)) {
        kit::MainQueue::shared().async([completion] {
            if (completion) completion(false, std::nullopt);
        });
        return;
    }
    FormBody body = gateway_.commonFields();
    body.add("zipCode", zipCode);
    // Strong: the form that asked is owed its answer while the lookup is the latest.
    gateway_.send(self(), ServiceRequest().formRequest(APIEndpoint::fetchZipDetails, body),
                  &ServiceInterface::handleZipDetailsResponse,
                  {.sequence = CheckoutGateway::Sequence::zipLookup, .number = lookup},
                  [completion = std::move(completion)](MainSBViewController&, bool ok,
                                                       std::optional<ZipDetails> details) {
                      if (!completion) return;
                      std::optional<ZipCodeDetails> place;
                      if (ok && details && details->data) place = std::move(details->data->zipCodeDetails);
                      completion(place.has_value(), place);
                  });
}

void MainSBViewController::initiateAbort() {
    FormBody body = gateway_.commonFields();
    body.add("orderBankResponse", abortReason);
    sendEndingRequest(APIEndpoint::initiateAbort, body);
}

void MainSBViewController::checkStatus() {
    sendEndingRequest(APIEndpoint::checkStatus, gateway_.commonFields());
}

void MainSBViewController::sendEndingRequest(APIEndpoint endpoint, const FormBody& body) {
    // One ending request at a time, and none once the checkout has ended: its answer could only be
    // dropped, and the gateway would see a second abort.
    if (gateway_.hasEnded() || endingRequestInFlight_) return;
    endingRequestInFlight_ = true;
    // Strong: an ending must reach the screen, which hands the result to the host, even when
    // nothing else holds the screen any more. handleStatusResponse() hides the overlay.
    gateway_.send(
        self(), ServiceRequest().formRequest(endpoint, body), &ServiceInterface::handleInitiateAbortResponse,
        {.overlay = showOverlaySoon(),
         .answered = [](MainSBViewController& screen) { screen.endingRequestInFlight_ = false; }},
        [](MainSBViewController& screen, nlohmann::json reply) { screen.handleStatusResponse(reply); });
}

void MainSBViewController::handleStatusResponse(const nlohmann::json& reply) {
    if (session_.hasEnded()) return;
    finishWithResult(reply);
}

}  // namespace korvanta
