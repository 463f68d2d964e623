// PaymentWebViewHost: the payment web view, its header, the transaction form and its post, the
// navigation decisions, the return path (the return marker's encrypted response, the merchant's
// return page and its status check), the page-failure alert and the pages' panels.
#include "korvanta/Checkout/PaymentWebViewHost.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <variant>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/Layout.h"
#include "kit/NoDestructor.h"
#include "kit/Strings.h"
#include "kit/web/WebURL.h"
#include "korvanta/Checkout/TransactionForm.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Runs the payment pages and turns what happens in them into calls on the owner, which runs the
// checkout. A web view can be prepared ahead; open() adopts it or makes a new one, and must come
// before buildTransactionRequest(), which encrypts the card fields, joins the browser facts and
// posts the form. The navigation callbacks then watch for the return marker, whose page holds the
// encrypted response, and for the merchant's return page, which leads to a status check. The owner
// is held weakly, and a missing owner counts as an ended checkout. Flags reset by open() keep one
// payment's events from affecting the next.
constexpr std::string_view returnMarkerScheme = "zorvelapp";
constexpr std::string_view encRespScript = "document.getElementsByName('encResp')[0].value;";
constexpr std::string_view pageFailureMessage = "Fail to load webpage currently, Please try again later.";

// One value for the whole process, shared by every host. It is made on first use and not destroyed
// at exit, so late readers still find it.
std::string& retailerAddressSetting() {
    static kit::NoDestructor<std::string> address("https://www.amazon.in");
    return *address;
}

bool isReturnMarker(std::string_view url) { return kit::web::schemeOf(url) == returnMarkerScheme; }

bool contains(std::string_view text, std::string_view part) {
    // An empty `part` would be found in every text; refusing it means that an empty retailer
    // address matches no link instead of all of them.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, since an empty text is found at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Hands a link to the system, which opens it outside the checkout; one that does not parse stays.
void openOutside(const std::string& link) {
    if (kit::web::parseURL(link)) kit::Application::shared().openURL(link);
}

void presentOnTop(const std::shared_ptr<kit::ViewController>& fallback,
                  const std::shared_ptr<kit::AlertController>& alert, bool animated) {
    // The front-most screen presents, since another one may already lie over the payment screen;
    // `fallback` serves only when there is none, and without either nothing is shown.
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = fallback;
    if (presenter) presenter->present(alert, animated);
}

std::shared_ptr<kit::ViewController> paymentScreen(const std::weak_ptr<PaymentWebViewHost::Owner>& owner) {
    auto locked = owner.lock();
    return locked ? locked->paymentScreen() : nullptr;
}

// The script's answer is its last expression: a colour depth of 24 in a zone 5:30 ahead of UTC
// gives "24:-330:" followed by the user agent.
constexpr std::string_view browserFactsScript =
    "var date9 = new Date();window.screen.colorDepth + \":\" + date9.getTimezoneOffset() + \":\" + "
    "navigator.userAgent";

// The local time's offset from UTC now: facts read earlier hold while it stays the same.
long utcOffsetNow() {
    // Counted in seconds east of UTC, so 5:30 ahead is 19800, unlike the script's -330 minutes.
    // The value is only compared with an earlier one from this same function, so the differing
    // unit and sign do not matter.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return local.tm_gmtoff;
}

// Reads the browser facts by script in `webView`; `completion` gets the script's answer, none when
// it cannot be read.
void readBrowserFacts(kit::WebView& webView, std::function<void(std::optional<std::string>)> completion) {
    webView.evaluateJavaScript(
        std::string(browserFactsScript),
        [completion = std::move(completion)](const std::optional<kit::JavaScriptValue>& value,
                                             const std::optional<kit::WebError>& error) {
#ifndef NDEBUG
            if (error) std::fprintf(stderr, "browser facts: %s\n", error->message.c_str());
#endif
            // Only a text counts as an answer; a value of another type is treated like a script
            // error.
            const std::string* answer = value ? std::get_if<std::string>(&*value) : nullptr;
            if (error || !answer) {
                completion(std::nullopt);
                return;
            }
            completion(*answer);
        });
}

// Decides whether a web view made ahead may serve a payment. A setting missing from this
// comparison would let a view made with a different value be reused, so a new field of the
// configuration belongs here too.
bool sameConfiguration(const kit::WebViewConfiguration& a, const kit::WebViewConfiguration& b) {
    return a.caFile == b.caFile && a.userAgent == b.userAgent && a.timeoutInterval == b.timeoutInterval &&
           a.scriptTimeLimit == b.scriptTimeLimit && a.scriptTotalTimeLimit == b.scriptTotalTimeLimit &&
           a.scriptMemoryLimit == b.scriptMemoryLimit && a.maximumPanels == b.maximumPanels &&
           a.maximumPageBytes == b.maximumPageBytes && a.maximumPageDepth == b.maximumPageDepth &&
           a.pageLoadTimeLimit == b.pageLoadTimeLimit && a.maximumRedirects == b.maximumRedirects &&
           a.maximumNavigationsPerWindow == b.maximumNavigationsPerWindow &&
           a.navigationWindow == b.navigationWindow && a.maximumPageNavigations == b.maximumPageNavigations;
}

// A card field as the gateway takes it: encrypted with its public key, Base64, escaped. An empty
// value stays empty; none when a value cannot be encrypted.
std::optional<std::string> encryptedCardField(const kit::SensitiveString& clear) {
    if (clear.empty()) return std::string();
    std::string text = encryptedFieldText(clear);
    // An empty result for a value that was not empty is a failed encryption; passed on as it is,
    // it would look like a field left blank.
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

PaymentWebViewHost::PaymentWebViewHost(std::weak_ptr<Owner> owner, std::shared_ptr<kit::View> holder)
    : owner_(std::move(owner)), holder_(std::move(holder)) {}

std::string PaymentWebViewHost::retailerAddress() { return retailerAddressSetting(); }
void PaymentWebViewHost::setRetailerAddress(std::string address) {
    retailerAddressSetting() = std::move(address);
}

// Without its owner the checkout is gone, and the pages have no one left to end it.
bool PaymentWebViewHost::ended() const {
    auto owner = owner_.lock();
    return !owner || owner->paymentCheckoutEnded();
}

// Empty both when the owner is gone and when its values hold no order; callers then hand
// ThemeManager an absent colour.
std::optional<KorvantaOrder> PaymentWebViewHost::runningOrder() const {
    auto owner = owner_.lock();
    if (!owner) return std::nullopt;
    return owner->paymentOrderValues().korvantaOrder();
}

// ---- The web view and its header ----

const std::shared_ptr<kit::View>& PaymentWebViewHost::header() {
    if (!header_) {
        header_ = std::make_shared<kit::View>();
        header_->setIdentifier("webViewHeader");
        header_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return header_;
}

const std::shared_ptr<kit::Button>& PaymentWebViewHost::closeButton() {
    if (!closeButton_) {
        const auto order = runningOrder();
        closeButton_ = std::make_shared<kit::Button>();
        closeButton_->setIdentifier("webViewCloseBtn");
        closeButton_->setBackgroundColor(kit::Color::clear());
        closeButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
        closeButton_->setImage(kit::Image::systemNamed("xmark"), kit::ControlState::normal);
        closeButton_->setTintColor(ThemeManager::fontColor(order ? order->fontColor : std::nullopt));
        // The button holds the owner weakly, so an action left on it neither keeps the checkout
        // alive nor reaches one that is gone.
        std::weak_ptr<Owner> weakOwner = owner_;
        closeButton_->addAction(kit::ControlEvent::touchUpInside, [weakOwner] {
            if (auto owner = weakOwner.lock()) owner->paymentCloseTapped();
        });
    }
    return closeButton_;
}

const std::shared_ptr<kit::Label>& PaymentWebViewHost::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<kit::Label>();
        titleLabel_->setIdentifier("webViewPaymentTitleLbl");
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        titleLabel_->setBackgroundColor(kit::Color::clear());
        titleLabel_->setTextAlignment(kit::TextAlignment::center);
        titleLabel_->setText(localized("PAYMENT"));
        titleLabel_->setTextColor(kit::Color::black());
        titleLabel_->setFont(openSansFont(AppFontWeight::regular, 20));
        titleLabel_->setNumberOfLines(0);
    }
    return titleLabel_;
}

void PaymentWebViewHost::prepare(kit::WebViewConfiguration configuration) {
    // Filled in before the comparison, here and in open(), so that an empty CA file and the
    // gateway's own one written out count as the same configuration.
    if (configuration.caFile.empty()) configuration.caFile = gatewayCAFile();
    // Asking again with the same settings keeps the waiting web view and any facts already read in
    // it.
    if (prepared_ && sameConfiguration(preparedConfiguration_, configuration)) return;
    preparedFacts_.reset();
    prepared_ = std::make_shared<kit::WebView>(configuration);
    preparedConfiguration_ = std::move(configuration);
    // Taken before the script is asked: if the zone changes before the answer comes, the stored
    // offset no longer matches and the facts are read again.
    const long offset = utcOffsetNow();
    auto weakSelf = weak_from_this();
    std::weak_ptr<kit::WebView> weakView = prepared_;
    readBrowserFacts(*prepared_, [weakSelf, weakView, offset](std::optional<std::string> answer) {
        auto self = weakSelf.lock();
        // The facts belong to this web view only, whether it still waits or has opened meanwhile.
        if (!self || !answer) return;
        // An answer from a web view replaced since then matches neither branch and is dropped. The
        // null tests are needed because two empty pointers compare equal. If open() has adopted
        // the view meanwhile, the answer goes to openFacts_, unless facts are there already.
        if (self->prepared_ && self->prepared_ == weakView.lock())
            self->preparedFacts_ = ReadFacts{std::move(*answer), offset};
        else if (self->webView_ && self->webView_ == weakView.lock() && !self->openFacts_)
            self->openFacts_ = ReadFacts{std::move(*answer), offset};
    });
}

void PaymentWebViewHost::open(const std::shared_ptr<kit::View>& root,
                              kit::WebViewConfiguration configuration) {
    // A web view left from an earlier payment goes first; the holder itself is reused and would
    // otherwise show both.
    if (webView_) webView_->removeFromSuperview();
    if (configuration.caFile.empty()) configuration.caFile = gatewayCAFile();
    openFacts_.reset();
    if (prepared_ && sameConfiguration(preparedConfiguration_, configuration)) {
        webView_ = std::move(prepared_);
        // May still be empty when the script has not answered yet; the callback set up in
        // prepare() then fills it in later.
        openFacts_ = std::move(preparedFacts_);
    } else {
        webView_ = std::make_shared<kit::WebView>(std::move(configuration));
    }
    // Drops a waiting view whose configuration did not match. preparedFacts_ needs its own reset,
    // since an optional that was moved from still counts as holding a value.
    prepared_.reset();
    preparedFacts_.reset();
    webView_->setIdentifier("webView");
    // State of one payment. A returnMarkerSeen_ left over would silence the alert for a failed
    // post, and a statusCheckSent_ left over would keep the return page from asking for the
    // outcome.
    transactionNavigation_.reset();
    returnMarkerSeen_ = false;
    statusCheckSent_ = false;

    const auto& holder = holder_;
    holder->removeFromSuperview();
    root->addSubview(holder);
    const auto& header = this->header();
    const auto& title = titleLabel();
    const auto& close = closeButton();
    holder->addSubview(header);
    header->addSubview(title);
    header->addSubview(close);
    holder->addSubview(webView_);
    webView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Both delegates are weak pointers to this host, so it must already be owned by a shared_ptr;
    // without one they would be empty and no callback would arrive.
    webView_->setUIDelegate(weak_from_this());
    webView_->setNavigationDelegate(weak_from_this());

    // The holder reaches from the safe area's top to the root's bottom; the header takes 50 of it
    // and the web view the rest, so a holder 700 high leaves 650 for the page.
    kit::LayoutConstraint::activate({
        holder->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        holder->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        holder->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide().topAnchor()),
        holder->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        header->leadingAnchor().constraintEqualTo(holder->leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(holder->trailingAnchor()),
        header->topAnchor().constraintEqualTo(holder->topAnchor()),
        header->heightAnchor().constraintEqualToConstant(50),
        title->topAnchor().constraintEqualTo(header->topAnchor()),
        title->centerXAnchor().constraintEqualTo(header->centerXAnchor()),
        title->bottomAnchor().constraintEqualTo(header->bottomAnchor()),
        close->trailingAnchor().constraintEqualTo(header->trailingAnchor()),
        close->topAnchor().constraintEqualTo(header->topAnchor()),
        close->bottomAnchor().constraintEqualTo(header->bottomAnchor()),
        close->widthAnchor().constraintEqualToConstant(35),
        webView_->leadingAnchor().constraintEqualTo(holder->leadingAnchor()),
        webView_->trailingAnchor().constraintEqualTo(holder->trailingAnchor()),
        webView_->topAnchor().constraintEqualTo(header->bottomAnchor()),
        webView_->bottomAnchor().constraintEqualTo(holder->bottomAnchor()),
    });

    const auto order = runningOrder();
    header->setBackgroundColor(ThemeManager::appColor(order ? order->appColor : std::nullopt));
    title->setTextColor(ThemeManager::fontColor(order ? order->fontColor : std::nullopt));
    std::optional<std::string> merchantTitle;
    if (currentMerchantSettings)
        merchantTitle = trimmedOrNil(currentMerchantSettings->paymentTitle.value_or(""));
    // Settings that are missing, a title that is missing and one made of blanks all end at the
    // fixed text. It is set on every open(), because the label is kept from payment to payment.
    title->setText(merchantTitle && !merchantTitle->empty() ? *merchantTitle : "PAYMENT");
}

// Takes the pages away without telling the owner, so the checkout goes on with its steps. The
// holder and the header views stay for the next open().
void PaymentWebViewHost::closePaymentWebView() {
    // Stopped before it is taken out, in case anything else still holds it: removal alone stops its
    // page only on the next turn of the queue.
    if (webView_) {
        webView_->stopLoading();
        webView_->removeFromSuperview();
    }
    holder_->removeFromSuperview();
    // Removed, it calls no delegate any more; released, its page is gone. The next payment opens a
    // new one.
    webView_.reset();
    openFacts_.reset();
    // With no navigation remembered, a late failure of the old post matches nothing and raises no
    // alert.
    transactionNavigation_.reset();
}

// ---- The transaction form ----

void PaymentWebViewHost::buildTransactionRequest() {
    auto owner = owner_.lock();
    if (!owner) return;
    LoadingOverlay::shared().showOverlay(owner->paymentScreen()->view());
    // A reference to the owner's own values, so the wiping further down clears them at their
    // source.
    TransactionValues& t = owner->paymentTransactionValues();

    kit::SensitiveString month, year, number, cvv;
    // For a choice that posts no card fields the four values stay empty; encryptedCardField()
    // passes empty values through, so this does not count as a failure.
    if (postsCardFields(t.selectedPaymentOptn)) {
        month.assign(kit::trimmed(t.expiryMonth.reveal()));
        year.assign(kit::trimmed(t.expiryYear.reveal()));
        number = t.cardNumber;
        cvv = t.cardCVV;
    }
    const auto encryptedNumber = encryptedCardField(number);
    const auto encryptedMonth = encryptedCardField(month);
    const auto encryptedYear = encryptedCardField(year);
    const auto encryptedCVV = encryptedCardField(cvv);
    // Encrypted, the clear values have no further use.
    for (kit::SensitiveString* secret : {&t.cardNumber, &t.cardCVV, &t.expiryMonth, &t.expiryYear})
        secret->reset();

    std::optional<std::string> built;
    // One field that could not be encrypted is enough to leave `built` empty; no form goes out
    // with a part of the card data missing.
    if (encryptedNumber && encryptedMonth && encryptedYear && encryptedCVV) {
        // The settings and the profile are passed as plain pointers into module-wide values, null
        // when absent; `values` serves only the call below and must not be kept.
        const TransactionFormValues values{
            .order = owner->paymentOrderValues(),
            .liveOrder = owner->paymentOrderValues().korvantaOrder(),
            .transaction = t,
            .standingInstruction = owner->paymentStandingInstruction(),
            .offers = owner->paymentOfferValues(),
            .choices = owner->paymentCustomerChoices(),
            .settings = currentMerchantSettings ? &*currentMerchantSettings : nullptr,
            .signedInProfile = oneClickCustomer && oneClickCustomer->customerDTO
                                   ? &*oneClickCustomer->customerDTO
                                   : nullptr};
        built = korvanta::buildTransactionRequest(values, {.number = *encryptedNumber,
                                                           .cvv = *encryptedCVV,
                                                           .expiryMonth = *encryptedMonth,
                                                           .expiryYear = *encryptedYear});
    }
    if (!built) {
        // Nothing is posted; the customer is told and taken back to the steps.
        showPageFailureAlert();
        return;
    }
    auto weakSelf = weak_from_this();
    // The facts may come at once or after a script run. The form therefore moves into the closure,
    // the host is held weakly, and the address is fixed now, so a later change of environment does
    // not redirect this post.
    collectBrowserInfo([weakSelf, form = std::move(*built),
                        url = transactionBaseURL() + "/initTrans"](const std::string& facts) mutable {
        if (auto self = weakSelf.lock()) self->postTransaction(facts, std::move(form), url);
    });
}

void PaymentWebViewHost::collectBrowserInfo(std::function<void(std::string)> completion) {
    if (!webView_) {
        // Completes even without a web view, so the caller's closure runs on every path;
        // postTransaction() finds the missing view itself and loads nothing.
        completion("");
        return;
    }
    // The screen's size is read now; the script's answer when read ahead, while it still holds.
    auto form = [](const std::optional<std::string>& answer) {
        const kit::Rect screen = kit::Application::shared().screenBounds();
        return browserInfoFields(answer, screen.width(), screen.height());
    };
    // Facts read ahead at offset 19800 are used while the device still has that offset; after a
    // change to UTC the offset is 0, and the script runs again for a current time zone.
    if (openFacts_ && openFacts_->utcOffset == utcOffsetNow()) {
        completion(form(openFacts_->answer));
        return;
    }
    // Without an answer the completion still runs, with the fields browserInfoFields() makes from
    // none, so a failing script does not hold up the post.
    readBrowserFacts(*webView_, [completion = std::move(completion), form](
                                    const std::optional<std::string>& answer) { completion(form(answer)); });
}

void PaymentWebViewHost::postTransaction(const std::string& browserInfo, std::string form,
                                         const std::string& url) {
    // Joined as it comes, with no separator added here, so the browser fields have to bring their
    // own.
    form += browserInfo;
    kit::URLRequest post(url, kit::URLRequestCachePolicy::reloadIgnoringLocalCacheData, 60);
    post.setValue("application/x-www-form-urlencoded", "content-type");
    post.setValue(url, "Referer");
    post.httpMethod = "POST";
    post.httpBody = kit::Bytes(form.begin(), form.end());
    auto owner = owner_.lock();
    if (!owner) return;
    // Copied here, because `post` itself moves into the closure below.
    owner->paymentTransactionValues().request = post;
    auto weakSelf = weak_from_this();
    kit::MainQueue::shared().async([weakSelf, post = std::move(post)]() mutable {
        auto self = weakSelf.lock();
        // A turn of the queue lies between building and loading; the customer may have closed the
        // web view or the checkout may have ended by then, and nothing may be posted after that.
        if (!self || !self->webView_ || self->ended()) return;
        // Remembered so that didFailProvisionalNavigation() can tell the post's own failure from
        // that of another navigation.
        self->transactionNavigation_ = self->webView_->load(std::move(post));
    });
}

// The first matching test wins, and each path calls the decision handler exactly once, as a web
// view's navigation delegate must.
void PaymentWebViewHost::policyForNavigationAction(
    kit::WebView& webView, const kit::NavigationAction& action,
    const std::function<void(kit::NavigationActionPolicy)>& decisionHandler) {
    using Policy = kit::NavigationActionPolicy;
    const std::string& url = action.request.url;
    if (url.empty()) {
        decisionHandler(Policy::allow);
        return;
    }
    // Only a navigation of the main frame counts as the return; a marker in a subframe goes on to
    // the later tests. The flag also marks the marker's own load failure as expected, so that it
    // raises no alert.
    if (isReturnMarker(url) && action.targetsMainFrame) {
        decisionHandler(Policy::allow);
        returnMarkerSeen_ = true;
        readEncRespFromPage(webView);
        return;
    }
    if (contains(url, "upi://pay?pa")) {
        // Without a chosen app the original link goes out, and the system offers its apps.
        const std::string scheme = selectedUPIAppScheme.value_or("");
        openOutside(scheme.empty() ? url : replacingAll(url, "upi://pay?pa", scheme + "upi/pay?pa"));
        decisionHandler(Policy::allow);
        return;
    }
    if (contains(url, "payzappuat://")) {
        openOutside(url);
        decisionHandler(Policy::allow);
        return;
    }
    if (contains(url, retailerAddress())) {
        openOutside(url);
        // Cancelled, unlike the app links above, so that the page opened outside does not load
        // inside the checkout as well.
        decisionHandler(Policy::cancel);
        return;
    }
    // No return here: the link is handed out, and the navigation is then allowed like any other.
    if (contains(url, "nb://pay?")) openOutside(url);
    decisionHandler(Policy::allow);
}

void PaymentWebViewHost::policyForNavigationResponse(
    kit::WebView& webView, const kit::NavigationResponse& response,
    const std::function<void(kit::NavigationResponsePolicy)>& decisionHandler) {
    // The decision comes first because it does not depend on the marker. When both the action and
    // the response carry the marker, the field is read twice, so the owner's finishPayment() has
    // to bear a repeated call.
    decisionHandler(kit::NavigationResponsePolicy::allow);
    if (response.forMainFrame && isReturnMarker(response.url)) {
        returnMarkerSeen_ = true;
        readEncRespFromPage(webView);
    }
}

void PaymentWebViewHost::readEncRespFromPage(kit::WebView& webView) {
    auto weakSelf = weak_from_this();
    // Runs in the page the web view holds at that moment. If no element has that name, the script
    // fails on the missing entry, and readEncResp() receives an error.
    webView.evaluateJavaScript(std::string(encRespScript),
                               [weakSelf](const std::optional<kit::JavaScriptValue>& value,
                                          const std::optional<kit::WebError>& error) {
                                   if (auto self = weakSelf.lock()) self->readEncResp(value, error);
                               });
}

void PaymentWebViewHost::readEncResp(const std::optional<kit::JavaScriptValue>& value,
                                     const std::optional<kit::WebError>& error) {
    // Without the field the page stays; the close button still ends the checkout.
    if (error || !value) return;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) return;
    // The text is handed on as it was read, still encrypted; the nested braces make a JSON object
    // with the single key "encResp".
    if (auto owner = owner_.lock()) owner->finishPayment(nlohmann::json{{"encResp", *text}});
}

void PaymentWebViewHost::webViewDidFinishPage(kit::WebView& webView) {
    // A page that finishes after the end must neither touch the shared overlay nor ask for the
    // status again.
    if (ended()) return;
    LoadingOverlay::shared().hideOverlay();
    checkStatusOnReturn(webView.url());
}

bool PaymentWebViewHost::checkStatusOnReturn(const std::string& url) {
    auto owner = owner_.lock();
    if (!owner) return false;
    const std::string& redirectUrl = owner->paymentOrderValues().redirectUrl;
    // A test for a common beginning, so the return address followed by a query still matches. An
    // empty redirect address would be the beginning of every URL and is ruled out first.
    if (redirectUrl.empty() || url.rfind(redirectUrl, 0) != 0) return false;
    // The merchant's return page: the gateway knows the outcome. Asked once per payment.
    if (!statusCheckSent_) {
        // Set before the call, so that a callback arriving during it cannot send a second check.
        statusCheckSent_ = true;
        owner->checkPaymentStatus();
    }
    // True means that this was the return page, not that a check was sent now; returnPageFailed()
    // relies on this to hold back the alert on repeated failures too.
    return true;
}

void PaymentWebViewHost::webViewDidFail(kit::WebView&) {
    if (ended()) return;
    showPageFailureAlert();
}

void PaymentWebViewHost::showPageFailureAlert() {
    LoadingOverlay::shared().hideOverlay();
    // The link is weak: it blocks a second alert while the first is still held, and expires by
    // itself once that one is released.
    if (failureAlert_.lock()) return;
    auto owner = owner_.lock();
    if (!owner) return;
    const std::shared_ptr<kit::ViewController> screen = owner->paymentScreen();
    auto alert = std::make_shared<kit::AlertController>(screen->title(), std::string(pageFailureMessage),
                                                        kit::AlertControllerStyle::alert);
    auto weakSelf = weak_from_this();
    alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle, [weakSelf] {
                          // Closes only the web view; the checkout stays open, and the customer
                          // can choose again.
                          if (auto self = weakSelf.lock()) self->closePaymentWebView();
                      }});
    failureAlert_ = alert;
    presentOnTop(screen, alert, false);
}

// ---- kit::WebViewNavigationDelegate ----

void PaymentWebViewHost::decidePolicyForNavigationAction(
    kit::WebView& webView, const kit::NavigationAction& action,
    std::function<void(kit::NavigationActionPolicy)> decisionHandler) {
    policyForNavigationAction(webView, action, decisionHandler);
}

void PaymentWebViewHost::decidePolicyForNavigationResponse(
    kit::WebView& webView, const kit::NavigationResponse& response,
    std::function<void(kit::NavigationResponsePolicy)> decisionHandler) {
    policyForNavigationResponse(webView, response, decisionHandler);
}

void PaymentWebViewHost::didStartProvisionalNavigation(kit::WebView&, kit::WebNavigation) {}

void PaymentWebViewHost::didFinishNavigation(kit::WebView& webView, kit::WebNavigation) {
    webViewDidFinishPage(webView);
}

// The merchant's return page failing to load still means the bank is done with the payment: the
// status check ends the checkout with the gateway's answer instead of an alert or a page that
// never comes.
bool PaymentWebViewHost::returnPageFailed(const kit::WebError& error) {
    // The order matters, because checkStatusOnReturn() may send the status check: a cancelled load
    // says nothing about the payment and must not trigger it.
    if (error.code == kit::WebError::Code::cancelled || !checkStatusOnReturn(error.failingURL)) return false;
    LoadingOverlay::shared().hideOverlay();
    return true;
}

void PaymentWebViewHost::didFailNavigation(kit::WebView& webView, kit::WebNavigation,
                                           const kit::WebError& error) {
    // ended() is tested first, so that a finished checkout sends no status check from
    // returnPageFailed().
    if (ended() || returnPageFailed(error)) return;
    webViewDidFail(webView);
}

// The transaction post failing before any page (refused, unreachable, dropped) would leave the
// overlay up with nothing to end the checkout. The return marker's own failure is expected and says
// nothing.
void PaymentWebViewHost::didFailProvisionalNavigation(kit::WebView&, kit::WebNavigation navigation,
                                                      const kit::WebError& error) {
    if (ended() || returnPageFailed(error)) return;
    // Only the transaction post itself raises the alert here. A failure of any other navigation,
    // or one after the return marker, is left alone.
    if (returnMarkerSeen_ || transactionNavigation_ != navigation) return;
    showPageFailureAlert();
}

// ---- kit::WebViewUIDelegate ----

void PaymentWebViewHost::runJavaScriptAlertPanel(kit::WebView&, const std::string& message,
                                                 std::function<void()> completionHandler) {
    auto alert = std::make_shared<kit::AlertController>("", message, kit::AlertControllerStyle::alert);
    // The page's script waits for this handler, so it is tied to the alert's only button.
    alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle, std::move(completionHandler)});
    presentOnTop(paymentScreen(owner_), alert, true);
}

void PaymentWebViewHost::runJavaScriptConfirmPanel(kit::WebView&, const std::string& message,
                                                   std::function<void(bool)> completionHandler) {
    auto alert = std::make_shared<kit::AlertController>("", message, kit::AlertControllerStyle::alert);
    // Each button has its own copy of the handler, since either may be the one tapped.
    alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle,
                      [completionHandler] { completionHandler(true); }});
    alert->addAction({localized("CANCEL"), kit::AlertActionStyle::cancel,
                      [completionHandler] { completionHandler(false); }});
    presentOnTop(paymentScreen(owner_), alert, true);
}

void PaymentWebViewHost::runJavaScriptTextInputPanel(
    kit::WebView&, const std::string& prompt, const std::string& defaultText,
    std::function<void(std::optional<std::string>)> completionHandler) {
    auto alert = std::make_shared<kit::AlertController>("", prompt, kit::AlertControllerStyle::alert);
    auto field = alert->addTextField([&](kit::TextField& f) { f.setText(defaultText); });
    alert->addAction(
        {localized("OKAY"), kit::AlertActionStyle::defaultStyle, [completionHandler, field, defaultText] {
             const std::string typed = field ? field->text() : "";
             // A field left empty answers with the page's default: with "12" as default, clearing
             // the field and accepting gives "12". Only the cancel button answers with no text at
             // all.
             completionHandler(typed.empty() ? defaultText : typed);
         }});
    alert->addAction({localized("CANCEL"), kit::AlertActionStyle::cancel,
                      [completionHandler] { completionHandler(std::nullopt); }});
    presentOnTop(paymentScreen(owner_), alert, true);
}

}  // namespace korvanta
