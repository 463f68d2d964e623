// WalletFlow: shows the wallet and pay-later screens, prices a chosen provider and pays a wallet.
#include "korvanta/Checkout/Flows/WalletFlow.h"

#include "kit/SensitiveString.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// Holds a new screen from its storyboard in `holder` (releasing the one it replaces), tagged for
// `step` and linked back to the flow and the checkout. False, with the holder absent, when the
// storyboard yields no such screen.
template <class T>
bool makeWalletScreen(std::shared_ptr<T>& holder, CheckoutStep step, const std::shared_ptr<WalletFlow>& flow,
                      FlowContext& context) {
    // The holder is the flow's own member, so a failed creation also clears the screen held
    // before. The callers stop on false and place nothing on the stage.
    holder = instantiateScreen<T>();
    if (!holder) return false;
    holder->view()->setTag(tagOf(step));
    // The screen keeps this link weakly, so the shared pointer passed in does not form an
    // ownership cycle with the holder.
    holder->delegate = flow;
    holder->commonDelegate = context.commonDelegate();
    return true;
}

// The first entry whose card_name, upper-cased, equals `name` upper-cased.
const CardNameObjectPOJO* walletNamed(const std::vector<CardNameObjectPOJO>& list, const std::string& name) {
    // Both sides are upper-cased, so "abc" finds "ABC"; entries without a card_name are passed
    // over. The result points into `list` and holds only as long as that list is unchanged.
    const std::string wanted = kit::uppercased(name);
    for (const auto& entry : list)
        if (entry.card_name && kit::uppercased(*entry.card_name) == wanted) return &entry;
    return nullptr;
}

}  // namespace

WalletFlow::WalletFlow(FlowContext& context) : context_(context) {}

// Only pay later sets the button title here. A code that is neither of the two options changes
// nothing.
void WalletFlow::show(const std::string& code) {
    if (code == optionCode::wallet) {
        showWallet();
    } else if (code == optionCode::payLater) {
        context_.setPayButtonTitle(PayButtonTitleKind::proceedToPay);
        showPayLater();
    }
}

void WalletFlow::showWallet() {
    auto& held = walletVC;
    if (!makeWalletScreen(held, CheckoutStep::wallet, shared_from_this(), context_)) return;
    // The list is handed over before the view joins the steps, so the screen has its entries by
    // the time it is in front.
    held->cardOptionsArray = context_.session().optionLists().walletOptnArray;
    context_.stage().embedStepScreen(held->view());
}

void WalletFlow::showPayLater() {
    auto& held = payLaterVC;
    if (!makeWalletScreen(held, CheckoutStep::payLater, shared_from_this(), context_)) return;
    // Pay later uses the same screen class as the wallets; this flag is what tells the two apart.
    held->isPayLater = true;
    held->cardOptionsArray = context_.session().optionLists().payLaterOptnArray;
    context_.stage().embedStepScreen(held->view());
}

void WalletFlow::showPayLaterOTP() {
    auto& held = plOTPVC;
    if (!makeWalletScreen(held, CheckoutStep::payLaterOTP, shared_from_this(), context_)) return;
    // Set only once the panel exists, so a failed creation leaves the header as it was for the
    // pay-later list.
    context_.header().setHeaderOnShow(CheckoutStep::payLaterOTP);
    context_.stage().embedStepScreen(held->view());
}

// The wallet branch passes no values on: it relies on getChargeForWallet having stored the chosen
// wallet in the transaction. Pay later needs its OTP panel first and opens no web view here.
void WalletFlow::proceed(CheckoutStep step) {
    if (step == CheckoutStep::wallet)
        context_.openPaymentWebView();
    else if (step == CheckoutStep::payLater)
        showPayLaterOTP();
}

void WalletFlow::getChargeForWallet(const std::optional<CardNameObjectPOJO>& option) {
    // Stands in for an absent option, so every value below becomes "" and dataAcceptedAt "N". It
    // is a named local because `o` may refer to it until the end of the method.
    const CardNameObjectPOJO none;
    const CardNameObjectPOJO& o = option ? *option : none;
    auto& transaction = context_.session().transaction();
    transaction.cardName = o.card_name.value_or("");
    transaction.cardType = o.card_type.value_or("");
    transaction.payOption = o.pay_opt_type.value_or("");
    // "Korvanta" in any case gives "Y". A missing value gives "N", the opposite of
    // UPIFlow::payWithUPI, where a missing one counts as accepted.
    const bool acceptedAtKorvanta = kit::lowercased(o.account_data_at.value_or("")) == "korvanta";
    transaction.dataAcceptedAt = std::string(acceptedAtKorvanta ? "Y" : "N");
    // Must follow the assignments above, since the name and type sent are read back from the
    // transaction. The payment option is not set here; it is the one already selected.
    context_.pricing().getChargeToCustomer(kit::SensitiveString(), transaction.cardName, transaction.cardType,
                                           "", "N", transaction.selectedPaymentOptn, false);
}

void WalletFlow::setPayButtonTitle(PayButtonTitleKind kind) { context_.setPayButtonTitle(kind); }

void WalletFlow::didClosePLOTPViewController() { context_.stage().removeStep(CheckoutStep::payLaterOTP); }

void WalletFlow::applyChargeResult() {
    // An answer that arrives after the wallet step was removed finds no screen and leaves the
    // button alone, as it then belongs to another step.
    if (walletVC) context_.setPayButtonEnabled(true);
}

std::optional<CardNameObjectPOJO> WalletFlow::chosenWallet() const {
    const auto& screen = walletVC;
    return screen ? screen->selectedOption() : std::nullopt;
}

// A plain repeat goes through getChargeForWallet and stores the wallet's values again. Removing
// the promotion sends the request straight from the wallet's entry and leaves the transaction
// untouched.
void WalletFlow::priceAgain(bool removePromotion) {
    const auto wallet = chosenWallet();
    if (!wallet) return;
    if (!removePromotion) {
        getChargeForWallet(*wallet);
        return;
    }
    context_.pricing().getChargeToCustomer(kit::SensitiveString(), wallet->card_name.value_or(""),
                                           wallet->card_type.value_or(""), "", "N",
                                           context_.session().transaction().selectedPaymentOptn, true);
}

// Runs two passes over the names so that an offer does not move the customer off a wallet it
// already covers. With names {"ABC", "XYZ"} and "xyz" chosen, the first pass keeps XYZ; the second
// pass alone would have switched to ABC.
bool WalletFlow::selectOfferedWallet(const std::vector<std::string>& names) {
    const auto& wallets = context_.session().optionLists().walletOptnArray;
    const auto& screen = walletVC;
    if (screen) {
        const auto chosen = screen->selectedOption();
        const std::string chosenName = chosen ? kit::uppercased(chosen->card_name.value_or("")) : "";
        for (const auto& name : names) {
            // The test for a missing card_name is needed because chosenName is then "", which an
            // empty name in the offer would match.
            if (!chosen || !chosen->card_name || kit::uppercased(name) != chosenName) continue;
            if (auto wallet = walletNamed(wallets, name)) {
                screen->selectOption(*wallet);
                return true;
            }
        }
    }
    // The order of the offer's names decides, not the order of the wallet list. Without a screen a
    // match still returns true, with nothing selected.
    for (const auto& name : names) {
        if (auto wallet = walletNamed(wallets, name)) {
            if (screen) screen->selectOption(*wallet);
            return true;
        }
    }
    return false;
}

// ---- Its screens ----

void WalletFlow::registerScreens() {
    // Two registrations cover the three holders, as the wallet and pay-later lists share one
    // class.
    registerScreen<WalletViewController>();
    registerScreen<PLOTPViewController>();
}

// ---- As a PaymentFlow ----

void WalletFlow::payButtonAfterPrice(const std::string& option) {
    if (option == optionCode::wallet) applyChargeResult();
}

void WalletFlow::priceChosenAgain(const std::string& option, bool removePromotion) {
    if (option == optionCode::wallet) priceAgain(removePromotion);
}

bool WalletFlow::selectOffered(const std::string& option, const std::vector<std::string>& names) {
    // The option is tested first, so for any other mode no wallet gets selected as a side effect.
    return option == optionCode::wallet && selectOfferedWallet(names);
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> WalletFlow::heldScreen(CheckoutStep step) const {
    // A step of this flow whose screen is not held gives null, just as a step of another flow
    // does.
    if (step == CheckoutStep::wallet) return walletVC;
    if (step == CheckoutStep::payLater) return payLaterVC;
    if (step == CheckoutStep::payLaterOTP) return plOTPVC;
    return nullptr;
}

void WalletFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::wallet)
        releaseHeldScreen(walletVC);
    else if (step == CheckoutStep::payLater)
        releaseHeldScreen(payLaterVC);
    else if (step == CheckoutStep::payLaterOTP)
        releaseHeldScreen(plOTPVC);
}

}  // namespace korvanta
