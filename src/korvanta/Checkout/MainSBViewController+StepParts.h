// Small helpers shared by the checkout screen's step files: the header parts (HeaderParts.h) and
// the merchant's address settings.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Strings.h"
#include "kit/View.h"
#include "korvanta/Checkout/HeaderParts.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta::steps {

// Merchant settings present and their billing (shipping) address setting upper-cased is "Y".
inline bool billingOn() { return merchantSettingIsY(&MerchantSettings::settingBillingAddr); }
inline bool shippingOn() { return merchantSettingIsY(&MerchantSettings::settingShippingAddr); }

}  // namespace korvanta::steps
