// MainSBViewController: the start of a checkout, its one ending and the reset of the module-wide
// state.
#include <nlohmann/json.hpp>

#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Public/KorvantaOrder.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {

// Checking the order and asking the gateway for the merchant's settings come with the gateway
// client; until then a started checkout waits.
void MainSBViewController::start() {}

void MainSBViewController::finishWithResult(const nlohmann::json& result) {
    // A checkout ends once: a reply that arrives after the first ending must not hide the overlay
    // or clear anything of a checkout that may have started since.
    if (ended_) return;
    ended_ = true;
    LoadingOverlay& overlay = LoadingOverlay::shared();
    if (overlay.isShowing) overlay.hideOverlay();

    const nlohmann::json empty = "";
    auto valueOf = [&](const char* key) -> const nlohmann::json& {
        if (result.is_object()) {
            auto it = result.find(key);
            if (it != result.end()) return *it;
        }
        return empty;
    };
    nlohmann::json response = nlohmann::json::object();
    response["statusCode"] = valueOf("code");
    response["data"] = valueOf("data");
    const auto& code = valueOf("code");
    bool codeIsZero = code.is_number_integer() && code.get<int64_t>() == 0;
    if (!codeIsZero) response["statusMessage"] = valueOf("messageDesc");
    if (result.is_object() && result.contains("encResp")) response["encResp"] = result["encResp"];

    handOver(response);
}

void MainSBViewController::finishWithError(FailureKind kind, const std::string& message) {
    if (ended_) return;
    ended_ = true;
    LoadingOverlay& overlay = LoadingOverlay::shared();
    if (overlay.isShowing) overlay.hideOverlay();

    handOver(nlohmann::json{{"statusCode", statusCode(kind)}, {"statusMessage", message}});
}

void MainSBViewController::handOver(const nlohmann::json& result) {
    // Keep this screen alive through the hand-over: the embedding controller lets it go while
    // tearing the checkout down.
    auto self = shared_from_this();
    if (auto owner = delegate.lock()) owner->transactionDidFinish(result);
    reset();
}

void MainSBViewController::reset() {
    // Only while the module-wide state is still this checkout's: a newer checkout may have put its
    // own order in place since.
    if (checkoutGeneration_ == korvanta::checkoutGeneration()) {
        clearCurrentOrder();
        currentMerchantSettings.reset();
        oneClickCustomer.reset();
    }
    if (timer) {
        timer->invalidateTimer();
        timer.reset();
    }
}

}  // namespace korvanta
