// EditOneClickAddrController: the sheet's view and its parts.
#include "korvanta/Customer/EditOneClickAddrController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void EditOneClickAddrController::loadView() { setView(makeSheetView(containerView)); }

void EditOneClickAddrController::slideDown() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

void EditOneClickAddrController::configure(const std::optional<CustomerDTO>& billingAddress,
                                           const std::optional<CustomerAddressList>& shippingAddress) {
    this->billingAddress = billingAddress;
    this->shippingAddress = shippingAddress;
}

}  // namespace korvanta
