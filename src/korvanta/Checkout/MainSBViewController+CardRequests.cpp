// MainSBViewController: the card requests the card screens ask for: the card lookup, the EMI plans of
// a card, the CVV-less check of a saved card and the deletion of a saved card.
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

void MainSBViewController::validateCard(const std::string& cardNumber, ValidateCardCompletion completion) {
    const uint64_t lookup = gateway_.next(CheckoutGateway::Sequence::cardLookup);
    if (gateway_.hasEnded()) return;
    FormBody body = gateway_.commonFields();
    body.add("cardNumber", cardNumber).add("customerToken", "");
    // Weak: the continuation owes the screen nothing (no overlay), only the caller its answer.
    gateway_.send(weakSelf(), ServiceRequest().formRequest(APIEndpoint::validateCard, body),
                  &ServiceInterface::handleValidateCardResponse,
                  {.sequence = CheckoutGateway::Sequence::cardLookup, .number = lookup},
                  [completion = std::move(completion)](MainSBViewController&, bool, ValidateCardModel model) {
                      if (completion) completion(model);
                  });
}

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

void MainSBViewController::sendCvvLessMidCheck(const FormBody& body, CvvLessMidCompletion completion) {
    if (gateway_.hasEnded()) return;
    // Weak: the answer matters only to a saved-card list this screen still shows.
    gateway_.send(weakSelf(), ServiceRequest().formRequest(APIEndpoint::checkCvvLessMid, body),
                  &ServiceInterface::handleCvvLessMidResponse, {.overlay = showOverlaySoon()},
                  [completion = std::move(completion)](MainSBViewController&, bool ok, std::string text) {
                      if (completion) completion(ok, text);
                  });
}

void MainSBViewController::deleteCustomerCard(const std::string& customerCardId) {
    if (gateway_.hasEnded()) return;
    const auto& order = currentOrder();
    FormBody body = gateway_.commonFields();
    body.add("regId", merchantId)
        .add("customerCardId", customerCardId)
        .add("customerIdVault", order ? order->customerId.value_or("") : "");
    // Strong: the deletion must come back to hide its overlay and update the saved cards.
    gateway_.send(self(), ServiceRequest().formRequest(APIEndpoint::deleteCustomerCard, body),
                  &ServiceInterface::handleDeleteCardResponse, {.overlay = showOverlaySoon()},
                  [customerCardId](MainSBViewController& screen, bool ok, std::string message) {
                      screen.deleteCardDidComplete(ok, customerCardId, message);
                  });
}

void MainSBViewController::deleteCardDidComplete(bool ok, const std::string& cardId,
                                                 const std::string& message) {
    LoadingOverlay::shared().hideOverlay();
    if (!ok) {
        auto alert = std::make_shared<kit::AlertController>("", message, kit::AlertControllerStyle::alert);
        alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle, {}});
        std::shared_ptr<kit::ViewController> presenter = topMostViewController();
        if (!presenter) presenter = shared_from_this();
        presenter->present(alert, true);
        return;
    }
    // The card is gone at the gateway: it leaves the list whether or not the list is shown.
    std::erase_if(saveCardArray,
                  [&](const VaultSettingList& card) { return card.customer_card_id == cardId; });
    if (!savedCardVC || !savedCardVC->viewIfLoaded()) return;
    if (saveCardArray.empty())
        showCardEntryFromSavedCards();
    else
        savedCardVC->setSavedCards(saveCardArray);
}

}  // namespace korvanta
