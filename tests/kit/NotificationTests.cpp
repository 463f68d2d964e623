// NotificationCenter: delivery by name and in order, removal, user info.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/NotificationCenter.h"
#include "kit/View.h"

using namespace korvanta::kit;

namespace {

TEST(NotificationTest, DeliversByNameInOrderUntilRemoved) {
    NotificationCenter center;
    std::vector<std::string> heard;
    auto first = center.addObserver(keyboardWillShowNotification,
                                    [&](const Notification&) { heard.push_back("first"); });
    // Listens to another name in the same center; "hide" missing from the log shows that delivery
    // goes by name.
    center.addObserver(keyboardWillHideNotification, [&](const Notification&) { heard.push_back("hide"); });
    auto second = center.addObserver(keyboardWillShowNotification,
                                     [&](const Notification&) { heard.push_back("second"); });
    EXPECT_TRUE(first);
    EXPECT_NE(first, second);

    center.post(keyboardWillShowNotification);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    heard.clear();
    center.removeObserver(first);
    center.removeObserver(first);  // again: ignored
    // A default token belongs to no observer, so removing it must leave the second one listening.
    center.removeObserver(ObserverToken{});
    center.post(keyboardWillShowNotification);
    center.post("unrelated");
    EXPECT_EQ(heard, (std::vector<std::string>{"second"}));
}

TEST(NotificationTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    NotificationCenter center;
    std::vector<std::string> heard;
    // Declared ahead of the closure that captures it by reference, because its value comes only
    // from the second addObserver. The closure reads it when the post runs.
    ObserverToken later;
    center.addObserver("n", [&](const Notification&) {
        heard.push_back("remover");
        center.removeObserver(later);
    });
    later = center.addObserver("n", [&](const Notification&) { heard.push_back("removed"); });
    // The remover was added first and so runs first, taking the other observer out while the post
    // is still under way. Delivery must notice that and not work through a list fixed at the
    // start. The second post repeats the removal, which does nothing.
    center.post("n");
    center.post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"remover", "remover"}));
}

TEST(NotificationTest, UserInfoCarriesTypedValues) {
    auto& center = NotificationCenter::defaultCenter();
    // Both start at values the first post must change, so a callback that never ran would fail the
    // checks.
    double keyboardHeight = -1;
    bool sawFrame = true;
    auto token = center.addObserver(keyboardDidShowNotification, [&](const Notification& note) {
        auto it = note.userInfo.find(keyboardFrameEndUserInfoKey);
        sawFrame = it != note.userInfo.end();
        if (!sawFrame) return;
        // The pointer form of any_cast gives null for another type instead of throwing, and it
        // matches only if the stored value is exactly a Rect.
        if (auto* frame = std::any_cast<Rect>(&it->second)) keyboardHeight = frame->height();
    });
    center.post(keyboardDidShowNotification, {{keyboardFrameEndUserInfoKey, Rect(0, 544, 390, 300)}});
    EXPECT_EQ(keyboardHeight, 300);
    center.post(keyboardDidShowNotification);
    EXPECT_FALSE(sawFrame);
    // This center outlives the test while the closure refers to its locals, so the observer has to
    // go before they do.
    center.removeObserver(token);
}

}  // namespace
