// KeyboardInsets: how a form in a scroll view makes room for the keyboard, shared by the card entry
// screen and the EMI card screen.
//
// Threading: main queue only, like the views themselves.
#pragma once

#include <memory>

#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/TextField.h"
#include "kit/View.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta {

// On a keyboard-will-show note: bottom insets of the keyboard's height less the checkout's bottom bar
// (110 when the checkout has no bar, `barWithoutOwner` when the checkout is gone), then the active
// field scrolled into view when the keyboard covers its origin within `root`. Nothing without a
// keyboard frame in the note or without a scroll view.
void insetForKeyboard(const kit::Notification& note, const std::weak_ptr<CommonDelegate>& owner,
                      double barWithoutOwner, const std::weak_ptr<kit::ScrollView>& scrollView,
                      const std::shared_ptr<kit::View>& root,
                      const std::weak_ptr<kit::TextField>& activeField);

// On a keyboard-will-hide note: no insets, scrolled back to the top.
void resetKeyboardInsets(const std::weak_ptr<kit::ScrollView>& scrollView);

}  // namespace korvanta
