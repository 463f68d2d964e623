// CheckoutScreenPlaces: the constraints of the checkout screen's header and amount bar that follow
// their texts (the initials, the order id, the step title, the order summary link, the pay button's
// title).
#pragma once

#include <memory>

namespace korvanta {

namespace kit {
class LayoutConstraint;
}

// The constraints that place a view in its parent: left, top, width and height.
struct ViewPins {
    std::shared_ptr<kit::LayoutConstraint> leading, top, width, height;
};

// Set when the screen's view is built; measured again before each layout of the screen.
struct CheckoutScreenPlaces {
    double screenWidth = 0;
    ViewPins initials, name, orderId, parameter, timer;
    ViewPins back, title, upiTitle, account;
    std::shared_ptr<kit::LayoutConstraint> detailsHeight, headerHeight, containerTop;
    ViewPins amount, viewDetails, viewDetailsArrow, viewDetailsButton, pay;
};

}  // namespace korvanta
