// KorvantaOrder: the one order a host app hands to the checkout.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "korvanta/Public/SIInfo.h"

namespace korvanta {

// A value type. The host's initialiser makes every text field present (possibly empty); a
// default-constructed order has every field absent. Nothing is validated here: the checkout checks
// the order when it starts.
struct KorvantaOrder {
    std::optional<std::string> accessCode;
    std::optional<std::string> currency;
    std::optional<std::string> amount;  // decimal text
    std::optional<std::string> trackingId;
    std::optional<std::string> requestHash;
    std::optional<std::string> paymentEnvironment;  // "QA" or "UAT" in any case; anything else is production
    std::optional<std::string> paymentType;
    std::optional<std::string> ignorePaymentType;
    std::optional<std::string> customerId;
    std::optional<std::string> displayPromo;  // "YES" in any case lets offers show
    std::optional<std::string> promoCode;
    std::optional<std::string> skuCode;
    std::optional<SIInfo> siInfo;
    std::optional<std::string> appColor;   // hex
    std::optional<std::string> fontColor;  // hex
    std::optional<std::string>
        displayDialog;  // "YES" in any case leaves the top fifth of the host's view free

    KorvantaOrder() = default;
    // The host's initialiser; the argument promoSkuCode fills skuCode.
    KorvantaOrder(std::string accessCode, std::string currency, std::string amount, std::string trackingId,
                  std::string requestHash, std::string paymentEnvironment, std::string paymentType,
                  std::string ignorePaymentType, std::string customerId, std::string displayPromo,
                  std::string promoCode, std::string promoSkuCode, std::optional<SIInfo> siInfo,
                  std::string appColor, std::string fontColor, std::string displayDialog)
        : accessCode(std::move(accessCode)),
          currency(std::move(currency)),
          amount(std::move(amount)),
          trackingId(std::move(trackingId)),
          requestHash(std::move(requestHash)),
          paymentEnvironment(std::move(paymentEnvironment)),
          paymentType(std::move(paymentType)),
          ignorePaymentType(std::move(ignorePaymentType)),
          customerId(std::move(customerId)),
          displayPromo(std::move(displayPromo)),
          promoCode(std::move(promoCode)),
          skuCode(std::move(promoSkuCode)),
          siInfo(std::move(siInfo)),
          appColor(std::move(appColor)),
          fontColor(std::move(fontColor)),
          displayDialog(std::move(displayDialog)) {}

    bool operator==(const KorvantaOrder&) const = default;
};

}  // namespace korvanta
