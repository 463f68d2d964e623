// CommonDelegate: the checkout screen as every step screen and sheet sees it: its pay button and its
// bottom bar. Screens hold it weakly (`commonDelegate`) and never know the checkout screen's type.
//
// Threading: main queue only. Ownership: the checkout screen implements it and outlives the screens
// it shows; a screen finds it gone (an expired weak pointer) once the checkout has been torn down.
#pragma once

#include <memory>

#include "kit/Button.h"
#include "kit/View.h"

namespace korvanta {

class CommonDelegate {
  public:
    // The single pay button at the bottom of the checkout screen; step screens set its enabled flag,
    // alpha and title.
    std::weak_ptr<kit::Button> payBtn;
    // The bottom bar; its height sizes the keyboard insets of the forms.
    std::weak_ptr<kit::View> bottomView;

    // The pay button enabled at full strength, or disabled and faded; nothing without a button.
    void setPayButtonEnabled(bool enabled) const {
        if (auto button = payBtn.lock()) {
            button->setEnabled(enabled);
            button->setAlpha(enabled ? 1.0 : 0.3);
        }
    }

  protected:
    CommonDelegate() = default;
    CommonDelegate(const CommonDelegate&) = default;
    CommonDelegate& operator=(const CommonDelegate&) = default;
    virtual ~CommonDelegate() = default;
};

}  // namespace korvanta
