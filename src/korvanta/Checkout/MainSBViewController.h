// MainSBViewController: the checkout screen. It routes an option choice to its flow, the pay button
// to the step in front, and the ending to its one hand-over to the view controller that embeds it.
//
// Threading: main queue only; the countdown reports there too.
//
// Ownership: the embedding KorvantaViewController owns this screen (as its child) and is held
// weakly as `delegate`. The screen owns its view, its flows and their context, its charge, its
// web-view host, every step screen it shows and its countdown; outlets are weak links into its own
// view tree. The screen is made by the "MainSB" storyboard ("MainSBViewController"), whose designed
// view it loads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kit/ViewController.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/CheckoutHeaderOutlets.h"
#include "korvanta/Checkout/CheckoutScreenPlaces.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/MainSBViewControllerDelegate.h"
#include "korvanta/Checkout/PaymentWebViewHost.h"
#include "korvanta/Checkout/StepHost.h"
#include "korvanta/Checkout/StepKeys.h"
#include "korvanta/Checkout/ViewDetailsDelegate.h"
#include "korvanta/PaymentModes/PaymentOptionsControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/KRTimerModel.h"
#include "korvanta/Toolkit/LanguageViewControllerDelegate.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {

enum class APIEndpoint;
class AddressListFlow;
class BharatQRFlow;
class CardFlow;
class CheckoutCharge;
struct CheckoutFlows;
class CheckoutStart;
class CustomerDetailsFlow;
class EMIFlow;
class FlowContext;
class InAppUPIFlow;
class LanguageViewController;
class NetBankingFlow;
class OffersFlow;
class PaymentOptionsViewController;
class SignInFlow;
class UPIFlow;
class ViewDetailsController;
class WalletFlow;

class MainSBViewController : public kit::ViewController,
                             public KRTimerModelDelegate,
                             public LanguageViewControllerDelegate,
                             public CheckoutHeaderOutlets,
                             public CommonDelegate,
                             public PaymentOptionsControllerDelegate,
                             public ViewDetailsDelegate {
  public:
    // How the framework's own failures end a checkout (see CheckoutSession.h).
    using FailureKind = CheckoutFailure;
    static int statusCode(FailureKind kind);

    MainSBViewController();
    ~MainSBViewController() override;

    std::weak_ptr<MainSBViewControllerDelegate> delegate;
    // The checkout's own step and sheets (the option list, the order summary, the language picker);
    // the flows hold theirs. Absent until shown.
    std::shared_ptr<PaymentOptionsViewController> paymentOptionVC;
    std::shared_ptr<ViewDetailsController> viewDetailsVC;
    std::shared_ptr<LanguageViewController> languageVC;
    // The payment web view's holder: made with the screen, white, placed by constraints.
    const std::shared_ptr<kit::View> webViewHolderView;
    // What each payment web view is made with; an empty CA file means gatewayCAFile().
    kit::WebViewConfiguration paymentWebViewConfiguration;
    // The payment web view, its header, the transaction form and the return path; made on first use.
    PaymentWebViewHost& paymentWebViewHost();
    // The checkout countdown; made when the first step is shown.
    std::shared_ptr<KRTimerModel> timer;

    // ---- Life cycle ----
    void loadView() override;
    // Fits the header's and the amount bar's places to their texts (the initials, the step title, the
    // order summary link and the pay button's title).
    void viewWillLayoutSubviews() override;
    // English, the environment, the order's values and the themed header.
    void viewDidLoad() override;
    // Starts the session's record from the current order (once; see CheckoutSession::startWith).
    virtual void loadOrderValues();
    virtual void setupHeader();
    virtual void setupFonts();
    // The language control reads the chosen language's own name.
    void showLanguageName();
    // Runs once the payment options are known: the countdown, then the first step.
    virtual void showFirstStep();
    // Runs once the payment options are asked for: when the option list will be the first step, its
    // screen is made on the next turn, while the reply is awaited; its rows come with the reply.
    void prepareFirstStep();
    // Shows the step the order's payment type leads to.
    virtual void routeByPaymentType();
    // Replaces the countdown by a new one of the merchant's minutes (else 15 minutes) and starts it.
    virtual void startSessionTimer();

    // ---- Starting and ending ----
    // Called once by the embedding view controller after it has embedded the screen.
    virtual void start();
    // Said before the view loads: start() then builds fonts and header while settings are asked for.
    void buildHeaderAtStart() { headerAtStart_ = true; }
    // Ends the checkout with a gateway outcome (a JSON object).
    void finishWithResult(const nlohmann::json& result);
    // Ends the checkout with one of the framework's own failures.
    void finishWithError(FailureKind kind, const std::string& message);
    // Clears the module-wide state while it is still this checkout's, wipes the card data and stops
    // the countdown without its finish notice. Harmless twice.
    void reset();
    // Which checkout's module-wide state this screen may clear (by default the one current at making).
    uint64_t checkoutGeneration() const { return session_.generation(); }
    void setCheckoutGeneration(uint64_t generation) { session_.setGeneration(generation); }
    bool hasEnded() const { return session_.hasEnded(); }
    // The order and merchant values this checkout runs on and its own state.
    const CheckoutSession& session() const { return session_; }

    // ---- Services the steps share ----
    // The amount label shows the order amount in its currency ("₹ 100.00", "USD 100.00"); the summary
    // starts from the plain amount.
    void resetFees();
    // On the next turn of the main queue: the amount label shows the figures' "netAmt" in the order's
    // currency, and the figures replace the session's order summary. Figures without "netAmt" change
    // nothing.
    void setNetAmount(const std::map<std::string, std::string>& figures);
    // Whether the one-click login step comes first.
    bool shouldShowLogin() const;
    // The customer (or the order's payment type) chose an option code.
    void paymentOptionSelected(const std::string& code) override;
    void updateHeaderForCurrentStep();
    void removeAllChildScreens();
    void showPaymentOptions();
    void paymentOptionsCameToFront();  // no option chosen, the plain amount, the offer banner
    // The fields every form request on the API base starts with: "currency", "amount", "accessCode",
    // "request_hash", "trackingId" (the last two empty without an order).
    FormBody commonRequestParameters() const;
    // Shows the gateway's order id after the localized caption, the id in bold.
    virtual void setOrderIdLabel(const std::string& id);
    // The merchant's name, and its logo from the image store or, without one, its initials.
    virtual void setMerchantLogoAndName();
    // Saving a card is offered unless the vault is off ("N") or the order has no customer id.
    virtual bool isSaveCardAllowed() const;
    // After a language change: the header's texts again, then the steps from the payment step on.
    virtual void refreshLanguageTexts();
    // A plain alert with one button that only closes it, shown on the top-most screen.
    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle);
    // A toast over the checkout screen (black at 0.8, white text, one second); nothing for no message.
    void showToast(const std::optional<std::string>& message, ToastPosition position = ToastPosition::Center);
    // Asks "CANCEL_TRANSACTION" from the top-most screen; "YES" runs `onConfirm` (main queue), "NO" nothing.
    void showCancelTransactionAlert(std::function<void()> onConfirm);

    // Abort, or ask for the outcome; the answer ends the checkout. One at a time, none once ended.
    void initiateAbort();
    void checkStatus();
    // Hides the overlay and ends the checkout with the gateway's answer, unless it has ended already.
    void handleStatusResponse(const nlohmann::json& reply);
    bool isEndingRequestInFlight() const { return endingRequestInFlight_; }

    // ---- The gateway and the step host; sheets and the web view lie on the root view ----
    CheckoutGateway& checkoutGateway() { return gateway_; }
    StepHost& stepHost() { return stepHost_; }
    // Places a sheet's view last on the root view, pinned to its edges (top: the safe area's top when
    // `belowSafeArea`).
    void embedChildScreen(const std::shared_ptr<kit::View>& view, bool belowSafeArea = false);
    // The header parts and pay button a step's showing routine sets (its row in checkoutSteps()).
    void setHeaderOnShow(CheckoutStep step);
    // The screen held for a step by the flow its row names (the option list is the checkout's own);
    // null when none is held. Releasing it goes by that flow's rule.
    std::shared_ptr<kit::ViewController> heldStepScreen(CheckoutStep step) const;
    void releaseStepScreen(CheckoutStep step);

    // ---- The flows, the charge and the start-up, which own the checkout's operations ----
    // The flows are the checkout's parts, not its state: a const screen still reaches them.
    WalletFlow& walletFlow() const;
    OffersFlow& offersFlow() const;
    NetBankingFlow& netBankingFlow() const;
    UPIFlow& upiFlow() const;
    CardFlow& cardFlow() const;
    CustomerDetailsFlow& customerDetailsFlow() const;
    AddressListFlow& addressListFlow() const;
    SignInFlow& signInFlow() const;
    InAppUPIFlow& inAppUPIFlow() const;
    EMIFlow& emiFlow() const;
    BharatQRFlow& bharatQRFlow() const;
    CheckoutCharge& checkoutCharge();
    CheckoutStart& checkoutStart() { return *checkoutStart_; }
    // The flows by the step table's flow key.
    CheckoutFlows& flows() { return *flows_; }

    // ---- Header actions, wired to the header's buttons when the view loads ----
    void connectHeaderActions();
    void actionForCloseButton();
    void webViewCloseBtnPress();
    void actionForBackBtn();
    void actionForLanguageChange();
    void actionForViewDetails();
    void actionForAccountBtn();
    void showViewDetails();
    void showLanguagePicker();

    // ---- The pay button ----
    // Sets the pay button's title (normal state) to the localized text of `kind`; its state is kept.
    void setPayButtonTitle(PayButtonTitleKind kind);
    // What the step in front needs (check a form, the next data step, or pay); else nothing.
    void proceed();
    void actionForPayBtn();
    // Stops the countdown for good, lays the web view over the checkout and posts the transaction.
    void openPaymentWebView();

    // ---- Delegates of the option list, the order summary, the language picker and the countdown ----
    // The payment-option list's in-app UPI button; forwards to the in-app UPI flow.
    void startQuivoUPI() override;
    // The UPI row's icons come from the installed apps.
    const std::vector<CardNameObjectPOJO>& currentUPIOptionArray() const override {
        return session_.optionLists().upiOptionArray;
    }
    // The summary slides down for 0.3 s and is released when the slide ends.
    void didTappedOnCloseViewDetails() override;
    // Closes the picker; a language other than the stored one is stored and the texts follow it.
    void didSelectLanguage(LanguageCode language) override;
    void closeLanguageView() override;
    void timerDidUpdate(const std::string& text) override;
    void timerDidFinish() override;

  private:
    // Posts an abort or status request with its own `fields`; the answer ends the checkout.
    void sendEndingRequest(APIEndpoint endpoint, const FormBody& fields);
    void handOver(const nlohmann::json& result);
    // This screen as its own type, strongly or weakly, for the closures it hands out.
    std::shared_ptr<MainSBViewController> self();
    std::weak_ptr<MainSBViewController> weakSelf() { return self(); }
    // Start-up order: the framework's fonts, then setupHeader() and setupFonts(), once.
    void buildHeader();

    // What the step host, the flows and the start-up ask of this screen.
    std::unique_ptr<StepHost::Context> makeStepHostContext();
    std::unique_ptr<FlowContext> makeFlowContext();
    std::unique_ptr<CheckoutFlows> makeFlows();
    std::shared_ptr<CheckoutStart> makeCheckoutStart();

    // First, so that everything made over it finds it and it outlives them.
    CheckoutSession session_;
    StepHost stepHost_{makeStepHostContext()};
    std::unique_ptr<FlowContext> flowContext_;
    // After their context, so that they go first.
    std::unique_ptr<CheckoutFlows> flows_;
    std::shared_ptr<CheckoutStart> checkoutStart_{makeCheckoutStart()};
    // The host's view of this screen, and the host; made on first use.
    std::unique_ptr<PaymentWebViewHost::Owner> paymentOwner_;
    std::shared_ptr<PaymentWebViewHost> paymentWebViewHost_;

    CheckoutGateway gateway_;
    // The option list made ahead by prepareFirstStep(), and the language its texts are in.
    std::shared_ptr<PaymentOptionsViewController> preparedOptionList_;
    std::string preparedOptionListLanguage_;
    bool endingRequestInFlight_ = false;
    bool headerAtStart_ = false;
    bool headerBuilt_ = false;
    CheckoutScreenPlaces places_;
};

}  // namespace korvanta
