// Small helpers for the checkout header's parts: the pay button's states, the step title and shown
// or hidden outlets. They need nothing of the checkout screen, so the step host uses them too.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "korvanta/Toolkit/Localization.h"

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

}  // namespace korvanta::steps
