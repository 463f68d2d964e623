// The "MainSB" storyboard: the checkout screen and every step screen and sheet it shows, registered
// under their identifiers (CheckoutStep.cpp, beside the step table).
#pragma once

#include <memory>

#include "kit/Storyboard.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

// Registers the screens of the "MainSB" storyboard.
void registerMainSBScreens();
// The "MainSB" storyboard, made once on first use (from any thread) with every step screen and
// sheet registered.
const std::shared_ptr<kit::Storyboard>& mainSBStoryboard();

// A new screen of type T from its storyboard; null when the storyboard yields no such screen.
template <class T>
std::shared_ptr<T> instantiateScreen() {
    mainSBStoryboard();  // registers every step screen and sheet
    auto board = storyboard(T::storyboardName);
    return board ? board->template instantiate<T>(T::storyboardIdentifier) : nullptr;
}

}  // namespace korvanta
