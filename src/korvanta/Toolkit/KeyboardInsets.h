// KeyboardInsets: how a form in a scroll view makes room for the keyboard, shared by every screen
// with fields under the keyboard. Each screen hands in its own rules.
//
// Threading: main queue only, like the views themselves.
#pragma once

#include <memory>

#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/View.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta {

struct KeyboardInsetRules {
    // The keyboard's height less the checkout's bottom bar: the bar's own height, else
    // `barWithoutBottomView` when the checkout has none, else `barWithoutOwner` without a checkout.
    // A sheet over the whole screen, bar included, insets the whole keyboard (`wholeKeyboard`).
    bool wholeKeyboard = false;
    double barWithoutBottomView = 110;
    double barWithoutOwner = 134;

    // Where the active field is read.
    enum class FieldPlace {
        // Its frame as it stands, tested and scrolled to as such.
        ownFrame,
        // Its origin taken from its superview into the root view for the test; its own frame scrolled
        // to. Nothing scrolls for a field outside the view tree.
        originInRoot,
        // As originInRoot, and the frame scrolled to is taken into the scroll view too.
        originInRootFrameInScroll,
    };
    FieldPlace field = FieldPlace::ownFrame;
};

// On a keyboard-shown note: the scroll view's content and indicator insets get the bottom the rules
// give, then the active field is scrolled into view (animated) when its origin lies outside `root`'s
// frame shortened by the keyboard's height. Nothing without a keyboard frame in the note or without a
// scroll view; nothing scrolls without an active field or a root view.
void insetForKeyboard(const kit::Notification& note, const KeyboardInsetRules& rules,
                      const std::weak_ptr<CommonDelegate>& owner,
                      const std::weak_ptr<kit::ScrollView>& scrollView,
                      const std::shared_ptr<kit::View>& root, const std::shared_ptr<kit::View>& activeField);

// On a keyboard-hidden note: no insets, scrolled back to the top.
void resetKeyboardInsets(const std::weak_ptr<kit::ScrollView>& scrollView);

}  // namespace korvanta
