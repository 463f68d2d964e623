// ScreenValues: what a step screen is handed of the module-wide values (the running checkout's merchant
// settings, the signed-in customer and the UPI modes), read when the flow makes the screen. Screens
// never read those values themselves.
//
// Threading: main queue only.
#pragma once

#include "korvanta/Card/MerchantCardSettings.h"
#include "korvanta/Customer/CustomerScreenValues.h"
#include "korvanta/PaymentModes/UPIScreenValues.h"

namespace korvanta {

struct CustomerChoices;

// The merchant's editing rule and country list, the billing and delivery values of `choices` (the
// checkout's, as the customer has typed them so far) and the signed-in customer's record as it is now.
CustomerScreenValues customerScreenValues(const CustomerChoices& choices);
// The merchant's card-number lengths and standing-instruction default.
MerchantCardSettings merchantCardSettings();
// The UPI modes of the latest payment options and the merchant's UPI settings.
UPIScreenValues upiScreenValues();

}  // namespace korvanta
