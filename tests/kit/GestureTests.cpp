// Tap and swipe recognisers: which view a simulated touch reaches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/GestureRecognizer.h"
#include "kit/Label.h"
#include "kit/View.h"

using namespace korvanta::kit;

namespace {

// Field sits in card and card in sheet, and every action writes to one log. Each step can then
// check both the answer of simulateTap and which recogniser ran.
TEST(GestureTest, TapReachesTheNearestAcceptingRecognizer) {
    auto sheet = std::make_shared<View>(Rect(0, 0, 390, 844));
    auto card = std::make_shared<View>(Rect(0, 400, 390, 444));
    auto field = std::make_shared<View>(Rect(16, 16, 200, 40));
    sheet->addSubview(card);
    card->addSubview(field);

    std::vector<std::string> taps;
    // The sheet closes only for a touch on the sheet itself, not on anything inside it.
    auto close = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { taps.push_back("close"); });
    // The filter is handed the view the touch landed on, so comparing addresses tells the sheet
    // from its contents. The capture is a raw pointer because a shared one would let the sheet's
    // own recogniser keep the sheet alive.
    close->setShouldReceiveTouch([sheetPtr = sheet.get()](const GestureRecognizer&, const View& touched) {
        return &touched == sheetPtr;
    });
    addGestureRecognizer(sheet, close);
    EXPECT_EQ(close->view(), sheet);

    EXPECT_TRUE(simulateTap(sheet));
    // The touch climbs from field to sheet, where the filter sees a view other than the sheet and
    // refuses. The log therefore still holds one "close".
    EXPECT_FALSE(simulateTap(field));
    EXPECT_EQ(taps, std::vector<std::string>{"close"});

    // A recogniser on the card takes touches on the card and inside it.
    auto cardTap =
        std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { taps.push_back("card"); });
    addGestureRecognizer(card, cardTap);
    EXPECT_TRUE(simulateTap(field));
    EXPECT_EQ(taps.back(), "card");

    taps.clear();
    // With the card's recogniser off, the only one left on the way up is the sheet's, and its
    // filter refuses the field.
    cardTap->setEnabled(false);
    EXPECT_FALSE(simulateTap(field));
    cardTap->setEnabled(true);
    // The recogniser is enabled again first, so that hiding alone explains the refusal. A hidden
    // card does not pass the touch on to the sheet either: landing there would satisfy the sheet's
    // filter and log "close".
    card->setHidden(true);
    EXPECT_FALSE(simulateTap(field)) << "hidden views take no touches";
    EXPECT_FALSE(simulateTap(card));
    card->setHidden(false);
    removeGestureRecognizer(card, cardTap);
    EXPECT_EQ(cardTap->view(), nullptr);
    EXPECT_FALSE(simulateTap(card));
    EXPECT_TRUE(taps.empty());
    EXPECT_FALSE(simulateTap(nullptr));
}

// A finger on a view that takes no touches lands on the view around it.
TEST(GestureTest, TouchesPassOverViewsThatTakeNone) {
    auto toast = std::make_shared<View>(Rect(0, 0, 300, 60));
    auto text = std::make_shared<Label>(Rect(10, 10, 280, 40));  // labels take no touches
    auto panel = std::make_shared<View>(Rect(0, 0, 300, 60));
    auto inner = std::make_shared<View>(Rect(0, 0, 10, 10));
    toast->addSubview(text);
    toast->addSubview(panel);
    panel->addSubview(inner);

    std::vector<const View*> touched;
    auto tap = std::make_shared<TapGestureRecognizer>();
    // Accepts every touch and notes the view reported, which shows where the touch landed and not
    // just that somebody took it.
    tap->setShouldReceiveTouch([&](const GestureRecognizer&, const View& v) {
        touched.push_back(&v);
        return true;
    });
    addGestureRecognizer(toast, tap);
    auto innerTap = std::make_shared<TapGestureRecognizer>();
    addGestureRecognizer(inner, innerTap);

    EXPECT_TRUE(simulateTap(text));
    // Switching the panel off covers what is inside it, so inner is passed over although it has a
    // recogniser of its own.
    panel->setUserInteractionEnabled(false);
    EXPECT_TRUE(simulateTap(inner)) << "inside a view that takes no touches: the toast gets it";
    // simulateTap would also return true if innerTap had taken the second tap. The list settles
    // it: two touches, both reported as landing on the toast.
    EXPECT_EQ(touched, (std::vector<const View*>{toast.get(), toast.get()}));

    // A view in front that takes touches keeps the finger from the toast.
    auto banner = std::make_shared<View>(Rect(0, 0, 300, 60));
    auto screen = std::make_shared<View>(Rect(0, 0, 300, 100));
    screen->addSubview(toast);
    // Added after the toast and covering the same 60 points, the banner blocks the touch without
    // having any recogniser.
    screen->addSubview(banner);
    EXPECT_FALSE(simulateTap(text));
    banner->removeFromSuperview();

    toast->setAlpha(0);
    EXPECT_FALSE(simulateTap(toast));
    // Alpha is restored before interaction is switched off, so each refusal has a single cause.
    toast->setAlpha(1);
    toast->setUserInteractionEnabled(false);
    EXPECT_FALSE(simulateTap(text));
}

TEST(GestureTest, SwipesGoByDirectionAndTapsIgnoreThem) {
    auto strip = std::make_shared<View>(Rect(0, 0, 390, 200));
    std::vector<std::string> seen;
    addGestureRecognizer(
        strip, std::make_shared<SwipeGestureRecognizer>(SwipeDirection::left,
                                                        [&](GestureRecognizer&) { seen.push_back("left"); }));
    addGestureRecognizer(strip,
                         std::make_shared<SwipeGestureRecognizer>(
                             SwipeDirection::right, [&](GestureRecognizer&) { seen.push_back("right"); }));
    // Right fires although left was attached first: the direction decides, not the order of
    // attachment. Up finds no match, and a tap is the wrong kind of gesture for both.
    EXPECT_TRUE(simulateSwipe(strip, SwipeDirection::right));
    EXPECT_TRUE(simulateSwipe(strip, SwipeDirection::left));
    EXPECT_FALSE(simulateSwipe(strip, SwipeDirection::up));
    EXPECT_FALSE(simulateTap(strip));
    EXPECT_EQ(seen, (std::vector<std::string>{"right", "left"}));
    EXPECT_EQ(gestureRecognizers(strip).size(), 2u);
}

TEST(GestureTest, RecognizerMovesBetweenViewsAndDiesWithItsView) {
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    int taps = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    std::weak_ptr<GestureRecognizer> weakTap = tap;
    addGestureRecognizer(a, tap);
    // Attaching to b also detaches from a, with no call to removeGestureRecognizer; a recogniser
    // has one view at a time.
    addGestureRecognizer(b, tap);
    EXPECT_TRUE(gestureRecognizers(a).empty());
    EXPECT_FALSE(simulateTap(a));
    EXPECT_TRUE(simulateTap(b));
    EXPECT_EQ(taps, 1);

    // The test's own handle must go as well, or weakTap could not expire whatever became of the
    // view.
    tap.reset();
    b.reset();
    addGestureRecognizer(a, std::make_shared<TapGestureRecognizer>());  // prunes the table
    EXPECT_TRUE(weakTap.expired()) << "a view's recognisers go with the view";
}

}  // namespace
