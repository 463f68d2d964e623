// MainSBViewController: the figures a charge answer puts in the amount bar and the order summary,
// and the plain alert and toast the step screens share.
#include <map>
#include <string>
#include <string_view>

#include "kit/AlertController.h"
#include "kit/Dispatch.h"
#include "kit/Label.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

constexpr std::string_view rupeePrefix = "\u20B9 ";

}  // namespace

void MainSBViewController::setNetAmount(const std::map<std::string, std::string>& figures) {
    auto net = figures.find("netAmt");
    if (net == figures.end()) return;
    // Queued, so that it lands after the main queue's current work (a reset made meanwhile included).
    kit::MainQueue::shared().async(
        [weak = weakSelf(), figures, text = std::string(rupeePrefix) + net->second] {
            auto self = weak.lock();
            if (!self) return;
            if (auto label = self->orderAmtLbl.lock()) label->setText(text);
            self->session_.setViewDetailsDict(figures);
        });
}

// ---- The alert and the toast the step screens share ----

void MainSBViewController::showAlert(const std::string& title, const std::optional<std::string>& message,
                                     const std::string& buttonTitle) {
    auto alert =
        std::make_shared<kit::AlertController>(title, message.value_or(""), kit::AlertControllerStyle::alert);
    alert->addAction({buttonTitle, kit::AlertActionStyle::defaultStyle, {}});
    alert->setActionTitleTextColor(0, kit::Color::systemBlue());
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(alert, false);
}

void MainSBViewController::showToast(const std::optional<std::string>& message, ToastPosition position) {
    auto root = viewIfLoaded();
    if (!root) return;
    ToastStyle style;
    style.backgroundColor = kit::Color::black().withAlphaComponent(0.8);
    style.messageColor = kit::Color::white();
    auto toast = toastViewForMessage(*root, message, std::nullopt, std::nullopt, style);
    if (!toast) return;  // nothing to show is not worth a report
    auto view = toast.value();
    korvanta::showToast(root, view, 1.0, centerPoint(*root, position, *view));
}

}  // namespace korvanta
