// UPIFlow: the UPI screen, its pricing, the UPI ID check and paying by UPI.
#include "korvanta/Checkout/Flows/UPIFlow.h"

#include <algorithm>
#include <map>
#include <vector>

#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// Serves both as the value assumed when an app names no accepting gateway and as the value
// compared with, so the two uses in payWithUPI must stay the same text.
constexpr std::string_view acceptingGateway = "Korvanta";

// Matches whole entries and minds case: {"I", "B"} has "I", while {"IB"} or {"i"} does not.
bool hasLetter(const std::vector<std::string>& letters, std::string_view letter) {
    return std::find(letters.begin(), letters.end(), letter) != letters.end();
}

// The summary's gross amount as text: a text entry unchanged, empty when absent.
std::string grossAmountOf(const std::optional<std::map<std::string, std::string>>& summary) {
    // An absent summary and a summary without the key both give "", so verifyVPA always has a
    // string to send as grossAmt.
    if (!summary) return "";
    auto it = summary->find("grossAmt");
    return it == summary->end() ? "" : it->second;
}

}  // namespace

UPIFlow::UPIFlow(FlowContext& context) : context_(context) {}

void UPIFlow::showUPI() {
    auto& screen = upiVC;
    // The reference makes this write to upiVC itself, so when no screen can be made the holder is
    // left empty and nothing is placed on the stage.
    screen = instantiateScreen<UPIViewController>();
    if (!screen) return;
    screen->screenValues = upiScreenValues();
    screen->view()->setTag(tagOf(CheckoutStep::upi));
    // A weak link, because the flow already holds the screen strongly and a strong one back would
    // keep both alive for good. It needs the flow to be owned by a shared_ptr.
    screen->delegate = weak_from_this();
    screen->commonDelegate = context_.commonDelegate();
    context_.stage().embedStepScreen(screen->view());
    const OrderValues& order = context_.session().order();
    // Only the exact text "on" turns the saving of standing-instruction details on; any other
    // value, "ON" included, passes false.
    screen->configure(context_.session().optionLists().upiOptionArray, order.saveSiDetails == "on",
                      order.allowNonSiTxns);
}

void UPIFlow::show(const std::string&) {
    showUPI();
    // Apps that may carry a fee are priced at once; a typed UPI ID always may.
    const bool intentOpen = hasLetter(upiOptimFlags, "I") || hasLetter(upiOptimFlags, "B");
    // An unset upiCollectAllowed counts as closed here, so the apps decide: flags {"I"} with two
    // apps listed ask for a price, the same flags with an empty list ask for none. The last
    // argument, false, leaves any promotion in place.
    if (upiCollectAllowed.value_or(false) ||
        (intentOpen && !context_.session().optionLists().upiOptionArray.empty())) {
        const TransactionValues& transaction = context_.session().transaction();
        context_.pricing().getChargeToCustomer(kit::SensitiveString(), transaction.cardName,
                                               transaction.cardType, "", "N", transaction.selectedPaymentOptn,
                                               false);
    }
}

// Works in three stages: the screen hands over its checked input, the transaction is filled from
// it, and only then does the payment web view open. Each early return comes before the first
// write, so a refused input leaves the transaction as it was.
void UPIFlow::payWithUPI() {
    const auto& screen = upiVC;
    if (!screen) return;
    const auto parameters = screen->paymentParameters();
    if (!parameters) return;
    // A key the screen left out reads as "", which then overwrites the old value in the
    // transaction. The lambda captures by reference and must not outlive this call.
    auto parameter = [&](const char* key) {
        auto it = parameters->find(key);
        return it == parameters->end() ? std::string() : it->second;
    };
    TransactionValues& transaction = context_.session().transaction();
    // The transaction is shared by the payment modes, and WalletFlow writes the same card name,
    // card type and pay option. They are all set again here so that nothing from a wallet looked
    // at earlier goes along with a UPI payment.
    transaction.cardType = "UPI";
    transaction.payOption = "OPTUPI";
    transaction.cardName = "UPI";
    transaction.saveCard = "N";
    transaction.virtualAddress = parameter("virtualAddress");
    transaction.siUPICheckFlag = parameter("siCheckFlag");
    const auto& app = screen->selectedUPIitem;
    // The setter is called even when there is no scheme, since passing nullopt clears the one left
    // by an app chosen before.
    context_.session().setSelectedUPIAppScheme(app && app->schemeUrl ? app->schemeUrl : std::nullopt);
    // A collect request by address has no app entry and counts as accepted by the gateway.
    const std::string acceptedAt =
        app && app->account_data_at ? *app->account_data_at : std::string(acceptingGateway);
    // Case does not matter: "KORVANTA" gives "Y" and any other gateway's name gives "N". An app
    // entry without account_data_at took the default above and so gives "Y" too.
    transaction.dataAcceptedAt = KRVUtilities::equalsIgnoringCase(acceptedAt, acceptingGateway) ? "Y" : "N";
    context_.openPaymentWebView();
}

void UPIFlow::verifyVPA(const std::string& virtualAddress, const std::string& gatewayId) {
    // The settings may be absent, which is why both fields read from them below fall back to ""
    // instead of being dropped from the form.
    const auto& settings = currentMerchantSettings;
    const OrderValues& order = context_.session().order();
    FormBody fields;
    fields.add("merchantId", order.merchantId)
        .add("cardType", "UPI")
        .add("gatewayId", gatewayId)
        .add("paymentOption", optionCode::upi)
        .add("netAmt", order.amount)
        .add("cardName", "UPI")
        .add("settingAllowvpa", settings ? settings->settingAllowVpa.value_or("") : "")
        .add("grossAmt", grossAmountOf(context_.session().viewDetailsDict()))
        .add("allowVPA", settings ? settings->allowVerifyVPAs.value_or("") : "")
        .add("virtualAddress", virtualAddress);

    // The checkout is held strongly: the answer must come back to hide the overlay this request
    // showed, even when the checkout is let go meanwhile, and the gateway lives as long as it does.
    // The flow is a member of the checkout, so while the hold lasts it lives too.
    context_.gateway().post(context_.checkoutScreen(), APIEndpoint::verifyVPA, fields,
                            &ServiceInterface::handleVerifyVPAResponse, {.overlay = true},
                            [flow = weak_from_this(), virtualAddress](kit::ViewController&, bool verified,
                                                                      const std::string& message) {
                                // The flow is locked before its members are touched; if it is
                                // gone, the answer is dropped.
                                auto self = flow.lock();
                                if (!self) return;
                                // The holder is read when the answer arrives, so this may be a
                                // newer screen than the one that asked, or none. The checked
                                // address is passed along so that the screen can tell which input
                                // the verdict belongs to.
                                if (const auto& screen = self->upiVC)
                                    screen->showVerifyResult(virtualAddress, verified, message);
                            });
}

void UPIFlow::showAlert(const std::string& title, const std::optional<std::string>& message,
                        const std::string& buttonTitle) {
    context_.showAlert(title, message, buttonTitle);
}

// ---- Its screens ----

void UPIFlow::releaseUPIEntry() {
    // The fields are unhooked first because the screen can no longer be reached through the holder
    // once it is released. The check covers a removal when no UPI screen is held.
    if (upiVC) upiVC->detachTextFieldDelegates();
    releaseHeldScreen(upiVC);
}

void UPIFlow::registerScreens() { registerScreen<UPIViewController>(); }

// Card name and type are passed as the literal "UPI", so the request does not depend on what the
// transaction holds, and nothing is written to it.
void UPIFlow::priceChosenAgain(const std::string& option, bool removePromotion) {
    const bool intent = hasLetter(upiOptimFlags, "I") || hasLetter(upiOptimFlags, "B");
    // Here an unset upiCollectAllowed counts as open, unlike in show(). Only an explicit false
    // makes the apps decide: false with flags {"B"} and one app is priced, false with an empty app
    // list is not.
    const bool mayBePriced = !upiCollectAllowed || *upiCollectAllowed ||
                             (intent && !context_.session().optionLists().upiOptionArray.empty());
    if (!mayBePriced) return;
    context_.pricing().getChargeToCustomer(kit::SensitiveString(), "UPI", "UPI", "", "N", option,
                                           removePromotion);
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> UPIFlow::heldScreen(CheckoutStep step) const {
    if (step == CheckoutStep::upi) return upiVC;
    return nullptr;
}

void UPIFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::upi) releaseUPIEntry();
}

}  // namespace korvanta
