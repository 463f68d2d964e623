// MainSBViewController: the pay routines of the paying steps and the opening of the payment web
// view over the checkout.
#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

void MainSBViewController::openPaymentWebView() {
    // The countdown ends here for good: the bank's pages take their own time.
    if (timer) timer->invalidateTimer();
    timer.reset();
    if (auto label = timerLbl.lock()) label->setText("");
    if (auto icon = stopwatchIcon.lock()) icon->setHidden(true);
    if (auto holder = timerHolderV.lock()) holder->setHidden(true);

    // The host lays the web view with its header over the checkout; the band above takes the
    // brand colour too.
    paymentWebViewHost().open(view(), paymentWebViewConfiguration);
    const auto& order = session_.order().korvantaOrder();
    if (auto band = headerView.lock())
        band->setBackgroundColor(ThemeManager::appColor(order ? order->appColor : std::nullopt));

    paymentWebViewHost().buildTransactionRequest();
}

}  // namespace korvanta
