// MainSBViewController: pricing the chosen mode again after an offer or coupon is applied or removed,
// from what the step screen for that mode holds, as the offers flow asks through its context.
#include <algorithm>

#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

namespace {

// UPI is priced unless collect is closed and no intent app can be used instead.
bool upiMayBePriced(const std::vector<CardNameObjectPOJO>& upiOptions) {
    // An unset permission counts as allowed; only an explicit false leads to the intent check.
    if (!upiCollectAllowed || *upiCollectAllowed) return true;
    const bool intent = std::any_of(upiOptimFlags.begin(), upiOptimFlags.end(),
                                    [](const std::string& f) { return f == "I" || f == "B"; });
    // The letters alone are not enough: without a listed UPI option there is no app to pay with.
    return intent && !upiOptions.empty();
}

}  // namespace

void MainSBViewController::priceSelectedModeAgain(bool removePromotion) {
    if (removePromotion)
        priceAgainWithoutOffer();
    else
        priceAgain();
}

// Only wallets and banks can be picked from an offer's names. Other modes return false and change
// nothing.
bool MainSBViewController::selectOfferedInstrument(const std::vector<std::string>& names) {
    if (selectedPaymentOptn == optionCode::wallet) return walletFlow_->selectOfferedWallet(names);
    if (selectedPaymentOptn == optionCode::netBanking) return netBankingFlow_->selectOfferedBank(names);
    return false;
}

// Passes the chosen mode to the flow that holds its step, with the offer kept. A mode not named
// here is not priced again.
void MainSBViewController::priceAgain() {
    const std::string& option = selectedPaymentOptn;

    if (option == optionCode::cardPair) {
        // While the EMI plan screen is held, the card is being paid in instalments, so the plan is
        // priced and not the plain card.
        if (emiPlanVC) {
            emiFlow_->priceCardPlanAgain(false);
        } else {
            cardFlow_->chargeCardAgain(false);
        }
    } else if (option == optionCode::netBanking) {
        netBankingFlow_->priceChosenBank();
    } else if (option == optionCode::wallet) {
        walletFlow_->priceAgain(false);
    } else if (option == optionCode::upi) {
        if (!upiMayBePriced(upiOptionArray)) return;
        // UPI has no card or bank to name at this point, so the account value is left empty. The
        // last argument says whether the offer is being removed.
        getChargeToCustomer(kit::SensitiveString(), "UPI", "UPI", "", "N", option, false);
    } else if (option == optionCode::emi) {
        emiFlow_->chargeEMICardAgain(false);
    }
}

// Follows the same branches as priceAgain(), with the removal flag set; net banking has a method
// of its own for this. A mode added to one method needs its branch in the other too.
void MainSBViewController::priceAgainWithoutOffer() {
    const std::string& option = selectedPaymentOptn;
    if (option == optionCode::cardPair) {
        if (emiPlanVC) {
            emiFlow_->priceCardPlanAgain(true);
        } else {
            cardFlow_->chargeCardAgain(true);
        }
    } else if (option == optionCode::netBanking) {
        netBankingFlow_->priceChosenBankWithoutOffer();
    } else if (option == optionCode::wallet) {
        walletFlow_->priceAgain(true);
    } else if (option == optionCode::upi) {
        if (!upiMayBePriced(upiOptionArray)) return;
        getChargeToCustomer(kit::SensitiveString(), "UPI", "UPI", "", "N", option, true);
    } else if (option == optionCode::emi) {
        // The amount of the selected plan is applied only when the EMI flow reports false for
        // charging the card again and a plan screen is there to take it.
        if (!emiFlow_->chargeEMICardAgain(true) && emiPlanVC) emiPlanVC->applySelectedPlanAmount();
    }
}

}  // namespace korvanta
