// TestModeViewController: its layout.
#include "Checkout/TestPaymentModeScreen.h"

namespace korvanta::testing {

void TestModeViewController::loadView() {
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 400));
    root->setIdentifier("testModeView");
    auto label = std::make_shared<kit::Label>(kit::Rect(16, 16, 343, 24));
    label->setIdentifier("instrumentLbl");
    // Copied once: a later change to instrumentName reaches paymentValues() but not this label.
    label->setText(instrumentName);
    root->addSubview(label);
    // The member is weak; root, as the label's parent, keeps it alive.
    instrumentLbl = label;
    setView(root);
}

}  // namespace korvanta::testing
