// CustomerScreenValues: what the sign-in and customer-details screens show of the merchant's
// settings, of the checkout's billing and delivery values and of the signed-in customer. The checkout
// builds it when it makes such a screen and hands it in before the view loads; the screen never reads
// the module-wide values itself.
#pragma once

#include <optional>
#include <vector>

#include "korvanta/Models/AddressValues.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

struct CustomerScreenValues {
    // Whether the merchant lets prefilled data be edited (`setting_edit_populated_data` "Y" in any
    // case; missing settings or value count as "Y").
    bool populatedDataEditable = true;
    // The merchant's countries, for the flags; none without settings or a list.
    std::optional<std::vector<Country>> countryList;
    // The checkout's billing and delivery values: the merchant's at first, then what this checkout's
    // customer typed (the login step's mobile number and e-mail address among them).
    BillingValues billing;
    DeliveryValues delivery;
    // The signed-in customer's record when the screen is made; none without one. A screen made after
    // another sign-in is handed the new record.
    std::optional<VerifyOneClickModel> signedInCustomer;
};

}  // namespace korvanta
