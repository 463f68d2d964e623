// MainSBViewController: the EMI plans of a card, which the card screens ask for through the card flow.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "kit/AlertController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

void MainSBViewController::getEmiPlans(const kit::SensitiveString& cardNumber,
                                       EmiPlansCompletion completion) {
    const uint64_t request = gateway_.next(CheckoutGateway::Sequence::emiPlans);
    if (gateway_.hasEnded()) return;
    FormBody body = gateway_.commonFields();
    // Encrypted with the gateway's key; the empty text when that fails, which does not stop the request.
    body.add("regId", merchantId).add("cardNumber", encryptedFieldText(cardNumber));
    // Weak: only the caller's completion is held; the latest request's answer hides the overlay.
    gateway_.send(
        weakSelf(), ServiceRequest().formRequest(APIEndpoint::getEmiPlans, body),
        &ServiceInterface::handleEmiPlansResponse,
        {.sequence = CheckoutGateway::Sequence::emiPlans, .number = request, .overlay = showOverlaySoon()},
        [completion = std::move(completion)](MainSBViewController&, bool ok,
                                             std::optional<EMIOptionCardNamePOJO> offer) {
            if (completion) completion(ok, offer);
        });
}

}  // namespace korvanta
