// The "MainSB" storyboard: the checkout screen and every step screen and sheet it shows, registered
// under their identifiers (MainSBViewController+Storyboard.cpp).
#pragma once

#include <memory>

#include "kit/Storyboard.h"

namespace korvanta {

// Registers the screens of the "MainSB" storyboard.
void registerMainSBScreens();
// The "MainSB" storyboard, made once on first use (from any thread) with every step screen and
// sheet registered.
const std::shared_ptr<kit::Storyboard>& mainSBStoryboard();

}  // namespace korvanta
