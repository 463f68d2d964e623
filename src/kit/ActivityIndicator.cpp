// ActivityIndicator: animating state and its effect on visibility.
#include "kit/ActivityIndicator.h"

namespace korvanta::kit {

// Ties the view's hidden state to the animating flag: starting shows it and stopping hides it
// while hidesWhenStopped_ is on, and the style alone decides its natural size.
ActivityIndicator::ActivityIndicator(Style style) : style_(style) {
    setHidden(true);
    // Called from a constructor, this virtual call runs this class's own version, whatever a
    // subclass overrides.
    Size s = intrinsicContentSize();
    setFrame(Rect(0, 0, s.width, s.height));
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, a new value waits for the next stopAnimating().
    if (hides && !animating_) setHidden(true);
}

Size ActivityIndicator::intrinsicContentSize() const {
    return style_ == Style::large ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicator::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    if (animating_) out.push_back("animating");
}

}  // namespace korvanta::kit
