// WebViewControllerDelegate: what WebViewController asks of its owner (the sign-in flow): closing the page
// and telling a failed load.
//
// Threading: main queue only. The viewer calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the viewer (WebViewController) strongly; the viewer holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the viewer is destroyed.
#pragma once

#include <string>

namespace korvanta {

class WebViewControllerDelegate {
  public:
    // The back button: the owner takes the viewer away.
    virtual void closeWebPage() = 0;
    // The page failed to load (or its address was refused); the owner tells the customer `message`.
    virtual void webPageDidFail(const std::string& message) = 0;

  protected:
    virtual ~WebViewControllerDelegate() = default;
};

}  // namespace korvanta
