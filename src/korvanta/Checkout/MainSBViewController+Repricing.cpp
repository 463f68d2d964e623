// MainSBViewController: pricing the current mode again after an offer or coupon is applied or removed,
// from what the step screen for that mode holds.
#include <algorithm>

#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"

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

std::optional<CardNameObjectPOJO> MainSBViewController::chosenWallet() const {
    if (!walletVC) return std::nullopt;
    for (const auto& option : walletVC->cardOptionsArray)
        if (option.card_name && *option.card_name == walletVC->selectedWalletName) return option;
    return std::nullopt;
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
        } else {
            cardFlow_->chargeCardAgain(false);
        }
    } else if (option == optionCode::netBanking && namedOffer) {
        const std::vector<CardNameObjectPOJO>* banks = &retailCorpMergedBanksArray;
        for (const auto& row : paymentOptnsArray) {
            if (row.payOpt == option && row.cardsList) {
                banks = &*row.cardsList;
                break;
            }
        }
        if (netBankingVC) {
            // The name of the account kind chosen: a corporate account goes by its own name.
            const std::string chosen = kit::uppercased(netBankingVC->bankNameForAccountType());
            for (const auto& name : names) {
                if (kit::uppercased(name) != chosen) continue;
                if (auto bank = findByName(*banks, name)) {
                    selectNetBankingBank(*bank);
                    return;
                }
            }
        }
        for (const auto& name : names) {
            if (auto bank = findByName(*banks, name)) {
                selectNetBankingBank(*bank);
                return;
            }
        }
        refreshPromotionBanner();
    } else if (option == optionCode::netBanking) {
        if (!netBankingVC || !netBankingVC->selectedNBKObj) return;
        const auto& bank = *netBankingVC->selectedNBKObj;
        getChargeToCustomer(kit::SensitiveString(), bank.card_name.value_or(""), bank.card_type.value_or(""),
                            "", "N", option, false);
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
        } else {
            cardFlow_->chargeCardAgain(true);
        }
    } else if (option == optionCode::netBanking) {
        if (!netBankingVC) return;
        const std::string name = netBankingVC->bankNameForAccountType();
        const auto& bank = netBankingVC->selectedNBKObj;
        if (!name.empty())
            getChargeToCustomer(kit::SensitiveString(), name, bank ? bank->card_type.value_or("") : "", "",
                                "N", option, true);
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
