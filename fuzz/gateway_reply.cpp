// Fuzz target: any bytes as a gateway reply, read the way the gateway client reads it and handed to
// every reply handler with both success flags; the ending of an abort or a status check goes on to
// the checkout screen and to a host that prints the result. Each handler completes exactly once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "kit/BoundedJSON.h"
#include "kit/Dispatch.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"

namespace {

using korvanta::ServiceInterface;
using nlohmann::json;

// Prints what it is handed, as a host app would.
struct PrintingHost : korvanta::MainSBViewControllerDelegate {
    int results = 0;
    void transactionDidFinish(const std::optional<json>& response) override {
        ++results;
        if (response && response->dump().empty()) __builtin_trap();
    }
};

void expectOnce(int calls) {
    if (calls != 1) __builtin_trap();
}

// The abort's or status check's reply ends the checkout once.
void endCheckout(const json& reply) {
    auto host = std::make_shared<PrintingHost>();
    auto screen = std::make_shared<korvanta::MainSBViewController>();
    screen->delegate = host;
    screen->handleStatusResponse(reply);
    screen->handleStatusResponse(reply);
    expectOnce(host->results);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    json value = korvanta::kit::parseBoundedJSON(text, korvanta::ServiceRequest::maximumReplyBytes);
    // What the client hands on: a reply that is not JSON is its own failure, never a success; JSON
    // succeeds or not by the status code.
    const bool isJSON = !value.is_discarded();
    if (!isJSON)
        value = json{{"code", korvanta::clientFailureCode}, {"messageDesc", korvanta::notJSONMessage}};
    const std::optional<korvanta::kit::Bytes> bytes(std::in_place, data, data + size);
    const auto& handlers = *ServiceInterface::shared();

    for (bool success : {isJSON, false}) {
        int calls = 0;
        handlers.handleVerifyVPAResponse(success, value, bytes, [&](bool, std::string) { ++calls; });
        expectOnce(calls);

        calls = 0;
        handlers.handleZipDetailsResponse(success, value, bytes, [&](bool, auto) { ++calls; });
        expectOnce(calls);

        calls = 0;
        handlers.handleInitiateAbortResponse(success, value, bytes, [&](const json& reply) {
            ++calls;
            endCheckout(reply);
        });
        expectOnce(calls);

        calls = 0;
        handlers.handleChargeToCustomerResponse(success, value, bytes,
                                                [&](auto, bool, std::string) { ++calls; });
        expectOnce(calls);

        calls = 0;
        handlers.handleMerchantSettingResponse(success, value, bytes,
                                               [&](auto, bool, std::string) { ++calls; });
        expectOnce(calls);

        calls = 0;
        handlers.handlePaymentOptionsResponse(success, value, bytes,
                                              [&](auto, auto, bool, std::string, auto) { ++calls; });
        korvanta::kit::MainQueue::shared().runUntilIdle();
        expectOnce(calls);
    }
    return 0;
}
