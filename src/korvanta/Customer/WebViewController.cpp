// WebViewController: the header, the page load and its failures.
#include "korvanta/Customer/WebViewController.h"

#include "korvanta/Models/GatewayAddress.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Passed to the delegate through showFailure when loadPage turns an address down before any
// request is made.
constexpr const char* refusedAddressText = "The page cannot be opened: its address is not a secure one.";

}  // namespace

// The header takes the top 56 and the web view the rest. With a root of 400 by 800 the title
// starts at 56 and is 328 wide, which leaves 16 free on the right, and the web view is 744 high.
void WebViewController::loadView() {
    auto root = makeStepScreenView();
    const double width = root->frame().width();
    auto header = addStepScreenPart<kit::View>(*root, "headerView", kit::Rect(0, 0, width, 56));
    headerView = header;
    backbtn = addStepScreenPart<kit::Button>(*header, "backbtn", kit::Rect(8, 8, 40, 40));
    headerLbl = addStepScreenPart<kit::Label>(*header, "headerLbl", kit::Rect(56, 0, width - 72, 56));
    auto page = std::make_shared<kit::WebView>(configuration);
    page->setIdentifier("webView");
    page->setFrame(kit::Rect(0, 56, width, root->frame().height() - 56));
    root->addSubview(page);
    // The outlets are weak, so they lock only while the view tree holds the parts.
    webView = page;
    setView(root);
}

void WebViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // The viewer must already be owned by a shared_ptr here, so it cannot be a stack object.
    auto self = std::static_pointer_cast<WebViewController>(shared_from_this());
    if (auto page = webView.lock()) {
        page->setNavigationDelegate(std::static_pointer_cast<kit::WebViewNavigationDelegate>(self));
        page->setUIDelegate(std::static_pointer_cast<kit::WebViewUIDelegate>(self));
    }
    // The button sits in the viewer's own view; a strong capture in its action would form a cycle
    // and keep the viewer alive.
    std::weak_ptr<WebViewController> weak = self;
    if (auto b = backbtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak] {
            if (auto s = weak.lock()) s->close();
        });
    setupHeader();
}

void WebViewController::setupHeader() {
    const auto& theme = ThemeManager::shared();
    if (auto v = headerView.lock()) v->setBackgroundColor(theme.appColor());
    if (auto b = backbtn.lock()) {
        // Template rendering makes the image take the tint set on the next line.
        b->setImage(KRVUtilities::image("back_btn", std::nullopt, kit::RenderingMode::alwaysTemplate));
        b->setTintColor(theme.fontColor());
    }
    if (auto l = headerLbl.lock()) {
        l->setTextColor(theme.fontColor());
        l->setFont(openSansFont(AppFontWeight::regular, 20));
    }
}

void WebViewController::loadPage(const std::string& url, const std::string& title) {
    // This must come first: loadView creates the web view and label, and without them the locks
    // below would fail and nothing would load.
    loadViewIfNeeded();
    pageURL = url;
    pageTitle = title;
    // Merchant addresses load over https only; anything else (or no address at all) would leave
    // the overlay up with nothing coming.
    if (!isGatewayURLAllowed(url)) {
        // By now pageURL and pageTitle hold the refused values, while the header label keeps its
        // earlier text.
        showFailure(refusedAddressText);
        return;
    }
    kit::URLRequest request;
    request.url = url;
    request.httpMethod = "GET";
    request.timeoutInterval = pageTimeout;
    if (auto page = webView.lock()) page->load(std::move(request));
    if (auto l = headerLbl.lock()) l->setText(title);
}

// Only asks the delegate; it neither stops a load nor hides the overlay, and does nothing once the
// delegate is gone.
void WebViewController::close() {
    if (auto d = delegate.lock()) d->closeWebPage();
}

// Answers exactly once, before returning, using the same address test as loadPage.
void WebViewController::decidePolicyForNavigationAction(
    kit::WebView&, const kit::NavigationAction& action,
    std::function<void(kit::NavigationActionPolicy)> decisionHandler) {
    // Links and redirects of the page stay on secure addresses too.
    decisionHandler(isGatewayURLAllowed(action.request.url) ? kit::NavigationActionPolicy::allow
                                                            : kit::NavigationActionPolicy::cancel);
}

void WebViewController::didFinishNavigation(kit::WebView&, kit::WebNavigation) {
    LoadingOverlay::shared().hideOverlay();
}

void WebViewController::didFailNavigation(kit::WebView&, kit::WebNavigation, const kit::WebError& error) {
    showFailure(error.message);
}

void WebViewController::didFailProvisionalNavigation(kit::WebView&, kit::WebNavigation,
                                                     const kit::WebError& error) {
    // A page that never came (refused connection, time-out) fails here; a newer navigation of the
    // page's own is no failure.
    if (error.code == kit::WebError::Code::cancelled) return;
    showFailure(error.message);
}

// The overlay goes first, so it is lifted before the delegate reports the message, and even when
// no delegate is left.
void WebViewController::showFailure(const std::string& message) {
    LoadingOverlay::shared().hideOverlay();
    if (auto d = delegate.lock()) d->webPageDidFail(message);
}

}  // namespace korvanta
