// MainSBViewController: what the net-banking screen reads of the checkout screen.
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"

namespace korvanta {

std::string MainSBViewController::netBankingPaymentOption() const { return selectedPaymentOptn; }

bool MainSBViewController::holdsBankAppSheet() const { return nbblVC != nullptr; }

void MainSBViewController::removeBankAppSheet() { removeChildScreen(&HeldScreens::nbblVC); }

}  // namespace korvanta
