// MainSBViewController: the CVV and currency sheet a saved card with a CVV is paid through.
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"

namespace korvanta {

void MainSBViewController::showInternationalCard(const VaultSettingList& card, const std::string& labelText) {
    if (internationalVC) removeChildScreen(&HeldScreens::internationalVC);
    internationalVC = steps::instantiateScreen<InternationalCardViewController>();
    if (!internationalVC) return;
    internationalVC->savedCardData = card;
    internationalVC->saveCardName = labelText;
    internationalVC->delegate = self();
    embedChildScreen(internationalVC->view(), false);
}

}  // namespace korvanta
