// WebViewController: the screen's view and its parts.
#include "korvanta/Customer/WebViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void WebViewController::loadView() { setView(makeStepScreenView()); }

void WebViewController::loadPage(const std::string& url, const std::string& title) {
    pageURL = url;
    pageTitle = title;
}

}  // namespace korvanta
