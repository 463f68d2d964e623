// TestModeFlow: showing its screen and paying from it.
#include "Checkout/TestPaymentModeFlow.h"

#include "Checkout/TestPaymentModeRows.h"
#include "korvanta/Checkout/Flows/FlowContext.h"

namespace korvanta::testing {

void TestModeFlow::show(const std::string& code) {
    // Each call makes a new screen, whose name stays empty if no row of this code lists an
    // instrument.
    auto screen = std::make_shared<TestModeViewController>();
    // The option row's first instrument, as the gateway listed it.
    for (const auto& row : context_.session().optionLists().paymentOptnsArray)
        if (row.payOpt == code && row.cardsList && !row.cardsList->empty())
            screen->instrumentName = row.cardsList->front().card_name.value_or("");
    testModeVC = screen;
    // Asking for the view runs loadView, which copies instrumentName into the label, so the name
    // has to be set by now.
    screen->view()->setTag(tagOf(testModeStep));
    context_.stage().embedStepScreen(screen->view());
}

void TestModeFlow::payWithTestMode() {
    if (!testModeVC) return;
    // Stored before the web view opens, so that the form sent carries this name as card_name.
    context_.session().transaction().cardName = testModeVC->paymentValues().cardName;
    context_.openPaymentWebView();
}

std::shared_ptr<kit::ViewController> TestModeFlow::heldScreen(CheckoutStep step) const {
    return step == testModeStep ? testModeVC : nullptr;
}

void TestModeFlow::release(CheckoutStep step) {
    if (step != testModeStep || !testModeVC) return;
    // A view that was never loaded is not built just to be removed.
    if (auto view = testModeVC->viewIfLoaded()) view->removeFromSuperview();
    testModeVC.reset();
}

}  // namespace korvanta::testing
