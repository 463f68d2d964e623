// MainSBViewController: the checkout screen. It holds all state of one checkout, hosts the step
// screens in its container and hands the one result to the view controller that embeds it.
//
// Threading: main queue only; the countdown reports there too.
//
// Ownership: the embedding KorvantaViewController owns this screen (as its child) and is held
// weakly as `delegate`. The screen owns its view, its web-view holder, every step screen it shows
// and its countdown; outlets are weak links into its own view tree. The screen is made by the
// "MainSB" storyboard ("MainSBViewController"), whose designed view it loads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/AlertController.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/SensitiveString.h"
#include "kit/StackView.h"
#include "kit/URLRequest.h"
#include "kit/View.h"
#include "kit/ViewController.h"
#include "kit/WebView.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/Checkout/CheckoutStep.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/MainSBViewControllerDelegate.h"
#include "korvanta/Checkout/PaymentWebViewHost.h"
#include "korvanta/Checkout/RequestSequence.h"
#include "korvanta/Checkout/StepHost.h"
#include "korvanta/Checkout/ViewDetailsDelegate.h"
#include "korvanta/Models/ChargeToCustomerModel.h"
#include "korvanta/Models/DiscountCouponList.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Models/PromotionList.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Network/APIEndpoint.h"
#include "korvanta/Network/FormBody.h"
#include "korvanta/PaymentModes/PaymentOptionsControllerDelegate.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/KRTimerModel.h"
#include "korvanta/Toolkit/LanguageViewControllerDelegate.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {

// The screens are only held here (HeldScreens); the files that use one include its header.
class BharatQRFlow;
class CardFlow;
class CustomerDetailsFlow;
class AddressListFlow;
class SignInFlow;
class CardScannerController;
class CheckoutStart;
class InAppUPIFlow;
class EMIFlow;
class NetBankingFlow;
class OffersFlow;
class UPIFlow;
class WalletFlow;

class MainSBViewController : public kit::ViewController,
                             public KRTimerModelDelegate,
                             public LanguageViewControllerDelegate,
                             public HeldScreens,
                             public OrderValues,
                             public TransactionValues,
                             public StandingInstructionValues,
                             public OfferValues,
                             public CustomerChoices,
                             public OptionLists,
                             public CommonDelegate,
                             public PaymentOptionsControllerDelegate,
                             public ViewDetailsDelegate,
                             public PaymentWebViewHost::Owner {
  public:
    // How the framework's own failures end a checkout (see CheckoutSession.h).
    using FailureKind = CheckoutFailure;
    static int statusCode(FailureKind kind);

    // The storyboard form; every property starts at its default.
    MainSBViewController();
    ~MainSBViewController() override;

    // ---- Owner ----
    std::weak_ptr<MainSBViewControllerDelegate> delegate;

    // ---- Outlets (weak links into the designed view; each view's identifier is its outlet name) ----
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::View> timerHolderV;
    std::weak_ptr<kit::ImageView> stopwatchIcon;
    std::weak_ptr<kit::View> languageView;
    std::weak_ptr<kit::Label> currLanguageName;
    std::weak_ptr<kit::ImageView> languageDropDownIcon;
    std::weak_ptr<kit::View> MerchantDetailsView;
    std::weak_ptr<kit::Label> logoImageNameLbl;
    std::weak_ptr<kit::ImageView> companyLogoImageV;
    std::weak_ptr<kit::Label> legalEntityName;
    std::weak_ptr<kit::Label> orderIdNumber;
    std::weak_ptr<kit::ImageView> closeBtnImageV;
    std::weak_ptr<kit::Button> closeBtn;
    // payBtn and bottomView: see CommonDelegate.
    std::weak_ptr<kit::Label> orderAmtLbl;
    std::weak_ptr<kit::Label> merchantParamDisplayedLbl;
    std::weak_ptr<kit::Button> viewDetailsBtn;
    std::weak_ptr<kit::ImageView> offersImageView;
    std::weak_ptr<kit::Label> promoCodeLbl;
    std::weak_ptr<kit::Button> selectPromotionBtn;
    std::weak_ptr<kit::Button> removePromotionBtn;
    std::weak_ptr<kit::View> bottomBorder;
    std::weak_ptr<kit::View> containerView;
    std::weak_ptr<kit::StackView> promoHolderStackV;
    std::weak_ptr<kit::View> promotionView;
    std::weak_ptr<kit::ImageView> removePromotionsImageV;
    std::weak_ptr<kit::Label> viewDetailsLbl;
    std::weak_ptr<kit::ImageView> viewDetailsImageV;
    std::weak_ptr<kit::View> backBtnV;
    std::weak_ptr<kit::ImageView> backBtnImageV;
    std::weak_ptr<kit::Button> backBtn;
    std::weak_ptr<kit::Label> titleLbl;
    std::weak_ptr<kit::Label> timerLbl;
    std::weak_ptr<kit::View> accountBtnV;
    std::weak_ptr<kit::ImageView> accountBtnImageV;
    std::weak_ptr<kit::Button> accountBtn;
    std::weak_ptr<kit::ImageView> upiTitleImageV;

    // ---- The payment web view's parts ----
    // Made with the screen: white, placed by constraints.
    const std::shared_ptr<kit::View> webViewHolderView;
    // Made on first use and kept.
    const std::shared_ptr<kit::View>& webViewHeader();
    const std::shared_ptr<kit::Button>& webViewCloseBtn();
    const std::shared_ptr<kit::Label>& webViewPaymentTitleLbl();

    // The checkout's own values (order, transaction, standing instruction, offers, customer's
    // choices, option lists) are the plain structs of CheckoutState.h, inherited above.

    // The checkout countdown; made when the first step is shown.
    std::shared_ptr<KRTimerModel> timer;

    // ---- Life cycle ----
    void loadView() override;
    // English, the environment, the order's values and the themed header.
    void viewDidLoad() override;
    virtual void loadOrderValues();
    virtual void setupHeader();
    virtual void setupFonts();

    // ---- Steps ----
    // Runs once the payment options are known: the countdown, then the first step.
    virtual void showFirstStep();
    // Shows the step the order's payment type leads to.
    virtual void routeByPaymentType();
    // Replaces the countdown by a new one of the merchant's minutes (else 15 minutes) and starts it.
    virtual void startSessionTimer();

    // ---- Starting and ending ----
    // Called once by the embedding view controller after it has embedded the screen.
    virtual void start();
    // Start-up order: called by the embedding view controller before the view loads, so that
    // loading leaves the fonts and the themed header to start(), which builds them while the
    // merchant-settings request is in flight instead of before it leaves.
    void buildHeaderAtStart() { headerAtStart_ = true; }
    // Ends the checkout with a gateway outcome (a JSON object).
    void finishWithResult(const nlohmann::json& result);
    // Ends the checkout with one of the framework's own failures.
    void finishWithError(FailureKind kind, const std::string& message);
    // Clears the module-wide order, merchant settings and one-click record (only while they still
    // belong to this checkout), wipes the card data and stops the countdown without its finish
    // notice. Harmless twice.
    void reset();
    // Which checkout's module-wide state this screen may clear (see checkoutGeneration()); the
    // generation current when the screen was made, unless the embedding controller says otherwise.
    uint64_t checkoutGeneration() const { return session_.generation(); }
    void setCheckoutGeneration(uint64_t generation) { session_.setGeneration(generation); }
    // True once the checkout has ended.
    bool hasEnded() const { return session_.hasEnded(); }

    // ---- Services the steps share ----
    // The amount label shows "₹ " and the order amount; the summary starts from the plain amount.
    void resetFees();
    // Whether the one-click login step comes first.
    bool shouldShowLogin() const;
    // The customer (or the order's payment type) chose an option code.
    void paymentOptionSelected(const std::string& code) override;
    void updateHeaderForCurrentStep();
    void removeAllChildScreens();
    void showPaymentOptions();
    void initiateAbort();

    // ---- Ending the checkout and the gateway requests of every step ----
    // The five fields every form request on the API base starts with, in this order: "currency",
    // "amount", "accessCode", "request_hash", "trackingId" (the order's hash and tracking id, empty
    // without an order). Callers add their own fields and send it with ServiceRequest::formRequest.
    FormBody commonRequestParameters() const;

    // Stores the gateway's order id and shows it after the localized caption, the id in bold.
    virtual void setOrderIdLabel(const std::string& id);
    // The merchant's name, and its logo from the image store or, without one, its initials.
    virtual void setMerchantLogoAndName();
    // Saving a card is offered unless the vault is off ("N") or the order has no customer id.
    virtual bool isSaveCardAllowed() const;
    // After a language change: the header's texts again, then the steps from the payment step on.
    virtual void refreshLanguageTexts();

    // The address forms' and the address sheet's zip lookup, by the customer-details flow
    // (CustomerDetailsFlow::fetchZipDetails).
    void fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion);
    // Ask the gateway to abort the order (initiateAbort(), declared above) or for its outcome, then
    // end the checkout with the answer. While one of them is on its way, or after the checkout has
    // ended, they send nothing.
    void checkStatus();
    // Hides the overlay and ends the checkout with the gateway's answer, unless it has ended already.
    void handleStatusResponse(const nlohmann::json& reply);
    bool isEndingRequestInFlight() const { return endingRequestInFlight_; }

  private:
    // Posts an abort or status body; the answer ends the checkout.
    void sendEndingRequest(APIEndpoint endpoint, const FormBody& body);
    // Claims the overlay through the gateway; shown on the next turn unless the checkout ended.
    OverlayToken showOverlaySoon();

    bool endingRequestInFlight_ = false;

  public:
    // ---- Step hosting and navigation ----
    // The step screens, the step in front and the header that follows it live in the step host; these
    // forward to it. Sheets and the payment web view lie on the root view and are no step.
    CheckoutGateway& checkoutGateway() { return gateway_; }
    static int stepForTag(int tag) { return StepHost::stepForTag(tag); }
    int currentStep() const { return stepHost_.currentStep(); }
    void embedStepScreen(const std::shared_ptr<kit::View>& view) { stepHost_.embedStepScreen(view); }
    void removeStep(int step) { stepHost_.removeStep(step); }
    void goBack() { stepHost_.goBack(); }

    // Places a sheet's view as the last view of the root view, pinned to its sides and bottom and to
    // its top (the safe area's top when `belowSafeArea`).
    void embedChildScreen(const std::shared_ptr<kit::View>& view, bool belowSafeArea = false);
    // Takes the held sheet's view out of the view tree and releases the sheet.
    template <class T>
    void removeChildScreen(std::shared_ptr<T> HeldScreens::*holder) {
        auto& held = this->*holder;
        if (held) {
            if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
        }
        held.reset();
    }

  private:
    // What the step host asks of this screen (MainSBViewController+Navigation.cpp).
    std::unique_ptr<StepHost::Context> makeStepHostContext();
    StepHost stepHost_{*this, makeStepHostContext()};
    // What the flows ask of this screen (MainSBViewController+Selection.cpp). The flows come after it
    // so that they go first.
    std::unique_ptr<FlowContext> makeFlowContext();
    std::unique_ptr<FlowContext> flowContext_{makeFlowContext()};
    std::shared_ptr<BharatQRFlow> makeBharatQRFlow();
    std::shared_ptr<BharatQRFlow> bharatQRFlow_{makeBharatQRFlow()};
    // Wallets and pay later.
    std::shared_ptr<WalletFlow> makeWalletFlow();
    std::shared_ptr<WalletFlow> walletFlow_{makeWalletFlow()};
    // Offers and coupons.
    std::shared_ptr<OffersFlow> makeOffersFlow();
    std::shared_ptr<OffersFlow> offersFlow_{makeOffersFlow()};

    // Net banking and NEFT/RTGS: the bank screen, the bank list and the bank-app sheet.
    std::shared_ptr<NetBankingFlow> makeNetBankingFlow();
    std::shared_ptr<NetBankingFlow> netBankingFlow_{makeNetBankingFlow()};
    // UPI by app or by ID.
    std::shared_ptr<UPIFlow> makeUPIFlow();
    std::shared_ptr<UPIFlow> upiFlow_{makeUPIFlow()};
    // The card mode: card entry, the saved cards, the CVV sheet and the scanner.
    std::shared_ptr<CardFlow> makeCardFlow();
    std::shared_ptr<CardFlow> cardFlow_{makeCardFlow()};
    // The billing, shipping and GST forms.
    std::shared_ptr<CustomerDetailsFlow> makeCustomerDetailsFlow();
    std::shared_ptr<CustomerDetailsFlow> customerDetailsFlow_{makeCustomerDetailsFlow()};
    // The one-click address lists and the address sheet.
    std::shared_ptr<AddressListFlow> makeAddressListFlow();
    std::shared_ptr<AddressListFlow> addressListFlow_{makeAddressListFlow()};
    // The one-click sign-in: login, OTP, the account sheet and the page viewer.
    std::shared_ptr<SignInFlow> makeSignInFlow();
    std::shared_ptr<SignInFlow> signInFlow_{makeSignInFlow()};
    // In-app UPI: device binding and the linked accounts.
    std::shared_ptr<InAppUPIFlow> makeInAppUPIFlow();
    std::shared_ptr<InAppUPIFlow> inAppUPIFlow_{makeInAppUPIFlow()};
    // EMI: the group chooser, the plan table and the EMI card entry.
    std::shared_ptr<EMIFlow> makeEMIFlow();
    std::shared_ptr<EMIFlow> emiFlow_{makeEMIFlow()};

  public:
    // The flows' own operations are reached on the flows.
    WalletFlow& walletFlow() { return *walletFlow_; }
    OffersFlow& offersFlow() { return *offersFlow_; }
    NetBankingFlow& netBankingFlow() { return *netBankingFlow_; }
    UPIFlow& upiFlow() { return *upiFlow_; }
    CardFlow& cardFlow() { return *cardFlow_; }
    CustomerDetailsFlow& customerDetailsFlow() { return *customerDetailsFlow_; }
    AddressListFlow& addressListFlow() { return *addressListFlow_; }
    SignInFlow& signInFlow() { return *signInFlow_; }
    InAppUPIFlow& inAppUPIFlow() { return *inAppUPIFlow_; }
    // The payment-option list's in-app UPI button; forwards to the in-app UPI flow.
    void startQuivoUPI() override;
    EMIFlow& emiFlow() { return *emiFlow_; }

    // Asks "CANCEL_TRANSACTION" with "YES" (runs `onConfirm`) and "NO" (does nothing), presented
    // without animation from the top-most screen. `onConfirm` runs on the main queue.
    void showCancelTransactionAlert(std::function<void()> onConfirm);

    // Header actions, wired to the header's buttons when the view loads (connectHeaderActions()).
    void connectHeaderActions();
    void actionForCloseButton();
    void webViewCloseBtnPress();
    void actionForBackBtn();
    void actionForLanguageChange();
    void actionForViewDetails();
    void actionForAccountBtn();

    // Screens of the steps and sheets: each creates its screen from its storyboard, holds it, tags
    // and places it and sets the header parts of its step.
    // The title, back and account buttons and pay button a step's showing routine sets (its row in
    // checkoutSteps()).
    void setHeaderOnShow(CheckoutStep step);
    // Forwards to the Bharat QR flow.
    void showBharatQR();
    void showViewDetails();
    void showLanguagePicker();

    // ---- Steps: the choice of a payment option, the pay button and the step screens' entry points ----
    // Sets the pay button's title (normal state) to the localized text of `kind`; its state is kept.
    void setPayButtonTitle(PayButtonTitleKind kind);
    // The pay button's action: what the step in front needs (check and save a form, the next data
    // step, or pay). Steps without a pay action, and no step, do nothing.
    void proceed();
    void actionForPayBtn();
    // The sheets' close actions slide the sheet down for 0.3 s and release it when the slide ends.
    void didTappedOnCloseViewDetails() override;
    // Forwards to the Bharat QR flow, which is the panel's delegate.
    void didCloseBharatQRViewController();

    // ---- The payment-option list (PaymentOptionsControllerDelegate) ----
    // The UPI row's icons come from the installed apps.
    const std::vector<CardNameObjectPOJO>& currentUPIOptionArray() const override { return upiOptionArray; }

    // ---- LanguageViewControllerDelegate ----
    // Closes the picker; a language other than the stored one is stored and the texts follow it.
    void didSelectLanguage(LanguageCode language) override;
    void closeLanguageView() override;

    // ---- KRTimerModelDelegate ----
    void timerDidUpdate(const std::string& text) override;
    void timerDidFinish() override;

    // ---- Loading: order checks, merchant settings and payment options (CheckoutStart) ----
    CheckoutStart& checkoutStart() { return *checkoutStart_; }

  private:
    std::shared_ptr<CheckoutStart> makeCheckoutStart();
    std::shared_ptr<CheckoutStart> checkoutStart_{makeCheckoutStart()};

  public:
    // ---- Charge to the customer: the price of the chosen mode and the figures it shows ----
    // Asks the gateway what the mode costs; the overlay covers the screen until the answer. The card
    // number (clear, or a saved card's stored number; empty without a card) is encrypted for the
    // gateway here and sent as the empty text when that fails. Only the answer to the latest charge
    // request applies; it goes to chargeDidComplete() with this request's payment option.
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string& customerToken,
                             const std::string& cvvLessMid, const std::string& paymentOption,
                             bool removePromotion);
    // The request's form body: the common prefix and the charge's seventeen fields.
    FormBody chargeRequestBody(const kit::SensitiveString& cardNumber, const std::string& cardName,
                               const std::string& cardType, const std::string& customerToken,
                               const std::string& cvvLessMid, const std::string& paymentOption,
                               bool removePromotion) const;
    // Applies a charge answer: the fees, the card restriction of the order, the offer or coupon the
    // gateway applied, the pay button and the step screen in front.
    void chargeDidComplete(bool ok, const std::string& paymentOption, const ChargeToCustomer& charge,
                           const std::string& message);
    // A priced bank or wallet may be paid.
    void applyChargeResultBankOrWallet();
    // Locks the pay button and shows `message` where the customer is looking.
    void applyChargeResultCard(const std::string& message);

    // The figures of a charge answer, handed to setNetAmount().
    void showFees(const ChargeToCustomer& charge);
    // On the next turn of the main queue: the amount label shows "₹ " and the figures' "netAmt", and
    // the figures replace viewDetailsDict. Figures without "netAmt" change nothing.
    void setNetAmount(const std::map<std::string, std::string>& figures);
    // A plain alert with one button that only closes it, shown on the top-most screen.
    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle);

    // A toast over the checkout screen (black at 0.8, white text, one second); nothing for no message.
    void showToast(const std::optional<std::string>& message, ToastPosition position = ToastPosition::Center);

    // ---- Pricing the chosen mode again after an offer change (OffersFlow asks through its context) ----
    // Prices the chosen mode again from what its step screen holds; nothing is sent when the screen
    // holds no full choice.
    void priceSelectedModeAgain(bool removePromotion);
    // Selects again the bank or wallet an offer names (the customer's own choice first), which prices
    // it; false when none of `names` is in the chosen mode's list.
    bool selectOfferedInstrument(const std::vector<std::string>& names);

  private:
    // priceSelectedModeAgain() as a new choice, and with the offer removed.
    void priceAgain();
    void priceAgainWithoutOffer();

  public:
    // ---- EMI plans of a card (the card screens ask through the card flow) ----
    // The EMI offer of the card's bank; the number is encrypted for the gateway here (sent as the
    // empty text when that fails). The overlay covers the screen until the answer. The completion
    // runs at most once, on the main queue; only the answer to the latest request applies, and
    // nothing applies once the checkout has ended.
    using EmiPlansCompletion =
        std::function<void(bool success, const std::optional<EMIOptionCardNamePOJO>& offer)>;
    void getEmiPlans(const kit::SensitiveString& cardNumber, EmiPlansCompletion completion);

  public:
    // ---- Paying: the pay routines, the transaction form and the payment web view ----
    // Each pay routine lets its mode's screen check the input, copies the mode's values into the
    // transaction and opens the payment web view; a failed check changes nothing.
    // Stops the countdown for good, lays the web view with its header over the checkout and posts
    // the transaction form in it.
    void openPaymentWebView();

    // The payment web view (PaymentWebViewHost holds it): made when a payment opens it, let go
    // when it closes, so each payment starts with a fresh one. Null while none is open.
    const std::shared_ptr<kit::WebView>& webView() const;
    // What each payment web view is made with; an empty CA file means gatewayCAFile().
    kit::WebViewConfiguration paymentWebViewConfiguration;
    // Where links to an online retailer's site lead: such links leave the web view. A setting.
    static std::string retailerAddress();
    static void setRetailerAddress(std::string address);

    // The transaction form: shows the overlay, builds the form and posts it with the browser facts
    // in the web view. A form that cannot be built or encrypted shows the page-failure alert.
    void buildTransactionRequest();
    CustomerDTO billingParameters() const;
    CustomerAddressList shippingParameters() const;
    // Reads colour depth, time-zone offset and user agent by script; `completion` gets the form
    // text of the facts, empty when they cannot be read.
    void collectBrowserInfo(std::function<void(std::string)> completion);
    void postTransaction(const std::string& browserInfo, std::string form, const std::string& url);

    // The web view's navigation decisions and return path.
    void policyForNavigationAction(kit::WebView& webView, const kit::NavigationAction& action,
                                   const std::function<void(kit::NavigationActionPolicy)>& decisionHandler);
    void policyForNavigationResponse(
        kit::WebView& webView, const kit::NavigationResponse& response,
        const std::function<void(kit::NavigationResponsePolicy)>& decisionHandler);
    void webViewDidFinishPage(kit::WebView& webView);
    void webViewDidFail(kit::WebView& webView);
    // Whether `url` is the merchant's return address; the first time it is reached (loaded or not),
    // the status check goes out.
    bool checkStatusOnReturn(const std::string& url);
    // Whether a failed load was the return address's, which counts as reached.
    bool returnPageFailed(const kit::WebError& error);
    // Ends the checkout with the return page's encrypted response when the script read it as text.
    void readEncResp(const std::optional<kit::JavaScriptValue>& value,
                     const std::optional<kit::WebError>& error);
    // Takes the web view and its holder away; the step screens under them are in front again.
    void closePaymentWebView();

  private:
    // ---- PaymentWebViewHost::Owner ----
    const OrderValues& paymentOrderValues() const override { return *this; }
    TransactionValues& paymentTransactionValues() override { return *this; }
    const StandingInstructionValues& paymentStandingInstruction() const override { return *this; }
    const OfferValues& paymentOfferValues() const override { return *this; }
    const CustomerChoices& paymentCustomerChoices() const override { return *this; }
    bool paymentCheckoutEnded() const override { return hasEnded(); }
    void checkPaymentStatus() override { checkStatus(); }
    void finishPayment(const nlohmann::json& result) override { finishWithResult(result); }
    void paymentCloseTapped() override { webViewCloseBtnPress(); }
    std::shared_ptr<kit::ViewController> paymentScreen() override { return shared_from_this(); }

    // Made on first use; it holds the web view, its header and the return path.
    PaymentWebViewHost& paymentWebViewHost();
    std::shared_ptr<PaymentWebViewHost> paymentWebViewHost_;

  private:
    void handOver(const nlohmann::json& result);
    // This screen as its own type, strongly or weakly, for the closures it hands out.
    std::shared_ptr<MainSBViewController> self();
    std::weak_ptr<MainSBViewController> weakSelf() { return self(); }

    // The checkout's generation and its one ending.
    CheckoutSession session_;
    // Every gateway request of this checkout goes through it.
    CheckoutGateway gateway_;

    // Start-up order: the framework's fonts, then setupHeader() and setupFonts(), once.
    void buildHeader();
    bool headerAtStart_ = false;
    bool headerBuilt_ = false;
};

}  // namespace korvanta
