// MainSBViewController: pricing the current mode again after an offer or coupon is applied or removed,
// from what the step screen for that mode holds.
#include <algorithm>

#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CardRules.h"

namespace korvanta {

namespace {

std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    for (auto& name : kit::split(text, "|"))
        if (!name.empty()) names.push_back(name);
    return names;
}

// The first entry whose card_name, upper-cased, equals `name` upper-cased.
const CardNameObjectPOJO* findByName(const std::vector<CardNameObjectPOJO>& list, const std::string& name) {
    const std::string wanted = kit::uppercased(name);
    for (const auto& entry : list)
        if (entry.card_name && kit::uppercased(*entry.card_name) == wanted) return &entry;
    return nullptr;
}

// UPI is priced unless collect is closed and no intent app can be used instead.
bool upiMayBePriced(const std::vector<CardNameObjectPOJO>& upiOptions) {
    if (!upiCollectAllowed || *upiCollectAllowed) return true;
    const bool intent = std::any_of(upiOptimFlags.begin(), upiOptimFlags.end(),
                                    [](const std::string& f) { return f == "I" || f == "B"; });
    return intent && !upiOptions.empty();
}

}  // namespace

// The digits of the card screen's number when they pass Luhn and make a whole number (the screen's
// isCompleteNumber); none otherwise.
static std::optional<kit::SensitiveString> fullCardNumber(const CardViewController& screen) {
    auto field = screen.cardNumberTF.lock();
    kit::SensitiveString digits(field ? field->text() : "");
    std::string clear = digits.reveal();
    std::erase(clear, ' ');
    digits.assign(clear);
    std::fill(clear.begin(), clear.end(), '\0');
    if (!QuivoLuhn::passesLuhn(digits.reveal())) return std::nullopt;
    if (!screen.isCompleteNumber(digits.reveal())) return std::nullopt;
    return digits;
}

std::optional<CardNameObjectPOJO> MainSBViewController::chosenWallet() const {
    if (!walletVC) return std::nullopt;
    for (const auto& option : walletVC->cardOptionsArray)
        if (option.card_name && *option.card_name == walletVC->selectedWalletName) return option;
    return std::nullopt;
}

bool MainSBViewController::chargeSavedCardAgain(bool removePromotion) {
    if (!savedCardVC) return false;
    // By the chosen card's id: a card deleted since the choice may have moved its row.
    const auto chosen = savedCardVC->selectedCard();
    if (!chosen) return false;
    const auto& [card, cvvLess] = *chosen;
    const auto filled = [](const std::optional<std::string>& v) { return v && !v->empty(); };
    if (!filled(card.customer_card_no) || !filled(card.customer_card_name) || !filled(card.customer_token))
        return false;
    getChargeToCustomer(kit::SensitiveString(*card.customer_card_no), *card.customer_card_name,
                        card.customer_card_type.value_or(""), *card.customer_token, cvvLess ? "Y" : "N",
                        card.customer_pay_opt_type.value_or(""), removePromotion);
    return true;
}

bool MainSBViewController::chargeEMICardAgain(bool removePromotion) {
    if (!emiCardVC) return false;
    const auto details = emiCardVC->cardDetails();
    if (details.number.size() < 7 || details.cardName.empty()) return false;
    const auto& bank = emiCardVC->emiOptionObj;
    const auto& plan = emiCardVC->selectedPlanDetail;
    emiPlanId = bank ? bank->emiPlanID : std::nullopt;
    emiTenureId = plan ? plan->tenureID : std::nullopt;
    getChargeToCustomer(details.number, details.cardName, bank ? bank->emiCardType.value_or("") : "", "", "N",
                        selectedPaymentOptn, removePromotion);
    return true;
}

void MainSBViewController::reapplySelectedOption(const std::string& offerCardNames, bool isCoupon) {
    const auto names = splitNames(offerCardNames);
    const bool namedOffer = !offerCardNames.empty() && !isCoupon;
    const std::string& option = selectedPaymentOptn;

    if (option == optionCode::cardPair) {
        if (emiPlanVC) {
            const auto plan = emiPlanVC->selectedBankAndPlan().second;
            if (!plan) return;
            const auto info = emiPlanVC->selectedPlanInfo();
            didSelectEMIPlan(info.planId, plan, info.cardType);
        } else if (cardVC) {
            if (auto digits = fullCardNumber(*cardVC))
                getChargeToCustomer(*digits, "", "", "", "N", option, false);
        } else {
            chargeSavedCardAgain(false);
        }
    } else if (option == optionCode::netBanking && namedOffer) {
        if (!netBankingFlow_->selectOfferedBank(names)) refreshPromotionBanner();
    } else if (option == optionCode::netBanking) {
        netBankingFlow_->priceChosenBank();
    } else if (option == optionCode::wallet && namedOffer) {
        if (walletVC) {
            const auto chosen = walletVC->selectedOption();
            const std::string chosenName = chosen ? kit::uppercased(chosen->card_name.value_or("")) : "";
            for (const auto& name : names) {
                if (!chosen || !chosen->card_name || kit::uppercased(name) != chosenName) continue;
                if (auto wallet = findByName(walletOptnArray, name)) {
                    walletVC->selectOption(*wallet);
                    return;
                }
            }
        }
        for (const auto& name : names) {
            if (auto wallet = findByName(walletOptnArray, name)) {
                if (walletVC) walletVC->selectOption(*wallet);
                return;
            }
        }
        refreshPromotionBanner();
    } else if (option == optionCode::wallet) {
        if (auto wallet = chosenWallet()) getChargeForWallet(*wallet);
    } else if (option == optionCode::upi) {
        if (!upiMayBePriced(upiOptionArray)) return;
        getChargeToCustomer(kit::SensitiveString(), "UPI", "UPI", "", "N", option, false);
    } else if (option == optionCode::emi) {
        chargeEMICardAgain(false);
    }
}

void MainSBViewController::removePromotion() {
    const std::string& option = selectedPaymentOptn;
    if (option == optionCode::cardPair) {
        if (emiPlanVC) {
            const auto plan = emiPlanVC->selectedBankAndPlan().second;
            if (!plan) return;
            const auto info = emiPlanVC->selectedPlanInfo();
            emiPlanId = info.planId;
            emiTenureId = plan->tenureID;
            kit::SensitiveString number;
            std::string brand;
            if (cardVC) {
                auto details = cardVC->cardDetails();
                number = details.number;
                brand = details.brandName;
            }
            getChargeToCustomer(number, brand, info.cardType, "", "N", std::string(optionCode::emi), true);
        } else if (cardVC) {
            if (auto digits = fullCardNumber(*cardVC))
                getChargeToCustomer(*digits, "", "", "", "N", option, true);
        } else {
            chargeSavedCardAgain(true);
        }
    } else if (option == optionCode::netBanking) {
        netBankingFlow_->priceChosenBankWithoutOffer();
    } else if (option == optionCode::wallet) {
        if (auto wallet = chosenWallet())
            getChargeToCustomer(kit::SensitiveString(), wallet->card_name.value_or(""),
                                wallet->card_type.value_or(""), "", "N", option, true);
    } else if (option == optionCode::upi) {
        if (!upiMayBePriced(upiOptionArray)) return;
        getChargeToCustomer(kit::SensitiveString(), "UPI", "UPI", "", "N", option, true);
    } else if (option == optionCode::emi) {
        if (!chargeEMICardAgain(true) && emiPlanVC) emiPlanVC->applySelectedPlanAmount();
    }
}

}  // namespace korvanta
