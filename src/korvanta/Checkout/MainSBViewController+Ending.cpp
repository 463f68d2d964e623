// MainSBViewController: the one ending of a checkout and the requests that end it (abort, status
// check), the request prefix every form request shares, the reset of the module-wide state, and the
// header texts the merchant settings and a language change fill in.
#include <nlohmann/json.hpp>

#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

void hideOverlayIfShowing() {
    // No reply of this checkout may hide the overlay any more: a newer checkout may show it next.
    OverlayToken::revokeAll();
    LoadingOverlay& overlay = LoadingOverlay::shared();
    if (overlay.isShowing) overlay.hideOverlay();
}

// The final page's answer is handed over as it is: only the encrypted response, nothing to map.
bool isReturnMarkerResult(const nlohmann::json& result) {
    return result.is_object() && result.size() == 1 && result.contains("encResp");
}

}  // namespace

void MainSBViewController::finishWithResult(const nlohmann::json& result) {
    // A checkout ends once: a reply that arrives after the first ending must not hide the overlay
    // or clear anything of a checkout that may have started since.
    if (!session_.end()) return;
    hideOverlayIfShowing();

    if (isReturnMarkerResult(result)) {
        handOver(result);
        return;
    }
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
    bool codeIsZero = code.is_number_integer() && code == 0;
    if (!codeIsZero) response["statusMessage"] = valueOf("messageDesc");
    if (result.is_object() && result.contains("encResp")) response["encResp"] = result["encResp"];

    handOver(response);
}

void MainSBViewController::finishWithError(FailureKind kind, const std::string& message) {
    if (!session_.end()) return;
    hideOverlayIfShowing();
    handOver(nlohmann::json{{"statusCode", statusCode(kind)}, {"statusMessage", message}});
}

void MainSBViewController::handOver(const nlohmann::json& result) {
    // Keep this screen alive through the hand-over: the embedding controller lets it go while
    // tearing the checkout down.
    auto self = shared_from_this();
    // No page of the payment goes on after the result, however the checkout ends: its web view
    // stops, and its timers and requests with it.
    if (paymentWebViewHost_) paymentWebViewHost_->closePaymentWebView();
    if (auto owner = delegate.lock()) owner->transactionDidFinish(result);
    reset();
}

void MainSBViewController::reset() {
    // Only while the module-wide state is still this checkout's: a newer checkout may have put its
    // own order in place since.
    session_.clearModuleState();
    session_.wipeCardData();
    if (timer) {
        timer->invalidateTimer();
        timer.reset();
    }
}

void MainSBViewController::setOrderIdLabel(const std::string& id) {
    auto label = orderIdNumber.lock();
    if (!label) return;
    kit::AttributedString text(localized("ORDER_ID"), label->font());
    text.append(" " + id, openSansFont(AppFontWeight::bold, 14));
    label->setAttributedText(text);
}

void MainSBViewController::setMerchantLogoAndName() {
    if (!currentMerchantSettings) return;
    const MerchantSettings& settings = *currentMerchantSettings;
    auto nameLabel = legalEntityName.lock();
    std::string name = settings.merchantName.value_or("");
    if (nameLabel) {
        nameLabel->setText(name);
        name = nameLabel->text();
    }
    const std::string merchantInitials = kit::uppercased(initials(name));

    auto logoView = companyLogoImageV.lock();
    auto initialsLabel = logoImageNameLbl.lock();
    const std::string location = settings.settingLogoLocation.value_or("");
    // Merchant logos live in the image store the host names, the same for every environment.
    const std::string imageStore = KRVUtilities::imageStoreOrigin();
    if (location.empty() || imageStore.empty()) {
        if (logoView) logoView->setHidden(true);
        if (initialsLabel) {
            initialsLabel->setHidden(false);
            initialsLabel->setText(merchantInitials);
        }
        return;
    }
    if (logoView) logoView->setHidden(false);
    if (initialsLabel) initialsLabel->setHidden(true);

    kit::ParagraphStyle centred;
    centred.alignment = kit::TextAlignment::center;
    // The palette's text colour: the order's font colour is for text on the brand colour.
    TextAttributes attributes{openSansFont(AppFontWeight::regular, 12),
                              ThemeManager::shared().textColor.value_or(kit::Color::black()), centred};
    kit::Image placeholder = makeTextImage(merchantInitials, attributes);
    if (logoView) loadImage(logoView, imageStore + "/ImgStore/Images/" + location, placeholder);
}

bool MainSBViewController::isSaveCardAllowed() const {
    if (session_.order().isVaultEnabled == "N") return false;
    const auto& order = session_.order().korvantaOrder();
    if (!order) return false;
    return !kit::trimmed(order->customerId.value_or("")).empty();
}

void MainSBViewController::refreshLanguageTexts() {
    if (auto label = orderIdNumber.lock())
        label->setText(localized("ORDER_ID") + " " + session_.order().orderId);
    if (auto label = viewDetailsLbl.lock()) label->setText(localized("VIEW_DETAILS"));
    showLanguageName();
    removeAllChildScreens();
    routeByPaymentType();
}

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
        [](MainSBViewController& screen, const nlohmann::json& reply) {
            screen.handleStatusResponse(reply);
        });
}

void MainSBViewController::handleStatusResponse(const nlohmann::json& reply) {
    if (session_.hasEnded()) return;
    finishWithResult(reply);
}

}  // namespace korvanta
