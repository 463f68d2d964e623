// MainSBViewController: the payment web view's members, each handed to the PaymentWebViewHost that
// holds the web view.
#include "korvanta/Checkout/MainSBViewController.h"

namespace korvanta {

PaymentWebViewHost& MainSBViewController::paymentWebViewHost() {
    if (!paymentWebViewHost_)
        paymentWebViewHost_ = std::make_shared<PaymentWebViewHost>(self(), webViewHolderView);
    return *paymentWebViewHost_;
}

const std::shared_ptr<kit::WebView>& MainSBViewController::webView() const {
    static const std::shared_ptr<kit::WebView> none;
    return paymentWebViewHost_ ? paymentWebViewHost_->webView() : none;
}

const std::shared_ptr<kit::View>& MainSBViewController::webViewHeader() {
    return paymentWebViewHost().header();
}
const std::shared_ptr<kit::Button>& MainSBViewController::webViewCloseBtn() {
    return paymentWebViewHost().closeButton();
}
const std::shared_ptr<kit::Label>& MainSBViewController::webViewPaymentTitleLbl() {
    return paymentWebViewHost().titleLabel();
}

std::string MainSBViewController::retailerAddress() { return PaymentWebViewHost::retailerAddress(); }
void MainSBViewController::setRetailerAddress(std::string address) {
    PaymentWebViewHost::setRetailerAddress(std::move(address));
}

void MainSBViewController::buildTransactionRequest() { paymentWebViewHost().buildTransactionRequest(); }
CustomerDTO MainSBViewController::billingParameters() const {
    return PaymentWebViewHost::billingParameters(*this, billingTel);
}
CustomerAddressList MainSBViewController::shippingParameters() const {
    return PaymentWebViewHost::shippingParameters(*this);
}
void MainSBViewController::collectBrowserInfo(std::function<void(std::string)> completion) {
    paymentWebViewHost().collectBrowserInfo(std::move(completion));
}
void MainSBViewController::postTransaction(const std::string& browserInfo, std::string form,
                                           const std::string& url) {
    paymentWebViewHost().postTransaction(browserInfo, std::move(form), url);
}

void MainSBViewController::policyForNavigationAction(
    kit::WebView& webView, const kit::NavigationAction& action,
    const std::function<void(kit::NavigationActionPolicy)>& decisionHandler) {
    paymentWebViewHost().policyForNavigationAction(webView, action, decisionHandler);
}
void MainSBViewController::policyForNavigationResponse(
    kit::WebView& webView, const kit::NavigationResponse& response,
    const std::function<void(kit::NavigationResponsePolicy)>& decisionHandler) {
    paymentWebViewHost().policyForNavigationResponse(webView, response, decisionHandler);
}
void MainSBViewController::webViewDidFinishPage(kit::WebView& webView) {
    paymentWebViewHost().webViewDidFinishPage(webView);
}
void MainSBViewController::webViewDidFail(kit::WebView& webView) {
    paymentWebViewHost().webViewDidFail(webView);
}
bool MainSBViewController::checkStatusOnReturn(const std::string& url) {
    return paymentWebViewHost().checkStatusOnReturn(url);
}
bool MainSBViewController::returnPageFailed(const kit::WebError& error) {
    return paymentWebViewHost().returnPageFailed(error);
}
void MainSBViewController::readEncResp(const std::optional<kit::JavaScriptValue>& value,
                                       const std::optional<kit::WebError>& error) {
    paymentWebViewHost().readEncResp(value, error);
}
void MainSBViewController::closePaymentWebView() { paymentWebViewHost().close(); }

}  // namespace korvanta
