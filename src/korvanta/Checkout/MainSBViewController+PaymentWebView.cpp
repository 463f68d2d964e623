// MainSBViewController: the payment web view's navigation decisions, its return path (the return
// marker's encrypted response, the merchant's return page and its status check), the page-failure
// alert and the pages' panels.
#include <nlohmann/json.hpp>

#include "kit/AlertController.h"
#include "kit/Application.h"
#include "kit/NoDestructor.h"
#include "kit/WebURL.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

constexpr std::string_view returnMarkerScheme = "zorvelapp";
constexpr std::string_view encRespScript = "document.getElementsByName('encResp')[0].value;";
constexpr std::string_view pageFailureMessage = "Fail to load webpage currently, Please try again later.";

std::string& retailerAddressSetting() {
    static kit::NoDestructor<std::string> address("https://www.amazon.in");
    return *address;
}

bool isReturnMarker(std::string_view url) { return kit::web::schemeOf(url) == returnMarkerScheme; }

bool contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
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
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = fallback;
    presenter->present(alert, animated);
}

}  // namespace

std::string MainSBViewController::retailerAddress() { return retailerAddressSetting(); }
void MainSBViewController::setRetailerAddress(std::string address) {
    retailerAddressSetting() = std::move(address);
}

void MainSBViewController::policyForNavigationAction(
    kit::WebView& webView, const kit::NavigationAction& action,
    const std::function<void(kit::NavigationActionPolicy)>& decisionHandler) {
    using Policy = kit::NavigationActionPolicy;
    const std::string& url = action.request.url;
    if (url.empty()) {
        decisionHandler(Policy::allow);
        return;
    }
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
        decisionHandler(Policy::cancel);
        return;
    }
    if (contains(url, "nb://pay?")) openOutside(url);
    decisionHandler(Policy::allow);
}

void MainSBViewController::policyForNavigationResponse(
    kit::WebView& webView, const kit::NavigationResponse& response,
    const std::function<void(kit::NavigationResponsePolicy)>& decisionHandler) {
    decisionHandler(kit::NavigationResponsePolicy::allow);
    if (response.forMainFrame && isReturnMarker(response.url)) {
        returnMarkerSeen_ = true;
        readEncRespFromPage(webView);
    }
}

void MainSBViewController::readEncRespFromPage(kit::WebView& webView) {
    auto weakSelf = this->weakSelf();
    webView.evaluateJavaScript(
        std::string(encRespScript),
        [weakSelf](std::optional<kit::JavaScriptValue> value, std::optional<kit::WebError> error) {
            if (auto self = weakSelf.lock()) self->readEncResp(value, error);
        });
}

void MainSBViewController::readEncResp(const std::optional<kit::JavaScriptValue>& value,
                                       const std::optional<kit::WebError>& error) {
    // Without the field the page stays; the close button still ends the checkout.
    if (error || !value) return;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) return;
    finishWithResult(nlohmann::json{{"encResp", *text}});
}

void MainSBViewController::webViewDidFinishPage(kit::WebView& webView) {
    if (hasEnded()) return;
    LoadingOverlay::shared().hideOverlay();
    checkStatusOnReturn(webView.url());
}

bool MainSBViewController::checkStatusOnReturn(const std::string& url) {
    if (redirectUrl.empty() || url.rfind(redirectUrl, 0) != 0) return false;
    // The merchant's return page: the gateway knows the outcome. Asked once per payment.
    if (!statusCheckSent_) {
        statusCheckSent_ = true;
        checkStatus();
    }
    return true;
}

void MainSBViewController::webViewDidFail(kit::WebView&) {
    if (hasEnded()) return;
    showPageFailureAlert();
}

void MainSBViewController::showPageFailureAlert() {
    LoadingOverlay::shared().hideOverlay();
    if (failureAlert_.lock()) return;
    auto alert = std::make_shared<kit::AlertController>(title(), std::string(pageFailureMessage),
                                                        kit::AlertControllerStyle::alert);
    auto weakSelf = this->weakSelf();
    alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle, [weakSelf] {
                          if (auto self = weakSelf.lock()) self->closePaymentWebView();
                      }});
    failureAlert_ = alert;
    presentOnTop(shared_from_this(), alert, false);
}

void MainSBViewController::closePaymentWebView() {
    if (webView_) webView_->removeFromSuperview();
    webViewHolderView->removeFromSuperview();
    // Removed, it calls no delegate any more; the next payment opens a new one.
    webView_.reset();
    transactionNavigation_.reset();
}

// ---- kit::WebViewNavigationDelegate ----

void MainSBViewController::decidePolicyForNavigationAction(
    kit::WebView& webView, const kit::NavigationAction& action,
    std::function<void(kit::NavigationActionPolicy)> decisionHandler) {
    policyForNavigationAction(webView, action, decisionHandler);
}

void MainSBViewController::decidePolicyForNavigationResponse(
    kit::WebView& webView, const kit::NavigationResponse& response,
    std::function<void(kit::NavigationResponsePolicy)> decisionHandler) {
    policyForNavigationResponse(webView, response, decisionHandler);
}

void MainSBViewController::didStartProvisionalNavigation(kit::WebView&, kit::WebNavigation) {}

void MainSBViewController::didFinishNavigation(kit::WebView& webView, kit::WebNavigation) {
    webViewDidFinishPage(webView);
}

// The merchant's return page failing to load still means the bank is done with the payment: the
// status check ends the checkout with the gateway's answer instead of an alert or a page that
// never comes.
bool MainSBViewController::returnPageFailed(const kit::WebError& error) {
    if (error.code == kit::WebError::Code::cancelled || !checkStatusOnReturn(error.failingURL)) return false;
    LoadingOverlay::shared().hideOverlay();
    return true;
}

void MainSBViewController::didFailNavigation(kit::WebView& webView, kit::WebNavigation,
                                             const kit::WebError& error) {
    if (hasEnded() || returnPageFailed(error)) return;
    webViewDidFail(webView);
}

// The transaction post failing before any page (refused, unreachable, dropped) would leave the
// overlay up with nothing to end the checkout. The return marker's own failure is expected and says
// nothing.
void MainSBViewController::didFailProvisionalNavigation(kit::WebView&, kit::WebNavigation navigation,
                                                        const kit::WebError& error) {
    if (hasEnded() || returnPageFailed(error)) return;
    if (returnMarkerSeen_ || transactionNavigation_ != navigation) return;
    showPageFailureAlert();
}

// ---- kit::WebViewUIDelegate ----

void MainSBViewController::runJavaScriptAlertPanel(kit::WebView&, const std::string& message,
                                                   std::function<void()> completionHandler) {
    auto alert = std::make_shared<kit::AlertController>("", message, kit::AlertControllerStyle::alert);
    alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle, std::move(completionHandler)});
    presentOnTop(shared_from_this(), alert, true);
}

void MainSBViewController::runJavaScriptConfirmPanel(kit::WebView&, const std::string& message,
                                                     std::function<void(bool)> completionHandler) {
    auto alert = std::make_shared<kit::AlertController>("", message, kit::AlertControllerStyle::alert);
    alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle,
                      [completionHandler] { completionHandler(true); }});
    alert->addAction({localized("CANCEL"), kit::AlertActionStyle::cancel,
                      [completionHandler] { completionHandler(false); }});
    presentOnTop(shared_from_this(), alert, true);
}

void MainSBViewController::runJavaScriptTextInputPanel(
    kit::WebView&, const std::string& prompt, const std::string& defaultText,
    std::function<void(std::optional<std::string>)> completionHandler) {
    auto alert = std::make_shared<kit::AlertController>("", prompt, kit::AlertControllerStyle::alert);
    auto field = alert->addTextField([&](kit::TextField& f) { f.setText(defaultText); });
    alert->addAction(
        {localized("OKAY"), kit::AlertActionStyle::defaultStyle, [completionHandler, field, defaultText] {
             const std::string typed = field ? field->text() : "";
             completionHandler(typed.empty() ? defaultText : typed);
         }});
    alert->addAction({localized("CANCEL"), kit::AlertActionStyle::cancel,
                      [completionHandler] { completionHandler(std::nullopt); }});
    presentOnTop(shared_from_this(), alert, true);
}

}  // namespace korvanta
