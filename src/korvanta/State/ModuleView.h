// ModuleView: the module-wide values a screen may show, read-only: the running checkout's merchant
// settings and signed-in customer, and the UPI modes. Screens include this, never ModuleState.h, so
// none can change a module-wide value; the checkout writes them through ModuleState's setters.
//
// Threading: main queue only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

// The merchant settings of the running checkout; null until its settings reply is handled.
const MerchantSettings* merchantSettingsView();
// The signed-in customer's record; null without one.
const VerifyOneClickModel* oneClickCustomerView();
// Whether the merchant lets prefilled data be edited (`setting_edit_populated_data` "Y" in any
// case); missing settings or value count as "Y".
bool populatedDataEditable();

// The UPI modes of the latest payment options (see ModuleState.h).
const std::vector<std::string>& upiOptimFlagsView();
std::optional<bool> upiCollectAllowedView();
const std::string& upiGatewayIdView();
bool upiGatewayFromMobileVpaListView();

}  // namespace korvanta
