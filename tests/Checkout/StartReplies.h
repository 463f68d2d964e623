// StartReplies: the gateway's start-up replies handed to a checkout screen opened without a gateway,
// as its start-up handles them when they come back: the merchant's settings, then the payment
// options. The step tests set the checkout's lists and merchant values this way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/Dispatch.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta::testing {

// A saved Visa credit card, as the vault lists it.
inline VaultSettingList savedVisaCard() {
    VaultSettingList card;
    card.customer_card_id = "card-1";
    card.customer_card_type = "CRDC";
    card.customer_pay_opt_type = "OPTCRDC";
    card.customer_card_name = "Visa";
    card.customer_card_no = "411111XXXXXX1111";
    return card;
}

// The credit-card row of a payment-options reply, listing Visa.
inline UpdatedPaymentOptions creditCardRow() {
    CardNameObjectPOJO visa;
    visa.pay_opt_type = "OPTCRDC";
    visa.card_name = "Visa";
    visa.card_disp_order = "1";
    UpdatedPaymentOptions row;
    row.payOpt = "OPTCRDC";
    row.cardsList = {visa};
    return row;
}

// A payment-options payload whose vault lists `cards`.
inline PaymentOptions vaultListing(std::vector<VaultSettingList> cards) {
    PaymentOptions payload;
    payload.vaultSettingList = std::move(cards);
    return payload;
}

// The merchant's settings reply; limits that the test leaves out accept any order amount. The
// request for the payment options it sets off is never answered: replyOptions() stands in for it.
// The overlay over that request comes up on the next turn, before any reply could.
inline void replySettings(MainSBViewController& screen, MerchantSettings settings) {
    if (!settings.minTransactionAmt) settings.minTransactionAmt = "1";
    if (!settings.maxTransactionAmt) settings.maxTransactionAmt = "100000";
    screen.checkoutStart().handleMerchantSettings(true, settings, "");
    kit::MainQueue::shared().runUntilIdle();
}

// The payment-options reply, with the UPI letters it carries, after which the first step it shows is
// taken down again: the lists are filled and the container is empty.
inline void replyOptions(MainSBViewController& screen, std::vector<UpdatedPaymentOptions> rows,
                         const std::optional<PaymentOptions>& payload,
                         const std::optional<std::vector<std::string>>& upiLetters = std::nullopt) {
    screen.checkoutStart().handlePaymentOptions(true, std::move(rows), payload,
                                                MainModel::shared().optionCode(currentPaymentTypeName()), "",
                                                upiLetters);
    screen.removeAllChildScreens();
}

}  // namespace korvanta::testing
