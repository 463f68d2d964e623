// WebViewController: the page viewer for the merchant's terms and privacy pages.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/WebViewControllerDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class WebViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "WebViewSB";
    static constexpr const char* storyboardIdentifier = "WebViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<WebViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The page shown and its title.
    std::string pageURL;
    std::string pageTitle;
    void loadPage(const std::string& url, const std::string& title);

    void loadView() override;
};

}  // namespace korvanta
