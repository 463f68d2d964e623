#include "korvanta/Toolkit/KeyboardInsets.h"

#include <any>

namespace korvanta {

void insetForKeyboard(const kit::Notification& note, const std::weak_ptr<CommonDelegate>& owner,
                      double barWithoutOwner, const std::weak_ptr<kit::ScrollView>& scrollView,
                      const std::shared_ptr<kit::View>& root,
                      const std::weak_ptr<kit::TextField>& activeField) {
    auto it = note.userInfo.find(kit::keyboardFrameEndUserInfoKey);
    if (it == note.userInfo.end()) return;
    const kit::Rect* keyboard = std::any_cast<kit::Rect>(&it->second);
    if (!keyboard) return;
    double barHeight = barWithoutOwner;
    if (auto checkout = owner.lock()) {
        auto bar = checkout->bottomView.lock();
        barHeight = bar ? bar->frame().height() : 110;
    }
    auto scroll = scrollView.lock();
    if (!scroll) return;
    const kit::EdgeInsets insets{0, 0, keyboard->height() - barHeight, 0};
    scroll->setContentInset(insets);
    scroll->setScrollIndicatorInsets(insets);
    auto active = activeField.lock();
    if (!root || !active) return;
    kit::Rect visible = root->frame();
    visible.size.height -= keyboard->height();
    if (!visible.contains(active->frame().origin)) scroll->scrollRectToVisible(active->frame(), true);
}

void resetKeyboardInsets(const std::weak_ptr<kit::ScrollView>& scrollView) {
    auto scroll = scrollView.lock();
    if (!scroll) return;
    scroll->setContentInset({});
    scroll->setScrollIndicatorInsets({});
    scroll->setContentOffset({0, 0});
}

}  // namespace korvanta
