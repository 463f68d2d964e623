// AlertController: actions in order, tap by title.
#include "kit/AlertController.h"

#include <algorithm>

namespace korvanta::kit {

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::custom);
}

void AlertController::addAction(AlertAction action) { actions_.push_back(std::move(action)); }

bool AlertController::tapButton(const std::string& title) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](const AlertAction& a) { return a.title == title; });
    if (it == actions_.end()) return false;
    auto handler = it->handler;  // the handler may add actions or drop the last reference to the alert
    auto keep = shared_from_this();
    if (presentingViewController()) dismiss(false);
    if (handler) handler();
    return true;
}

}  // namespace korvanta::kit
