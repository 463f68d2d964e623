// TestModeViewController: the test payment mode's one screen: the instrument the customer pays with,
// which it hands to its flow when the customer pays.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta::testing {

class TestModeViewController : public kit::ViewController {
  public:
    // Set by the flow before the view loads.
    std::string instrumentName;

    std::weak_ptr<kit::Label> instrumentLbl;

    void loadView() override;

    // What the customer pays with, read by the flow's pay routine.
    struct PaymentValues {
        std::string cardName;
    };
    PaymentValues paymentValues() const { return {instrumentName}; }
};

}  // namespace korvanta::testing
