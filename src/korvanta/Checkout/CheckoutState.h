// CheckoutState: the values one checkout runs on and collects, in plain structs grouped by what they
// describe. A CheckoutSession holds them: the order's and merchant's values as a record that is
// read-only once made, the rest behind its accessors.
//
// Threading: main queue only, like the session that holds them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/SensitiveString.h"
#include "kit/URLRequest.h"
#include "korvanta/Models/AddressValues.h"
#include "korvanta/Models/DiscountCouponList.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/KorvantaOrder.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Models/PromotionList.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

// The merchant's values, taken from the settings reply (and the order's standing instruction as
// checked against them).
struct MerchantValues {
    std::string orderId;
    std::string merchantId;
    std::string saveSiDetails = "off";
    std::string isVaultEnabled;
    bool isChargeToCustomer = false;
    std::string allowNonSiTxns;
    std::string redirectUrl;
};

// The order a checkout runs on, as it was when the checkout started, and the merchant's values once
// the settings reply is handled. A later order of the host does not change it.
struct OrderValues : MerchantValues {
    // The host's current order, read where it is used: a second order given while this checkout runs
    // replaces it for this checkout too. The values below are taken from the order at start.
    const std::optional<KorvantaOrder>& korvantaOrder() const { return currentOrder(); }
    std::string amount;
    std::string accessCode;
    std::string currency;
};

// The transaction being built: what the pay routines copy in and the transaction form reads.
struct TransactionValues {
    // Card data: never logged, wiped at every reset (and, once the transaction form encrypts them,
    // right after).
    kit::SensitiveString cardNumber;
    kit::SensitiveString expiryMonth;
    kit::SensitiveString expiryYear;
    kit::SensitiveString cardCVV;
    std::string debitOrCreditCardName;
    std::string cardName;
    std::string payOption;
    std::string cardType;
    std::string nameOnCard;
    std::string dataAcceptedAt;
    std::string saveCard;
    std::string issuingBank;
    std::string virtualAddress;
    std::string selectedPaymentOptn;
    std::string nbblUPIQR;
    std::string siCardCheckFlag;
    std::string siUPICheckFlag;
    std::optional<std::string> emiPlanId;
    std::optional<std::string> emiTenureId;
    std::optional<kit::URLRequest> request;
    // The latest charge answer's GST invoice flag ("Y" lets the form carry the GST details).
    std::string gstInvoiceEnabled;
};

// The order's standing instruction, as checked and normalised at start.
struct StandingInstructionValues {
    std::string siType;
    std::string siMerchantRefNo;
    std::string siSetupAmount;
    std::string siAmount;  // two decimals
    std::string siStartDate;
    std::string siEndDate;
    std::string siFrequencyType;
    std::string siFrequencyNo;
    std::string siBillCycle;
    std::string siUPIMandate;
    std::string siUPIDebitRule;
};

// Offers and coupons (the order summary they change is the session's, behind its own rule).
struct OfferValues {
    std::string promoCode;
    std::string skuCode;
    std::string discountCode;
    bool isPromotionSettingEnabled = false;
    bool isDiscountSettingEnabled = false;
    bool isPromoApplyFromList = false;
    bool showPromoApplyPopup = false;
};

// What the customer chose on the login, address and GST steps.
struct CustomerChoices {
    // The telephone the transaction sends: the merchant's at first, then the number the customer gave.
    std::string billingTel;
    bool isOTPVerificationSkip = false;
    std::optional<CustomerDTO> selectedBillingDTO;
    std::optional<CustomerAddressList> selectedShippingDTO;
    std::optional<bool> isGSTInvoiceRequired = false;
    std::optional<std::string> gstId;
    std::optional<std::string> gstEntityName;
    std::optional<std::string> gstEntityAddress;
    std::optional<std::string> gstEmail;
    // The billing and delivery values the forms show and the transaction sends: the merchant's at
    // first, then what this checkout's customer typed. Never the module-wide merchant settings'.
    BillingValues billing;
    DeliveryValues delivery;
    // The merchant's own, which a logout returns to.
    BillingValues merchantBilling;
    DeliveryValues merchantDelivery;

    // Starts from the merchant's values of the settings reply.
    void takeMerchantValues(const MerchantSettings& settings) {
        merchantBilling = billing = BillingValues::of(settings);
        merchantDelivery = delivery = DeliveryValues::of(settings);
        billingTel = billing.tel.value_or("");
    }
    // A logout: nothing the signed-out customer typed or chose serves the next one.
    void forgetCustomer() {
        billing = merchantBilling;
        delivery = merchantDelivery;
        billingTel = billing.tel.value_or("");
        selectedBillingDTO.reset();
        selectedShippingDTO.reset();
        isGSTInvoiceRequired = false;
        gstId = gstEntityName = gstEntityAddress = gstEmail = std::nullopt;
    }
};

// The option lists of the payment-options reply.
struct OptionLists {
    std::vector<UpdatedPaymentOptions> paymentOptnsArray;
    std::vector<VaultSettingList> saveCardArray;
    std::vector<CardNameObjectPOJO> cardOptnArray;
    std::vector<CardNameObjectPOJO> retailCorpMergedBanksArray;
    std::vector<CardNameObjectPOJO> walletOptnArray;
    std::vector<CardNameObjectPOJO> payLaterOptnArray;
    std::vector<CardNameObjectPOJO> upiOptionArray;
    std::vector<CardNameObjectPOJO> mobilePaymentsOptnArray;
    std::vector<CardNameObjectPOJO> cashCardOptnArray;
    std::vector<CardNameObjectPOJO> neftOptnArray;
    std::vector<EmiOptionList> emiPlanListArray;
    std::optional<EmiOptionGroupingList> emiOptionGroupingList;
    std::vector<PromotionList> promotionListArray;
    std::vector<DiscountCouponList> discountListArray;
};

}  // namespace korvanta
