// Small helpers shared by the checkout screen's step files: the pay-button states, shown/hidden
// header parts and the creation of step screens from their storyboards.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Strings.h"
#include "kit/View.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta::steps {

// Enabled at alpha 1.0 or disabled at alpha 0.3.
inline void setPayEnabled(const std::weak_ptr<kit::Button>& payBtn, bool enabled) {
    if (auto button = payBtn.lock()) {
        button->setEnabled(enabled);
        button->setAlpha(enabled ? 1.0 : 0.3);
    }
}

// The localized title for `key`, for the normal state.
inline void setPayTitle(const std::weak_ptr<kit::Button>& payBtn, const std::string& key) {
    if (auto button = payBtn.lock()) button->setTitle(localized(key), kit::ControlState::normal);
}

// The header title: the localized text of `key`.
inline void setStepTitle(const std::weak_ptr<kit::Label>& titleLbl, const std::string& key) {
    if (auto label = titleLbl.lock()) label->setText(localized(key));
}

template <class T>
void setHidden(const std::weak_ptr<T>& outlet, bool hidden) {
    if (auto v = outlet.lock()) v->setHidden(hidden);
}

// Merchant settings present and their billing (shipping) address setting upper-cased is "Y".
inline bool billingOn() { return merchantSettingIsY(&MerchantSettings::settingBillingAddr); }
inline bool shippingOn() { return merchantSettingIsY(&MerchantSettings::settingShippingAddr); }

}  // namespace korvanta::steps
