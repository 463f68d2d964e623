// Tests of the keyboard-inset helper's rules: the bar left out of the inset, and where a field nested
// in the scroll view's content is read and scrolled to.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/TextField.h"
#include "korvanta/Toolkit/KeyboardInsets.h"

namespace korvanta {
namespace {

using Place = KeyboardInsetRules::FieldPlace;

// A screen 844 high whose scroll view holds a panel at y 600 with a field 20 below the panel's top:
// the field's own origin looks visible, its place on screen lies under a 300-high keyboard.
struct Form {
    std::shared_ptr<kit::View> root = std::make_shared<kit::View>(kit::Rect(0, 0, 390, 844));
    std::shared_ptr<kit::ScrollView> scroll = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, 390, 844));
    std::shared_ptr<kit::View> panel = std::make_shared<kit::View>(kit::Rect(0, 600, 390, 200));
    std::shared_ptr<kit::TextField> field = std::make_shared<kit::TextField>(kit::Rect(10, 20, 300, 44));
    Form() {
        root->addSubview(scroll);
        scroll->addSubview(panel);
        panel->addSubview(field);
        scroll->setContentSize({390, 1200});
    }
};

kit::Notification keyboard(double height) {
    return {kit::keyboardWillShowNotification,
            {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 844 - height, 390, height)}}};
}

TEST(KeyboardInsetsTest, TheFieldIsReadAndScrolledToWhereTheScreensRulesSay) {
    const struct {
        Place place;
        std::optional<kit::Rect> scrolledTo;
    } cases[] = {
        {Place::ownFrame, std::nullopt},                    // its frame's origin lies above the keyboard
        {Place::originInRoot, kit::Rect(10, 20, 300, 44)},  // its place on screen does not
        {Place::originInRootFrameInScroll, kit::Rect(10, 620, 300, 44)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.place));
        Form form;
        insetForKeyboard(keyboard(300), {.field = c.place}, {}, form.scroll, form.root, form.field);
        EXPECT_EQ(form.scroll->lastScrolledToRect(), c.scrolledTo);
    }
    // A field outside the view tree has no place on screen: nothing scrolls.
    Form form;
    form.field->removeFromSuperview();
    insetForKeyboard(keyboard(300), {.field = Place::originInRoot}, {}, form.scroll, form.root, form.field);
    EXPECT_EQ(form.scroll->lastScrolledToRect(), std::nullopt);
}

TEST(KeyboardInsetsTest, TheInsetLeavesOutTheBarTheRulesName) {
    struct Owner : CommonDelegate {};
    auto owner = std::make_shared<Owner>();
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 390, 80));
    const struct {
        KeyboardInsetRules rules;
        std::shared_ptr<CommonDelegate> owner;
        bool withBar;
        double bottom;
    } cases[] = {
        {{}, owner, true, 220},                              // the bar's own height
        {{.barWithoutBottomView = 110}, owner, false, 190},  // a checkout without a bar
        {{.barWithoutOwner = 60}, nullptr, false, 240},      // no checkout
        {{.wholeKeyboard = true}, owner, true, 300},         // a sheet over the bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bottom);
        owner->bottomView = c.withBar ? bar : std::shared_ptr<kit::View>();
        Form form;
        insetForKeyboard(keyboard(300), c.rules, c.owner, form.scroll, form.root, nullptr);
        EXPECT_EQ(form.scroll->contentInset().bottom, c.bottom);
        EXPECT_EQ(form.scroll->scrollIndicatorInsets().bottom, c.bottom);
        // A note without the keyboard's frame changes nothing; hiding resets.
        insetForKeyboard({kit::keyboardWillShowNotification, {}}, {.wholeKeyboard = true}, {}, form.scroll,
                         form.root, nullptr);
        EXPECT_EQ(form.scroll->contentInset().bottom, c.bottom);
        resetKeyboardInsets(form.scroll);
        EXPECT_EQ(form.scroll->contentInset().bottom, 0);
    }
}

}  // namespace
}  // namespace korvanta
