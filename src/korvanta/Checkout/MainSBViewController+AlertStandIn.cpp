// MainSBViewController: a stand-in for the charge display's plain alert, which the scanner's denial
// report needs; it goes when the charge display's own arrives.
#include "kit/AlertController.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

void MainSBViewController::showAlert(const std::string& title, const std::optional<std::string>& message,
                                     const std::string& buttonTitle) {
    auto alert =
        std::make_shared<kit::AlertController>(title, message.value_or(""), kit::AlertControllerStyle::alert);
    alert->addAction({buttonTitle, kit::AlertActionStyle::defaultStyle, {}});
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(alert, false);
}

}  // namespace korvanta
