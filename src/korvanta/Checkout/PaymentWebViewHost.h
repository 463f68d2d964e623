// PaymentWebViewHost: the payment web view of one checkout screen. It makes and holds the web view
// and its header, posts the transaction form in it, decides its navigations, answers its pages'
// panels and takes the return path (the return marker's encrypted response, or the merchant's
// return page and its status check) back to the checkout.
//
// Threading: main queue only, like the screen that owns it.
//
// Ownership: the checkout screen owns the host and the holder view it lays the web view in; the
// host holds its owner weakly (as Owner) and reaches the checkout only through that interface. The
// web view is made while a paying step is shown (prepare()), or else when a payment opens it, and
// let go when it closes, so each payment starts with a fresh one; it holds the host weakly as its
// delegates.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "kit/AlertController.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/View.h"
#include "kit/ViewController.h"
#include "kit/web/WebView.h"
#include "korvanta/Checkout/CheckoutState.h"

namespace korvanta {

class PaymentWebViewHost : public kit::WebViewNavigationDelegate,
                           public kit::WebViewUIDelegate,
                           public std::enable_shared_from_this<PaymentWebViewHost> {
  public:
    // What the host needs of the checkout it serves.
    class Owner {
      public:
        virtual ~Owner() = default;
        // The values the transaction form carries. The card secrets are wiped once encrypted, and
        // the posted request is kept in `request`.
        virtual const OrderValues& paymentOrderValues() const = 0;
        virtual TransactionValues& paymentTransactionValues() = 0;
        virtual const StandingInstructionValues& paymentStandingInstruction() const = 0;
        virtual const OfferValues& paymentOfferValues() const = 0;
        virtual const CustomerChoices& paymentCustomerChoices() const = 0;
        // Whether the checkout has ended; an ended checkout takes no more from the pages.
        virtual bool paymentCheckoutEnded() const = 0;
        // Asks the gateway for the payment's outcome, which ends the checkout.
        virtual void checkPaymentStatus() = 0;
        // Ends the checkout with the gateway's outcome.
        virtual void finishPayment(const nlohmann::json& result) = 0;
        // The close button was tapped.
        virtual void paymentCloseTapped() = 0;
        // The screen the overlay covers and the alerts fall back to (its title heads the
        // page-failure alert).
        virtual std::shared_ptr<kit::ViewController> paymentScreen() = 0;
    };

    PaymentWebViewHost(std::weak_ptr<Owner> owner, std::shared_ptr<kit::View> holder);

    // The web view; null while none is open.
    const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
    // White, placed by constraints; made by the owner with its screen.
    const std::shared_ptr<kit::View>& holder() const { return holder_; }
    // Made on first use and kept.
    const std::shared_ptr<kit::View>& header();
    const std::shared_ptr<kit::Button>& closeButton();
    const std::shared_ptr<kit::Label>& titleLabel();

    // Where links to an online retailer's site lead: such links leave the web view. A setting.
    static std::string retailerAddress();
    static void setRetailerAddress(std::string address);

    // Gets the next payment's web view ready ahead of the pay tap, while a paying step is shown: made
    // with `configuration` (an empty CA file means gatewayCAFile()) and its browser facts read, so
    // that the tap only lays it out and posts. Nothing changes while one is ready with the same
    // configuration.
    void prepare(kit::WebViewConfiguration configuration);
    // Lays a new web view made with `configuration` (the prepared one when it was made so) with its
    // header over `root`; the header takes the brand colour and the merchant's title.
    void open(const std::shared_ptr<kit::View>& root, kit::WebViewConfiguration configuration);
    // Takes the web view and its holder away and lets the web view go, which stops its page for
    // good: no load, timer or request of it after this. The step screens under them are in front
    // again.
    void closePaymentWebView();

    // The transaction form: shows the overlay, encrypts the card fields, writes the form from the
    // checkout's values (TransactionForm.h) and posts it with the browser facts in the web view. A
    // form that cannot be built or encrypted shows the page-failure alert.
    void buildTransactionRequest();
    // Reads colour depth, time-zone offset and user agent by script; `completion` gets the form
    // text of the facts, empty when they cannot be read. Facts read when the web view was prepared
    // serve as long as the time-zone offset has not changed since.
    void collectBrowserInfo(std::function<void(std::string)> completion);
    void postTransaction(const std::string& browserInfo, std::string form, const std::string& url);

    // The navigation decisions and return path.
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

    // ---- kit::WebViewNavigationDelegate, kit::WebViewUIDelegate ----
    void decidePolicyForNavigationAction(
        kit::WebView& webView, const kit::NavigationAction& action,
        std::function<void(kit::NavigationActionPolicy)> decisionHandler) override;
    void decidePolicyForNavigationResponse(
        kit::WebView& webView, const kit::NavigationResponse& response,
        std::function<void(kit::NavigationResponsePolicy)> decisionHandler) override;
    void didStartProvisionalNavigation(kit::WebView& webView, kit::WebNavigation navigation) override;
    void didFinishNavigation(kit::WebView& webView, kit::WebNavigation navigation) override;
    void didFailNavigation(kit::WebView& webView, kit::WebNavigation navigation,
                           const kit::WebError& error) override;
    void didFailProvisionalNavigation(kit::WebView& webView, kit::WebNavigation navigation,
                                      const kit::WebError& error) override;
    void runJavaScriptAlertPanel(kit::WebView& webView, const std::string& message,
                                 std::function<void()> completionHandler) override;
    void runJavaScriptConfirmPanel(kit::WebView& webView, const std::string& message,
                                   std::function<void(bool)> completionHandler) override;
    void runJavaScriptTextInputPanel(
        kit::WebView& webView, const std::string& prompt, const std::string& defaultText,
        std::function<void(std::optional<std::string>)> completionHandler) override;

  private:
    // The alert of a page that failed, or of a form that could not be built or posted.
    void showPageFailureAlert();
    void readEncRespFromPage(kit::WebView& webView);
    bool ended() const;
    // The order the owner's checkout runs on; absent without an owner.
    std::optional<KorvantaOrder> runningOrder() const;

    std::weak_ptr<Owner> owner_;
    const std::shared_ptr<kit::View> holder_;
    std::shared_ptr<kit::View> header_;
    std::shared_ptr<kit::Button> closeButton_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::WebView> webView_;
    // The next payment's web view while it waits for its payment, and the configuration it was made
    // with.
    std::shared_ptr<kit::WebView> prepared_;
    kit::WebViewConfiguration preparedConfiguration_;
    // A web view's facts read ahead (the script's answer) and the UTC offset, in seconds, at the
    // time: first the prepared one's, then, once it opens, the open one's.
    struct ReadFacts {
        std::string answer;
        long utcOffset = 0;
    };
    std::optional<ReadFacts> preparedFacts_;
    std::optional<ReadFacts> openFacts_;
    // The transaction post under way; its failure before any page is the page-failure alert.
    std::optional<kit::WebNavigation> transactionNavigation_;
    bool returnMarkerSeen_ = false;                     // this payment went to the return marker
    bool statusCheckSent_ = false;                      // this payment's return page started the status check
    std::weak_ptr<kit::AlertController> failureAlert_;  // the page-failure alert while it is up
};

}  // namespace korvanta
