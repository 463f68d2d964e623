// BharatQRFlow: shows and closes the Bharat QR panel.
#include "korvanta/Checkout/Flows/BharatQRFlow.h"

#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

BharatQRFlow::BharatQRFlow(FlowContext& context) : context_(context) {}

// The new panel replaces the holder's old one before the null check, so a failed instantiation
// leaves bharatQRVC empty and heldScreen() answers null. The tag and both delegates are set before
// embedding, so the view enters the stage already marked as the bharatQR step.
void BharatQRFlow::showBharatQR() {
    auto& held = bharatQRVC;
    held = instantiateScreen<BharatQRViewController>();
    if (!held) return;
    held->view()->setTag(tagOf(CheckoutStep::bharatQR));
    held->delegate = weak_from_this();
    held->commonDelegate = context_.commonDelegate();
    context_.stage().embedStepScreen(held->view());
}

// Asking for viewIfLoaded() avoids loading a view just to remove it. The reset runs even without a
// view, and a second close finds the holder empty and does nothing.
void BharatQRFlow::didCloseBharatQRViewController() {
    auto& held = bharatQRVC;
    if (held) {
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held.reset();
}

// ---- Its screens ----

void BharatQRFlow::registerScreens() { registerScreen<BharatQRViewController>(); }

// ---- Its screens ----

std::shared_ptr<kit::ViewController> BharatQRFlow::heldScreen(CheckoutStep step) const {
    if (step == CheckoutStep::bharatQR) return bharatQRVC;
    return nullptr;
}

void BharatQRFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::bharatQR) releaseHeldScreen(bharatQRVC);
}

}  // namespace korvanta
