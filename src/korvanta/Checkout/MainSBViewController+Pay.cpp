// MainSBViewController: the pay routines of the paying steps. Empty until the pay actions land.
#include "korvanta/Checkout/MainSBViewController.h"

namespace korvanta {

void MainSBViewController::payWithSavedCard() {}
void MainSBViewController::payWithCard() {}
void MainSBViewController::payWithEMIPlan() {}
void MainSBViewController::payWithEMICard() {}
void MainSBViewController::payWithNetBanking(bool) {}
void MainSBViewController::payWithUPI() {}
void MainSBViewController::openPaymentWebView() {}

}  // namespace korvanta
