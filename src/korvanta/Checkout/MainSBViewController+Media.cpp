// MainSBViewController: the card scanner's presentation and reports.
#include "korvanta/Card/CardScannerController.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

void MainSBViewController::showCardScanner(ScanCompletion completion) {
    auto scanner = std::make_shared<CardScannerController>();
    std::weak_ptr<CardScannerController> weakScanner = scanner;
    scanner->onCardDetected = [weakScanner, completion](const kit::SensitiveString& number,
                                                        const std::string& expiry) {
        if (auto s = weakScanner.lock()) s->dismiss(true);
        if (completion) completion(number, expiry);
    };
    scanner->onCloseButton = [weakScanner, completion] {
        if (auto s = weakScanner.lock()) s->dismiss(true);
        if (completion) completion(kit::SensitiveString(), "");
    };
    auto weak = weakSelf();
    scanner->onPermissionDenied = [weak, weakScanner, completion] {
        auto self = weak.lock();
        auto s = weakScanner.lock();
        if (self && s) self->handleCameraDenied(s, completion);
    };
    scanner->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(scanner, true);
}

// The alert waits until the scanner is gone: presented while the scanner is still leaving, it would
// sit on a screen that is going away.
void MainSBViewController::handleCameraDenied(const std::shared_ptr<CardScannerController>& scanner,
                                              const ScanCompletion& completion) {
    auto weak = weakSelf();
    auto tellCustomer = [weak, completion] {
        if (completion) completion(kit::SensitiveString(), "");
        if (auto self = weak.lock())
            self->showAlert("Camera Access Needed",
                            "Please enable camera access in Settings to scan your card.", localized("OKAY"));
    };
    if (scanner && scanner->presentingViewController() && !scanner->isBeingDismissed())
        scanner->dismiss(true, tellCustomer);
    else
        tellCustomer();
}

}  // namespace korvanta
