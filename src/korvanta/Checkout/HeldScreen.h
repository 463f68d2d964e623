// The holder functions of HeldScreens members and the storyboard registration of a screen, for the
// file that owns the screens (it includes their headers and instantiates the holders it owns:
// `template struct HeldScreen<&HeldScreens::cardVC>;`).
#pragma once

#include <memory>

#include "kit/Storyboard.h"
#include "kit/ViewController.h"
#include "korvanta/Checkout/HeldScreens.h"

namespace korvanta {

template <auto member>
std::shared_ptr<kit::ViewController> HeldScreen<member>::held(const HeldScreens& screens) {
    return screens.*member;
}

template <auto member>
void HeldScreen<member>::release(HeldScreens& screens) {
    auto& screen = screens.*member;
    if (screen) {
        if (auto v = screen->viewIfLoaded()) v->removeFromSuperview();
    }
    screen.reset();
}

// Registers T under its storyboard name and identifier.
template <class T>
void registerScreen() {
    kit::Storyboard::registerFactory(T::storyboardName, T::storyboardIdentifier,
                                     [] { return std::make_shared<T>(); });
}

}  // namespace korvanta
