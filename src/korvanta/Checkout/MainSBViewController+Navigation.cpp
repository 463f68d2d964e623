// MainSBViewController: placing step screens and sheets, the header that follows the step in front,
// the back action, the removal of steps and sheets, and the header's actions with the cancel question.
#include "kit/AlertController.h"
#include "kit/Animation.h"
#include "kit/Image.h"
#include "kit/Layout.h"
#include "kit/UserDefaults.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/EditOneClickAddrController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {

using namespace steps;

namespace {

constexpr int firstStepTag = 200;
constexpr int lastStep = 22;

// Takes the held screen's view out of the view tree and releases the screen.
template <class T>
void remove(std::shared_ptr<T>& holder) {
    if (holder) {
        if (auto v = holder->viewIfLoaded()) v->removeFromSuperview();
    }
    holder.reset();
}

// The bundle's "UPI" picture drawn in the tint colour; the empty image when the file is missing.
kit::Image upiTitleImage() {
    auto path = KRVUtilities::imagePath("UPI", "jpg");
    if (!path) return kit::Image();
    auto image = kit::Image::fromFile(*path);
    if (!image) return kit::Image();
    return image.value().withRenderingMode(kit::RenderingMode::alwaysTemplate);
}

}  // namespace

int MainSBViewController::stepForTag(int tag) {
    const int step = tag - firstStepTag;
    return step >= 0 && step <= lastStep ? step : 0;
}

int MainSBViewController::currentStep() const {
    auto container = containerView.lock();
    if (!container || container->subviews().empty()) return 0;
    return stepForTag(container->subviews().back()->tag());
}

void MainSBViewController::embedStepScreen(const std::shared_ptr<kit::View>& screenView) {
    auto container = containerView.lock();
    if (!container || !screenView) return;
    container->addSubview(screenView);
    screenView->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({
        screenView->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        screenView->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
        screenView->topAnchor().constraintEqualTo(container->topAnchor()),
        screenView->bottomAnchor().constraintEqualTo(container->bottomAnchor()),
    });
}

void MainSBViewController::embedChildScreen(const std::shared_ptr<kit::View>& sheetView, bool belowSafeArea) {
    auto root = viewIfLoaded();
    if (!root || !sheetView) return;
    root->addSubview(sheetView);
    sheetView->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({
        belowSafeArea ? sheetView->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide().topAnchor())
                      : sheetView->topAnchor().constraintEqualTo(root->topAnchor()),
    });
    kit::LayoutConstraint::activate({
        sheetView->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        sheetView->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        sheetView->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
    });
}

void MainSBViewController::updateHeaderForCurrentStep() {
    // Whether the customer can go back to a choice of payment modes at all.
    const bool singleChoice = !isAllPaymentTypes() || paymentOptnsArray.size() == 1;
    setHidden(backBtnV, singleChoice);
    setHidden(titleLbl, false);
    setHidden(accountBtnV, false);
    setHidden(upiTitleImageV, true);

    const bool login = shouldShowLogin();
    switch (currentStep()) {
        case 1:
            setStepTitle(titleLbl, "CUSTOMER_INFO");
            setHidden(backBtnV, true);
            setHidden(accountBtnV, true);
            setPayTitle(payBtn, "PROCEED");
            if (loginVC) loginVC->updateProceedButton();
            break;
        case 2:
            setHidden(backBtnV, false);
            setHidden(accountBtnV, true);
            break;
        case 3:
            setStepTitle(titleLbl, "ADDRESSES");
            setHidden(backBtnV, !login);
            setHidden(accountBtnV, true);
            break;
        case 4:
            setStepTitle(titleLbl, "SHIPPING_INFORMATION");
            setHidden(backBtnV, billingOn() ? false : !login);
            setHidden(accountBtnV, true);
            break;
        case 5:
            setStepTitle(titleLbl, "BILLING");
            setHidden(backBtnV, !login);
            setHidden(accountBtnV, true);
            setPayEnabled(payBtn, true);
            break;
        case 6:
            setStepTitle(titleLbl, "SHIPPING");
            setHidden(backBtnV, billingOn() ? false : !login);
            setHidden(accountBtnV, true);
            setPayEnabled(payBtn, true);
            break;
        case 7:
            setStepTitle(titleLbl, "PAYMENT_OPTIONS");
            setHidden(backBtnV, true);
            selectedPaymentOptn.clear();
            resetFees();
            setPayTitle(payBtn, "PAY_NOW");
            setPayEnabled(payBtn, false);
            break;
        case 8:
            setStepTitle(titleLbl, "CARD");
            selectedPaymentOptn = optionCode::cardPair;
            break;
        case 9:
            setStepTitle(titleLbl, "CARD");
            selectedPaymentOptn = optionCode::cardPair;
            setPayTitle(payBtn, "PAY_NOW");
            setPayEnabled(payBtn, cardVC && cardVC->isFormComplete());
            break;
        case 10:
            setStepTitle(titleLbl, "EMI");
            setPayTitle(payBtn, "PAY_NOW");
            setPayEnabled(payBtn, false);
            break;
        case 11:
            setStepTitle(titleLbl, "EMI");
            setHidden(backBtnV, false);
            if (emiPlanVC) {
                emiPlanVC->updatePayButton();
                emiPlanVC->applySelectedPlanAmount();
            }
            break;
        case 12:
            setStepTitle(titleLbl, "EMI");
            setHidden(backBtnV, false);
            break;
        case 13:
        case 21:
            setStepTitle(titleLbl, "NETBANKING");
            break;
        case 14:
            setHidden(titleLbl, true);
            if (auto logo = upiTitleImageV.lock()) {
                logo->setHidden(false);
                logo->setImage(upiTitleImage());
            }
            break;
        case 15:
            setStepTitle(titleLbl, "WALLET");
            break;
        case 16:
            setStepTitle(titleLbl, "NEFT_RTGS");
            break;
        case 17:
            setStepTitle(titleLbl, "PAYLATER");
            break;
        case 19:
            setStepTitle(titleLbl, "BHARATQR");
            break;
        case 20:
            setStepTitle(titleLbl, "GST_INFO");
            setHidden(backBtnV, !billingOn());
            setHidden(accountBtnV, true);
            break;
        case 22:
            setStepTitle(titleLbl, "CHOOSE_YOUR_BANK");
            break;
        default:  // the pay-later OTP panel, or no step: the title stays
            break;
    }
}

void MainSBViewController::goBack() {
    removeStep(currentStep());
    updateHeaderForCurrentStep();
}

void MainSBViewController::removeStep(int step) {
    switch (step) {
        case 0:
            removeAllChildScreens();
            if (billingOn())
                showBillingInfo();
            else if (shippingOn())
                showShippingInfo();
            else
                routeByPaymentType();
            break;
        case 1:
            remove(loginVC);
            break;
        case 2:
            remove(otpVC);
            break;
        case 3:
            selectedBillingDTO.reset();
            remove(billingAddressListVC);
            break;
        case 4:
            selectedShippingDTO.reset();
            remove(shippingAddressListVC);
            break;
        case 5:
            remove(billingVC);
            break;
        case 6:
            remove(shippingVC);
            break;
        case 7:
            remove(paymentOptionVC);
            break;
        case 8:
            // The saved-card screen is kept; only its view goes (a new one is built when it shows).
            if (savedCardVC) {
                if (auto v = savedCardVC->viewIfLoaded()) v->removeFromSuperview();
                savedCardVC->unloadView();
            }
            break;
        case 9:
            removeCardScreen();
            break;
        case 10:
            remove(emiVC);
            break;
        case 11:
            remove(emiPlanVC);
            break;
        case 12:
            remove(emiCardVC);
            break;
        case 13:
        case 16:
            remove(netBankingVC);
            break;
        case 14:
            removeUPIScreen();
            break;
        case 15:
            remove(walletVC);
            break;
        case 17:
            remove(payLaterVC);
            break;
        case 18:
            remove(plOTPVC);
            break;
        case 19:
            remove(bharatQRVC);
            break;
        case 20:
            remove(gstDetailsVC);
            break;
        case 21:
            remove(bankListVC);
            break;
        case 22:
            remove(quivoUPISelectBankVC);
            break;
        default:
            break;
    }
}

void MainSBViewController::removeOTPScreen() { remove(otpVC); }

void MainSBViewController::removeCardScreen() {
    if (cardVC) cardVC->detachTextFieldDelegates();
    remove(cardVC);
}

void MainSBViewController::removeUPIScreen() {
    if (upiVC) {
        if (auto field = upiVC->upiIDTF.lock()) {
            field->setDelegate({});
            field->setCustomDelegate({});
        }
    }
    setHidden(upiTitleImageV, true);
    remove(upiVC);
}

void MainSBViewController::removeAllChildScreens() {
    if (auto container = containerView.lock()) {
        const auto snapshot = container->subviews();
        for (const auto& v : snapshot) {
            const int step = stepForTag(v->tag());
            if (step != 0) removeStep(step);
        }
    }
    dismissPromotions();

    auto weakSelf = this->weakSelf();
    // Slides a sheet's panel down for 0.3 s and releases the sheet when the slide ends; the holder
    // stays set until then.
    auto slideDownAndRemove = [&](auto holder, auto slide) {
        auto& sheet = this->*holder;
        if (!sheet) return;
        auto held = sheet;
        kit::animate(
            0.3, 0, kit::animationCurveEaseIn, [held, slide] { ((*held).*slide)(); },
            [weakSelf, holder](bool) {
                if (auto self = weakSelf.lock()) self->removeChildScreen(holder);
            });
    };
    slideDownAndRemove(&MainSBViewController::viewDetailsVC, &ViewDetailsController::moveContainerOffScreen);
    slideDownAndRemove(&MainSBViewController::accountVC, &AccountViewController::slideDown);
    slideDownAndRemove(&MainSBViewController::nbblVC, &NBBLViewController::slideDown);

    if (languageVC) {
        languageVC->dismiss(true);
        languageVC.reset();
    }

    slideDownAndRemove(&MainSBViewController::internationalVC, &InternationalCardViewController::slideDown);
    slideDownAndRemove(&MainSBViewController::editAddressVC, &EditOneClickAddrController::slideDown);

    resetFees();

    removeChildScreen(&MainSBViewController::bhimMobileVC);
    removeChildScreen(&MainSBViewController::quivoUPIBankAccountVC);
}

void MainSBViewController::dismissPromotions() {
    if (!promotionVC) return;
    // Goes by how the sheet is shown, not by the order: tear-down clears the order first, and a
    // dismiss from a child would reach the host's presentation.
    if (promotionVC->parent()) {
        auto sheet = promotionVC;
        auto sheetView = sheet->viewIfLoaded();
        auto root = viewIfLoaded();
        if (!sheetView || !root) return;
        const double height = root->frame().height();
        // The holder keeps the sheet; it leaves the checkout once it is out of sight.
        kit::animate(
            0.25,
            [sheetView, height] {
                auto frame = sheetView->frame();
                sheetView->setFrame(kit::Rect(frame.origin.x, height, frame.width(), frame.height()));
            },
            [sheet, sheetView](bool) {
                sheet->willMove(nullptr);
                sheetView->removeFromSuperview();
                sheet->removeFromParent();
            });
        return;
    }
    if (promotionVC->presentingViewController()) promotionVC->dismiss(true);
    if (auto v = promotionVC->viewIfLoaded()) v->removeFromSuperview();
    promotionVC.reset();
}

void MainSBViewController::showCancelTransactionAlert(std::function<void()> onConfirm) {
    auto alert = std::make_shared<kit::AlertController>("", "", kit::AlertControllerStyle::alert);
    alert->setAttributedMessage(
        kit::AttributedString(localized("CANCEL_TRANSACTION"), openSansFont(AppFontWeight::semibold, 16)));
    alert->addAction({localized("YES"), kit::AlertActionStyle::defaultStyle, std::move(onConfirm)});
    alert->addAction({localized("NO"), kit::AlertActionStyle::destructive, {}});
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(alert, false);
}

// ---- Header actions ----

void MainSBViewController::actionForCloseButton() {
    auto weakSelf = this->weakSelf();
    showCancelTransactionAlert([weakSelf] {
        if (auto self = weakSelf.lock()) self->initiateAbort();
    });
}

// The payment web view's close button: on "YES" the gateway is asked for the outcome of a payment
// that may already be under way, rather than told to abort it.
void MainSBViewController::webViewCloseBtnPress() {
    auto weakSelf = this->weakSelf();
    showCancelTransactionAlert([weakSelf] {
        if (auto self = weakSelf.lock()) self->checkStatus();
    });
}

void MainSBViewController::actionForBackBtn() { goBack(); }
void MainSBViewController::actionForLanguageChange() { showLanguagePicker(); }
void MainSBViewController::actionForViewDetails() { showViewDetails(); }
void MainSBViewController::actionForAccountBtn() { showAccount(); }
void MainSBViewController::actionForPromotionBtn() { showPromotions(); }

// ---- Language ----

void MainSBViewController::showLanguagePicker() {
    auto picker = accountSBStoryboard()->instantiate<LanguageViewController>(
        LanguageViewController::storyboardIdentifier);
    languageVC = picker;
    if (!picker) return;
    picker->delegate = self();
    picker->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(picker, true);
    picker->selectedLanguageCode =
        kit::UserDefaults::standard()->stringForKey(Localization().currentLanguageKey).value_or("en");
}

void MainSBViewController::didSelectLanguage(LanguageCode language) {
    if (languageVC) {
        languageVC->dismiss(true);
        languageVC.reset();
    }
    Localization localization;
    if (std::string(rawValue(language)) == localization.currentLanguage()) return;
    localization.setLanguage(language);
    refreshLanguageTexts();
}

void MainSBViewController::closeLanguageView() {
    if (languageVC) {
        languageVC->dismiss(true);
        languageVC.reset();
    }
}

}  // namespace korvanta
