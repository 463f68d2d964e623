// AddressValues: the billing and delivery values a checkout sends with its transaction. A checkout
// starts from the merchant's own (the settings reply) and keeps what its customer types on the forms
// in its own copy, so the merchant settings never change.
#pragma once

#include <optional>
#include <string>

#include "korvanta/Models/MerchantSettings.h"

namespace korvanta {

struct BillingValues {
    std::optional<std::string> name, tel, email, address, zip, city, state, country;

    static BillingValues of(const MerchantSettings& s) {
        return {s.billing_name, s.billing_tel,  s.billing_email, s.billing_address,
                s.billing_zip,  s.billing_city, s.billing_state, s.billing_country};
    }
    bool operator==(const BillingValues&) const = default;
};

struct DeliveryValues {
    std::optional<std::string> name, tel, address, zip, city, state, country;

    static DeliveryValues of(const MerchantSettings& s) {
        return {s.delivery_name, s.delivery_tel,   s.delivery_address, s.delivery_zip,
                s.delivery_city, s.delivery_state, s.delivery_country};
    }
    bool operator==(const DeliveryValues&) const = default;
};

}  // namespace korvanta
