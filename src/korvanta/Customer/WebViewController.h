// WebViewController: the page viewer for the merchant's terms and privacy pages: a coloured header with
// the title and a back button over a web view. Only https pages load (plain http to this machine, for
// tests); the shared loading overlay goes when the page is in and on every failure.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ViewController.h"
#include "kit/web/WebView.h"
#include "korvanta/Customer/WebViewControllerDelegate.h"

namespace korvanta {

// Threading: main queue only; the web view reports on the main queue. Ownership: the sign-in flow holds
// this viewer strongly and the checkout places only its view; `delegate` (the flow, which closes the viewer
// and shows its failures) is weak. The viewer owns its web view and is its delegate.
class WebViewController : public kit::ViewController,
                          public kit::WebViewNavigationDelegate,
                          public kit::WebViewUIDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "WebViewSB";
    static constexpr const char* storyboardIdentifier = "WebViewController";
    static constexpr double pageTimeout = 60;

    std::weak_ptr<WebViewControllerDelegate> delegate;
    // The web view's settings (the certificates to trust); set before the view loads.
    kit::WebViewConfiguration configuration;

    // ---- Outlets ----
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> backbtn;
    std::weak_ptr<kit::WebView> webView;

    // The page last asked for and its title.
    std::string pageURL;
    std::string pageTitle;

    void loadView() override;
    void viewDidLoad() override;

    virtual void setupHeader();
    // A GET of `url` with a 60 s time-out, and the title. An address that is not https (or http to
    // this machine) loads nothing: the overlay goes and the alert says why.
    virtual void loadPage(const std::string& url, const std::string& title);
    // The back button: the delegate takes the viewer away.
    void close();

    // ---- kit::WebViewNavigationDelegate ----
    void decidePolicyForNavigationAction(
        kit::WebView& webView, const kit::NavigationAction& action,
        std::function<void(kit::NavigationActionPolicy)> decisionHandler) override;
    void didFinishNavigation(kit::WebView& webView, kit::WebNavigation navigation) override;
    void didFailNavigation(kit::WebView& webView, kit::WebNavigation navigation,
                           const kit::WebError& error) override;
    void didFailProvisionalNavigation(kit::WebView& webView, kit::WebNavigation navigation,
                                      const kit::WebError& error) override;

  private:
    // The overlay goes; the alert shows `message` with "OKAY". The viewer stays open.
    void showFailure(const std::string& message);
};

}  // namespace korvanta
