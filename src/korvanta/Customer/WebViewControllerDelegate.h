// WebViewControllerDelegate: what WebViewController asks of the checkout screen, which implements it: closing
// the page.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (WebViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

namespace korvanta {

class WebViewControllerDelegate {
  protected:
    virtual ~WebViewControllerDelegate() = default;
};

}  // namespace korvanta
