// MainSBViewController: the first step, the route by the order's payment type, the checkout
// countdown, the choice of a payment option and the screens of the steps and sheets.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "kit/Animation.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "kit/TableView.h"
#include "korvanta/Checkout/Flows/BharatQRFlow.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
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
#include "korvanta/Customer/WebViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

using namespace steps;

namespace {

// The countdown length: the merchant's minutes × 60 truncated toward zero (saturating where it does
// not fit), else 15 minutes.
int64_t sessionSeconds() {
    if (!currentMerchantSettings || !currentMerchantSettings->timer) return 900;
    double seconds = *currentMerchantSettings->timer * 60;
    if (std::isnan(seconds)) return 0;
    if (seconds >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (seconds <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(seconds);
}

}  // namespace

void MainSBViewController::showFirstStep() {
    if (auto border = bottomBorder.lock()) addTopShadow(*border, kit::Color::systemGray(), 3, 1);

    if (auto label = merchantParamDisplayedLbl.lock()) {
        if (currentMerchantSettings && currentMerchantSettings->displayMerchantParam &&
            *currentMerchantSettings->displayMerchantParam != "Y")
            label->setHidden(true);
    }

    startSessionTimer();

    if (shouldShowLogin())
        showLogin();
    else if (billingOn())
        showBillingInfo();
    else if (shippingOn())
        showShippingInfo();
    else
        routeByPaymentType();

    updateHeaderForCurrentStep();
}

void MainSBViewController::routeByPaymentType() {
    const std::string code = MainModel::shared().optionCode(currentPaymentTypeName());
    const std::string upperCode = kit::uppercased(code);

    if (upperCode == optionCode::all || upperCode == optionCode::allExcept) {
        if (paymentOptnsArray.size() == 1)
            paymentOptionSelected(paymentOptnsArray.front().payOpt.value_or(std::string(optionCode::all)));
        else
            showPaymentOptions();
        return;
    }
    paymentOptionSelected(optionCode::pairedCardCode(code));
}

void MainSBViewController::startSessionTimer() {
    if (auto icon = stopwatchIcon.lock()) {
        icon->setHidden(false);
        icon->setImage(kit::Image::systemNamed("stopwatch"));
    }
    if (timer) timer->invalidateTimer();
    timer = std::make_shared<KRTimerModel>();
    timer->totalSeconds = sessionSeconds();
    timer->delegate = self();
    timer->startTimer();
}

void MainSBViewController::timerDidUpdate(const std::string& text) {
    if (auto label = timerLbl.lock()) label->setText(text);
}

void MainSBViewController::timerDidFinish() {
    if (auto label = timerLbl.lock()) label->setText("00:00 mins");
    initiateAbort();
}

// ---- Screens of the steps ----

namespace {

// Holds the new screen in `holder` (releasing the one it replaces), tags its view for `step` (none
// for a sheet) and points its links back at the checkout screen. False, with the holder absent, when the
// storyboard yields no such screen.
template <class T>
bool create(std::shared_ptr<T>& holder, CheckoutStep step,
            const std::shared_ptr<MainSBViewController>& self) {
    holder = instantiateScreen<T>();
    if (!holder) return false;
    if (step != CheckoutStep::none) holder->view()->setTag(tagOf(step));
    if constexpr (requires { holder->delegate; }) holder->delegate = self;
    if constexpr (requires { holder->commonDelegate; }) holder->commonDelegate = self;
    return true;
}

// The banks of the popular-bank grid: those placed before 20, and a bank placed there only by its
// corporate entry once per display name.
std::vector<CardNameObjectPOJO> popularBanks(const std::vector<CardNameObjectPOJO>& banks) {
    std::vector<CardNameObjectPOJO> grid;
    std::set<std::string> seen;
    for (const auto& bank : banks) {
        const int64_t retail = kit::parseInt64(bank.card_disp_order.value_or("20")).value_or(20);
        if (retail <= 19) {
            grid.push_back(bank);
            continue;
        }
        std::string corporateText = "20";
        if (bank.corpBankObj && bank.corpBankObj->card_disp_order)
            corporateText = *bank.corpBankObj->card_disp_order;
        const auto corporate = kit::parseInt64(corporateText);
        if (!corporate || *corporate > 19) continue;
        if (seen.insert(bank.card_display_name.value_or("")).second) grid.push_back(bank);
    }
    return grid;
}

}  // namespace

void MainSBViewController::showLogin() {
    setHeaderOnShow(CheckoutStep::login);
    setHidden(promotionView, true);
    if (!create(loginVC, CheckoutStep::login, self())) return;
    embedStepScreen(loginVC->view());
}

void MainSBViewController::showOTP(OTPType otpType, const std::string& mobileNumber,
                                   const std::string& countryCode, const std::string& emailId) {
    setHeaderOnShow(CheckoutStep::otp);
    setHidden(promotionView, true);
    if (!create(otpVC, CheckoutStep::otp, self())) return;
    otpVC->otpType = otpType;
    otpVC->isFirstTimeOTPTriggred = true;
    embedStepScreen(otpVC->view());
    otpVC->mobileNumber = mobileNumber;
    otpVC->countryCode = countryCode;
    otpVC->emailId = emailId;
    otpVC->setOTPDestination(otpType == OTPType::email ? emailId : countryCode + " " + mobileNumber);
}

void MainSBViewController::showBillingAddressList() {
    if (!create(billingAddressListVC, CheckoutStep::billingAddressList, self())) return;
    billingAddressListVC->isShippingEnabled = shippingOn();
    embedStepScreen(billingAddressListVC->view());
    setHeaderOnShow(CheckoutStep::billingAddressList);
}

void MainSBViewController::showShippingAddressList() {
    if (!create(shippingAddressListVC, CheckoutStep::shippingAddressList, self())) return;
    embedStepScreen(shippingAddressListVC->view());
    bool different = true;
    if (billingAddressListVC) {
        auto button = billingAddressListVC->shippingAddrBtn.lock();
        different = button && button->isSelected();
    }
    shippingAddressListVC->configure(different);
    setHeaderOnShow(CheckoutStep::shippingAddressList);
}

void MainSBViewController::showBillingInfo() {
    setHeaderOnShow(CheckoutStep::billingForm);
    setHidden(titleLbl, false);
    setHidden(upiTitleImageV, true);
    setHidden(promotionView, true);
    if (!create(billingVC, CheckoutStep::billingForm, self())) return;
    embedStepScreen(billingVC->view());
    billingVC->configure(shippingOn(), shouldShowLogin());
}

void MainSBViewController::showShippingInfo() {
    setHeaderOnShow(CheckoutStep::shippingForm);
    setHidden(titleLbl, false);
    setHidden(upiTitleImageV, true);
    setHidden(promotionView, true);
    if (!create(shippingVC, CheckoutStep::shippingForm, self())) return;
    embedStepScreen(shippingVC->view());
    bool different = true;
    if (billingVC) {
        auto box = billingVC->checkBoxBtn.lock();
        different = box && box->isSelected();
    }
    shippingVC->configure(different);
}

void MainSBViewController::showGSTDetails() {
    setHeaderOnShow(CheckoutStep::gstDetails);
    setHidden(promotionView, true);
    if (!create(gstDetailsVC, CheckoutStep::gstDetails, self())) return;
    embedStepScreen(gstDetailsVC->view());
}

void MainSBViewController::showPaymentOptions() {
    removeAllChildScreens();
    setHeaderOnShow(CheckoutStep::paymentOptions);
    setHidden(titleLbl, false);
    setHidden(upiTitleImageV, true);
    selectedPaymentOptn.clear();
    resetFees();
    refreshPromotionBanner();
    if (!create(paymentOptionVC, CheckoutStep::paymentOptions, self())) return;
    paymentOptionVC->paymentOptnsArray = paymentOptnsArray;
    paymentOptionVC->isPromoSettingEnable = isPromotionSettingEnabled;
    embedStepScreen(paymentOptionVC->view());
    // Laid out now, as the next display pass would, so that the list reads its rows.
    paymentOptionVC->view()->layoutIfNeeded();
    updatePromotionBanner();
}

void MainSBViewController::showEMI() {
    if (!create(emiVC, CheckoutStep::emi, self())) return;
    emiVC->configure(emiOptionGroupingList);
    embedStepScreen(emiVC->view());
    setHeaderOnShow(CheckoutStep::emi);
}

void MainSBViewController::showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                                        bool isPaymentOptionCard,
                                        const std::optional<std::string>& cardType) {
    setHeaderOnShow(CheckoutStep::emiPlans);
    if (!create(emiPlanVC, CheckoutStep::emiPlans, self())) return;
    emiPlanVC->isPaymentOptionCard = isPaymentOptionCard;
    embedStepScreen(emiPlanVC->view());
    if (isPaymentOptionCard)
        emiPlanVC->configure(emiOption, amount, saveSiDetails == "on", allowNonSiTxns);
    else
        emiPlanVC->configure(emiOptionGroupingList, cardType, amount);
}

void MainSBViewController::showEMICard() {
    setHeaderOnShow(CheckoutStep::emiCard);
    // The plan screen stays below; its tabs and choice go with the card.
    auto planScreen = emiPlanVC;
    if (!create(emiCardVC, CheckoutStep::emiCard, self())) return;
    emiCardVC->cardTypeArray = planScreen ? planScreen->cardTypeArray : std::vector<emiCardType>{};
    emiCardVC->selectedCardTypeIndex = planScreen ? planScreen->selectedCardTypeIndex : 0;
    embedStepScreen(emiCardVC->view());
    auto [bank, plan] = planScreen
                            ? planScreen->selectedBankAndPlan()
                            : std::pair<std::optional<EMIOptionCardNamePOJO>, std::optional<EmiPlanDetail>>{};
    emiCardVC->configure(bank, plan, isSaveCardAllowed());
}

void MainSBViewController::showNetBanking(bool isNEFT) {
    if (!create(netBankingVC, isNEFT ? CheckoutStep::neftRTGS : CheckoutStep::netBanking, self())) return;
    netBankingVC->isNEFT_RTGS = isNEFT;
    if (isNEFT) setHidden(netBankingVC->accountStackView, true);
    netBankingVC->setBanks(popularBanks(retailCorpMergedBanksArray));
    embedStepScreen(netBankingVC->view());
}

void MainSBViewController::selectNetBankingBank(const CardNameObjectPOJO& bank) {
    const std::string name = kit::lowercased(bank.card_display_name.value_or(""));
    const CardNameObjectPOJO* match = nullptr;
    int matches = 0;
    for (const auto& candidate : retailCorpMergedBanksArray) {
        if (candidate.card_display_name.has_value() != bank.card_display_name.has_value()) continue;
        if (kit::lowercased(candidate.card_display_name.value_or("")) != name) continue;
        if (++matches == 1) match = &candidate;
    }
    if (!netBankingVC) return;
    netBankingVC->selectedAccType =
        kit::uppercased(bank.account_corp.value_or("")) == "Y" ? AccountType::corporate : AccountType::retail;
    netBankingVC->selectBank(matches == 1 ? *match : bank);
}

void MainSBViewController::showNetBankingBankList() {
    if (!create(bankListVC, CheckoutStep::bankList, self())) return;
    embedStepScreen(bankListVC->view());
    std::vector<CardNameObjectPOJO> banks = retailCorpMergedBanksArray;
    for (const auto& row : paymentOptnsArray) {
        if (row.payOpt != optionCode::netBanking) continue;
        if (row.cardsList) banks = *row.cardsList;
        break;
    }
    std::stable_sort(banks.begin(), banks.end(), [](const auto& a, const auto& b) {
        return a.card_name.value_or("") < b.card_name.value_or("");
    });
    bankListVC->banksNameList = banks;
    bankListVC->filterBanksNameList = std::move(banks);
    if (auto table = bankListVC->bankListTableView.lock()) table->reloadData();
    // Laid out now, as the next display pass would: the list's height follows its banks.
    bankListVC->view()->layoutIfNeeded();
}

void MainSBViewController::showNBBL() {
    if (!create(nbblVC, CheckoutStep::none, self())) return;
    embedChildScreen(nbblVC->view());
}

void MainSBViewController::showUPI() {
    if (!create(upiVC, CheckoutStep::upi, self())) return;
    embedStepScreen(upiVC->view());
    upiVC->configure(upiOptionArray, saveSiDetails == "on", allowNonSiTxns);
}

void MainSBViewController::showWallet() {
    if (!create(walletVC, CheckoutStep::wallet, self())) return;
    walletVC->cardOptionsArray = walletOptnArray;
    embedStepScreen(walletVC->view());
}

void MainSBViewController::showPayLater() {
    if (!create(payLaterVC, CheckoutStep::payLater, self())) return;
    payLaterVC->isPayLater = true;
    payLaterVC->cardOptionsArray = payLaterOptnArray;
    embedStepScreen(payLaterVC->view());
}

void MainSBViewController::showPayLaterOTP() {
    if (!create(plOTPVC, CheckoutStep::payLaterOTP, self())) return;
    setHeaderOnShow(CheckoutStep::payLaterOTP);
    embedStepScreen(plOTPVC->view());
}

void MainSBViewController::showBharatQR() { bharatQRFlow_->showBharatQR(); }

// ---- Sheets ----

void MainSBViewController::showViewDetails() {
    if (!create(viewDetailsVC, CheckoutStep::none, self())) return;
    embedChildScreen(viewDetailsVC->view());
    viewDetailsVC->setData(viewDetailsDict);
}

void MainSBViewController::showEditAddress(AddressType type, const std::optional<CustomerDTO>& billingAddress,
                                           const std::optional<CustomerAddressList>& shippingAddress) {
    if (!create(editAddressVC, CheckoutStep::none, self())) return;
    editAddressVC->addrType = type;
    embedChildScreen(editAddressVC->view());
    editAddressVC->configure(billingAddress, shippingAddress);
}

void MainSBViewController::showWebPage(const std::string& url, const std::string& title) {
    if (auto header = headerView.lock()) header->setBackgroundColor(ThemeManager::shared().appColor());
    if (!create(webViewC, CheckoutStep::none, self())) return;
    embedChildScreen(webViewC->view(), true);
    if (auto root = viewIfLoaded()) LoadingOverlay::shared().showOverlay(root);
    webViewC->loadPage(url, title);
}

void MainSBViewController::showAccount() {
    if (!create(accountVC, CheckoutStep::none, self())) return;
    accountVC->isOneClickEnabled = shouldShowLogin() && !billingTel.empty();
    accountVC->isOTPSKIP = isOTPVerificationSkip;
    embedChildScreen(accountVC->view());
}

void MainSBViewController::showPromotions() {
    // The offers of the chosen mode, in list order; all of them before a mode is chosen.
    std::vector<PromotionList> offers;
    for (const auto& offer : promotionListArray) {
        const std::string type = offer.promoPayOptType.value_or("");
        const bool matches =
            selectedPaymentOptn.empty() ||
            (selectedPaymentOptn == optionCode::cardPair ? optionCode::isCardCode(type)
                                                         : offer.promoPayOptType == selectedPaymentOptn);
        if (matches) offers.push_back(offer);
    }
    int64_t count = 0;
    for (const auto& row : paymentOptnsArray) {
        if (row.payOpt != selectedPaymentOptn) continue;
        count = row.promoCount.value_or(0);
        break;
    }

    if (!create(promotionVC, CheckoutStep::none, self())) return;
    auto root = viewIfLoaded();
    if (isDialogMode() && root) {
        // Slides up from below inside the checkout screen.
        const double width = root->frame().width(), height = root->frame().height();
        addChild(promotionVC);
        auto sheetView = promotionVC->view();
        sheetView->setFrame(kit::Rect(0, height, width, height));
        root->addSubview(sheetView);
        promotionVC->didMove(shared_from_this());
        kit::animateWithSpring(0.3, 0, 0.9, 0.6, kit::animationCurveEaseOut, [sheetView, width, height] {
            sheetView->setFrame(kit::Rect(0, 0, width, height));
        });
    } else {
        promotionVC->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
        std::shared_ptr<kit::ViewController> presenter = topMostViewController();
        if (!presenter) presenter = shared_from_this();
        presenter->present(promotionVC, true);
    }

    promotionVC->promotionDataArray = offers;
    promotionVC->discountDataArray = discountListArray;
    promotionVC->loadViewIfNeeded();
    auto header = promotionVC->headerLbl.lock();
    auto allOffers = promotionVC->viewAllOffersBtn.lock();
    if (selectedPaymentOptn.empty() || count == 0) {
        if (header) header->setText(localized("APPLY_COUPONS_OFFERS"));
        if (allOffers) allOffers->setHidden(true);
    } else {
        if (header)
            header->setText(std::to_string(count) + " " + localized(count < 2 ? "OFFER_ON" : "OFFERS_ON") +
                            " " + MainModel::shared().titleKey(selectedPaymentOptn));
        if (allOffers) allOffers->setHidden(count == static_cast<int64_t>(promotionListArray.size()));
    }
    promotionVC->reloadOffers();
}

}  // namespace korvanta
