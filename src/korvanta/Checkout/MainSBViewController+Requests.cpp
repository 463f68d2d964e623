// MainSBViewController: the request prefix every form request shares, and the gateway requests of the
// checkout screen itself: VPA verification, zip lookup, abort and status check.
#include <nlohmann/json.hpp>

#include "kit/Dispatch.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {

namespace {

constexpr std::string_view abortReason = "Wish to pay through another payment mode";

// The summary's gross amount as text: a text entry unchanged, empty when absent.
std::string grossAmountOf(const std::optional<std::map<std::string, std::string>>& summary) {
    if (!summary) return "";
    auto it = summary->find("grossAmt");
    return it == summary->end() ? "" : it->second;
}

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

void MainSBViewController::showOverlaySoon() {
    // Shown on the next turn, after the tapping handler has returned; not once the checkout ended.
    auto self = this->self();
    kit::MainQueue::shared().async([self] {
        if (!self->ended_) LoadingOverlay::shared().showOverlay(self->view());
    });
}

// Each reply moves its hold on the screen over to the main queue, so that the screen is never
// released on a session's queue.

void MainSBViewController::verifyVPA(const std::string& virtualAddress, const std::string& gatewayId,
                                     VerifyVPACompletion completion) {
    if (ended_) return;
    showOverlaySoon();
    const auto& settings = currentMerchantSettings;
    FormBody body = commonRequestParameters();
    body.add("merchantId", merchantId)
        .add("cardType", "UPI")
        .add("gatewayId", gatewayId)
        .add("paymentOption", optionCode::upi)
        .add("netAmt", amount)
        .add("cardName", "UPI")
        .add("settingAllowvpa", settings ? settings->settingAllowVpa.value_or("") : "")
        .add("grossAmt", grossAmountOf(viewDetailsDict))
        .add("allowVPA", settings ? settings->allowVerifyVPAs.value_or("") : "")
        .add("virtualAddress", virtualAddress);

    auto self = this->self();
    ServiceRequest().execute(
        ServiceRequest().formRequest(APIEndpoint::verifyVPA, body),
        [self, completion = std::move(completion)](bool success, const nlohmann::json& json,
                                                   std::optional<kit::Bytes> data) mutable {
            ServiceInterface::shared()->handleVerifyVPAResponse(
                success, json, data, [&self, &completion](bool verified, std::string message) {
                    kit::MainQueue::shared().async([self = std::move(self),
                                                    completion = std::move(completion), verified,
                                                    message = std::move(message)] {
                        if (self->ended_) return;
                        LoadingOverlay::shared().hideOverlay();
                        if (self->upiVC && completion) completion(verified, message);
                    });
                });
        });
}

void MainSBViewController::fetchZipDetails(const std::string& zipCode, ZipCompletion completion) {
    const uint64_t lookup = ++latestZipLookup_;
    auto self = this->self();
    if (ended_ || !isSixAsciiDigits(zipCode)) {
        kit::MainQueue::shared().async([completion] {
            if (completion) completion(false, std::nullopt);
        });
        return;
    }
    FormBody body = commonRequestParameters();
    body.add("zipCode", zipCode);
    ServiceRequest().execute(
        ServiceRequest().formRequest(APIEndpoint::fetchZipDetails, body),
        [self, lookup, completion = std::move(completion)](bool success, const nlohmann::json& json,
                                                           std::optional<kit::Bytes> data) mutable {
            ServiceInterface::shared()->handleZipDetailsResponse(
                success, json, data,
                [&self, lookup, &completion](bool ok, std::optional<ZipDetails> details) {
                    std::optional<ZipCodeDetails> place;
                    if (ok && details && details->data) place = details->data->zipCodeDetails;
                    kit::MainQueue::shared().async([self = std::move(self), lookup,
                                                    completion = std::move(completion),
                                                    place = std::move(place)] {
                        // An answer overtaken by a newer lookup would fill in the wrong place.
                        if (lookup != self->latestZipLookup_ || !completion) return;
                        completion(place.has_value(), place);
                    });
                });
        });
}

void MainSBViewController::initiateAbort() {
    FormBody body = commonRequestParameters();
    body.add("orderBankResponse", abortReason);
    sendEndingRequest(APIEndpoint::initiateAbort, body);
}

void MainSBViewController::checkStatus() {
    sendEndingRequest(APIEndpoint::checkStatus, commonRequestParameters());
}

void MainSBViewController::sendEndingRequest(APIEndpoint endpoint, const FormBody& body) {
    // One ending request at a time, and none once the checkout has ended: its answer could only be
    // dropped, and the gateway would see a second abort.
    if (ended_ || endingRequestInFlight_) return;
    endingRequestInFlight_ = true;
    showOverlaySoon();
    auto self = this->self();
    ServiceRequest().execute(
        ServiceRequest().formRequest(endpoint, body),
        [self](bool success, const nlohmann::json& json, std::optional<kit::Bytes> data) mutable {
            ServiceInterface::shared()->handleInitiateAbortResponse(
                success, json, data, [&self](const nlohmann::json& reply) {
                    kit::MainQueue::shared().async([self = std::move(self), reply] {
                        self->endingRequestInFlight_ = false;
                        self->handleStatusResponse(reply);
                    });
                });
        });
}

void MainSBViewController::handleStatusResponse(const nlohmann::json& reply) {
    if (ended_) return;
    LoadingOverlay::shared().hideOverlay();
    finishWithResult(reply);
}

}  // namespace korvanta
