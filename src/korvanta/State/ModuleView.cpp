// ModuleView: read-only access to the module-wide values.
#include "korvanta/State/ModuleView.h"

#include "kit/Strings.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

// Hands out the module-wide values without a way to change them: optional records become pointers
// that are null when empty, and the UPI values come as const references or copies. A pointer is
// good only until the record is reset, so fetch it anew.
const MerchantSettings* merchantSettingsView() {
    return currentMerchantSettings ? &*currentMerchantSettings : nullptr;
}

const VerifyOneClickModel* oneClickCustomerView() { return oneClickCustomer ? &*oneClickCustomer : nullptr; }

// An absent value allows editing, but a present one must be "Y" or "y"; an empty text therefore
// forbids it.
bool populatedDataEditable() {
    if (!currentMerchantSettings || !currentMerchantSettings->setting_edit_populated_data) return true;
    return kit::uppercased(*currentMerchantSettings->setting_edit_populated_data) == "Y";
}

const std::vector<std::string>& upiOptimFlagsView() { return upiOptimFlags; }
std::optional<bool> upiCollectAllowedView() { return upiCollectAllowed; }
const std::string& upiGatewayIdView() { return upiGatewayId; }
bool upiGatewayFromMobileVpaListView() { return upiGatewayFromMobileVpaList; }

}  // namespace korvanta
