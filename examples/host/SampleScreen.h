// SampleScreen: the demo's small form on the platform core: an amount field that takes digits only
// and a Pay button that asks for confirmation in an alert.
#pragma once

#include <memory>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"

namespace korvanta::host {

class SampleScreen : public kit::ViewController {
  public:
    void viewDidLoad() override;

    // Outlets, for tests.
    std::shared_ptr<kit::TextField> amountField() const { return amountField_.lock(); }
    std::shared_ptr<kit::Label> statusLabel() const { return statusLabel_.lock(); }

  private:
    void payTapped();

    std::shared_ptr<kit::TextFieldDelegate> digitsOnly_;
    std::weak_ptr<kit::TextField> amountField_;
    std::weak_ptr<kit::Label> statusLabel_;
};

}  // namespace korvanta::host
