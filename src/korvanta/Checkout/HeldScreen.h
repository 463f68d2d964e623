// Helpers for the screens a flow or the checkout holds: releasing a held screen and registering a
// screen under its storyboard.
#pragma once

#include <memory>

#include "kit/Storyboard.h"
#include "kit/ViewController.h"

namespace korvanta {

// Takes a held screen's view out of the view tree and releases the screen.
template <class T>
void releaseHeldScreen(std::shared_ptr<T>& held) {
    if (held) {
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held.reset();
}

// The same for the holder `holder` of `owner` (a flow or the checkout screen).
template <class Owner, class T>
void removeChildScreen(Owner& owner, std::shared_ptr<T> Owner::*holder) {
    releaseHeldScreen(owner.*holder);
}

// Registers T under its storyboard name and identifier.
template <class T>
void registerScreen() {
    kit::Storyboard::registerFactory(T::storyboardName, T::storyboardIdentifier,
                                     [] { return std::make_shared<T>(); });
}

}  // namespace korvanta
