// The holders of the step screens and sheets of one checkout, and the common holder functions the
// step table's rows name.
#pragma once

#include <memory>

namespace korvanta {

namespace kit {
class ViewController;
}

class LoginViewController;
class OTPViewController;
class BillingInfoViewController;
class ShippingInfoViewController;
class PaymentOptionsViewController;
class ViewDetailsController;
class AccountViewController;
class OneClickBillingAddrController;
class OneClickShippingAddrController;
class EditOneClickAddrController;
class SavedCardViewController;
class CardViewController;
class EMIViewController;
class EMIPlanViewController;
class EMICardViewController;
class NetBankingViewController;
class UPIViewController;
class WalletViewController;
class PLOTPViewController;
class BharatQRViewController;
class PromotionViewController;
class PromoAppliedViewController;
class GSTDetailsViewController;
class WebViewController;
class InternationalCardViewController;
class NBBLViewController;
class LanguageViewController;
class BankListViewController;
class BHIMMobileVerificationController;
class QuivoUPIBankListController;
class QuivoUPIAccountListController;

// Every step screen and sheet the checkout screen may hold, absent until shown. Creating a screen
// for a holder releases whatever the holder held.
struct HeldScreens {
    // Steps
    std::shared_ptr<LoginViewController> loginVC;
    std::shared_ptr<OTPViewController> otpVC;
    std::shared_ptr<OneClickBillingAddrController> billingAddressListVC;
    std::shared_ptr<OneClickShippingAddrController> shippingAddressListVC;
    std::shared_ptr<BillingInfoViewController> billingVC;
    std::shared_ptr<ShippingInfoViewController> shippingVC;
    std::shared_ptr<PaymentOptionsViewController> paymentOptionVC;
    std::shared_ptr<SavedCardViewController> savedCardVC;
    std::shared_ptr<CardViewController> cardVC;
    std::shared_ptr<EMIViewController> emiVC;
    std::shared_ptr<EMIPlanViewController> emiPlanVC;
    std::shared_ptr<EMICardViewController> emiCardVC;
    std::shared_ptr<NetBankingViewController> netBankingVC;
    std::shared_ptr<UPIViewController> upiVC;
    std::shared_ptr<WalletViewController> walletVC;
    std::shared_ptr<WalletViewController> payLaterVC;
    std::shared_ptr<PLOTPViewController> plOTPVC;
    std::shared_ptr<BharatQRViewController> bharatQRVC;
    std::shared_ptr<GSTDetailsViewController> gstDetailsVC;
    std::shared_ptr<BankListViewController> bankListVC;
    std::shared_ptr<QuivoUPIBankListController> quivoUPISelectBankVC;

    // Sheets and pages
    std::shared_ptr<PromotionViewController> promotionVC;
    std::shared_ptr<PromoAppliedViewController> promoAppliedVC;
    std::shared_ptr<ViewDetailsController> viewDetailsVC;
    std::shared_ptr<AccountViewController> accountVC;
    std::shared_ptr<EditOneClickAddrController> editAddressVC;
    std::shared_ptr<InternationalCardViewController> internationalVC;
    std::shared_ptr<NBBLViewController> nbblVC;
    std::shared_ptr<LanguageViewController> languageVC;
    std::shared_ptr<WebViewController> webViewC;
    std::shared_ptr<BHIMMobileVerificationController> bhimMobileVC;
    std::shared_ptr<QuivoUPIAccountListController> quivoUPIBankAccountVC;
};

// Takes a held sheet's view out of the view tree and releases the sheet.
template <class T>
void removeChildScreen(HeldScreens& screens, std::shared_ptr<T> HeldScreens::*holder) {
    auto& held = screens.*holder;
    if (held) {
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held.reset();
}

// The common holder functions of a HeldScreens member. They are defined in HeldScreen.h and
// instantiated beside the flow that owns the screen, so the step table needs no screen's type.
template <auto member>
struct HeldScreen {
    static std::shared_ptr<kit::ViewController> held(const HeldScreens& screens);
    // View out of the tree, holder released.
    static void release(HeldScreens& screens);
};

}  // namespace korvanta
