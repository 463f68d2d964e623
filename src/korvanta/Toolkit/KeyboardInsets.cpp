/*
 * Turns the keyboard frame carried by a notification into bottom insets on a scroll view, then
 * decides whether the active field needs scrolling. A return before the insets are set leaves the
 * scroll view untouched; a later one skips only the scrolling. The reset keeps no earlier values,
 * it just zeroes them.
 */
#include "korvanta/Toolkit/KeyboardInsets.h"

#include <any>

namespace korvanta {

void insetForKeyboard(const kit::Notification& note, const KeyboardInsetRules& rules,
                      const std::weak_ptr<CommonDelegate>& owner,
                      const std::weak_ptr<kit::ScrollView>& scrollView,
                      const std::shared_ptr<kit::View>& root, const std::shared_ptr<kit::View>& activeField) {
    auto it = note.userInfo.find(kit::keyboardFrameEndUserInfoKey);
    if (it == note.userInfo.end()) return;
    // The pointer form of any_cast yields null for a value of another type, where the reference
    // form would throw.
    const kit::Rect* keyboard = std::any_cast<kit::Rect>(&it->second);
    if (!keyboard) return;
    auto scroll = scrollView.lock();
    if (!scroll) return;
    double barHeight = 0;
    if (!rules.wholeKeyboard) {
        barHeight = rules.barWithoutOwner;
        if (auto checkout = owner.lock()) {
            auto bar = checkout->bottomView.lock();
            barHeight = bar ? bar->frame().height() : rules.barWithoutBottomView;
        }
    }
    // With the default rules, a 334-point keyboard and no checkout, the bottom inset is 334 - 134
    // = 200.
    const kit::EdgeInsets insets{0, 0, keyboard->height() - barHeight, 0};
    scroll->setContentInset(insets);
    scroll->setScrollIndicatorInsets(insets);

    if (!root || !activeField) return;
    kit::Rect visible = root->frame();
    // The full keyboard height comes off here, bar included, unlike the inset above.
    visible.size.height -= keyboard->height();
    const kit::Rect frame = activeField->frame();
    if (rules.field == KeyboardInsetRules::FieldPlace::ownFrame) {
        if (!visible.contains(frame.origin)) scroll->scrollRectToVisible(frame, true);
        return;
    }
    auto superview = activeField->superview();
    if (!superview) return;
    if (visible.contains(superview->convert(frame.origin, root.get()))) return;
    if (rules.field == KeyboardInsetRules::FieldPlace::originInRoot) {
        scroll->scrollRectToVisible(frame, true);
        return;
    }
    // A frame is in its superview's coordinates, so the superview converts the origin; the size is
    // kept.
    const kit::Point inScroll = superview->convert(frame.origin, scroll.get());
    scroll->scrollRectToVisible(kit::Rect(inScroll.x, inScroll.y, frame.width(), frame.height()), true);
}

void resetKeyboardInsets(const std::weak_ptr<kit::ScrollView>& scrollView) {
    auto scroll = scrollView.lock();
    if (!scroll) return;
    scroll->setContentInset({});
    scroll->setScrollIndicatorInsets({});
    scroll->setContentOffset({0, 0});
}

}  // namespace korvanta
