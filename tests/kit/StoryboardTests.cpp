// Storyboard registry: look-up by name and identifier, a new controller per call.
#include <gtest/gtest.h>

#include "kit/AlertController.h"
#include "kit/Storyboard.h"

using namespace korvanta::kit;

namespace {

// Registers factories under a storyboard name and an identifier, then looks them up through
// Storyboard::named and the two instantiate calls. A miss at either step is a null pointer, not an
// error object. StepScreen adds nothing to ViewController but is a distinct type, which the typed
// instantiate needs to tell a right controller from a wrong one.
struct StepScreen : ViewController {};

TEST(StoryboardTest, BuildsRegisteredScreensAndNothingElse) {
    Storyboard::registerFactory("TestCardSB", "StepScreen", [] { return std::make_shared<StepScreen>(); });
    Storyboard::registerFactory("TestCardSB", "quivoBankList",
                                [] { return std::make_shared<ViewController>(); });
    Storyboard::registerFactory("TestOtherSB", "OnlyHere", [] { return std::make_shared<ViewController>(); });

    EXPECT_EQ(Storyboard::named("TestMissingSB"), nullptr);
    auto board = Storyboard::named("TestCardSB");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->name(), "TestCardSB");

    auto first = board->instantiateViewController("StepScreen");
    auto second = board->instantiateViewController("StepScreen");
    ASSERT_NE(first, nullptr);
    // Both controllers are still held here, so the second cannot merely have been given the freed
    // address of the first.
    EXPECT_NE(first, second) << "a new controller each time";
    EXPECT_NE(board->instantiate<StepScreen>("StepScreen"), nullptr);

    EXPECT_NE(board->instantiateViewController("quivoBankList"), nullptr);
    EXPECT_EQ(board->instantiateViewController("QuivoBankList"), nullptr) << "identifiers match exactly";
    EXPECT_EQ(board->instantiateViewController("OnlyHere"), nullptr) << "another storyboard's identifier";
    EXPECT_EQ(board->instantiateViewController(""), nullptr);
    EXPECT_EQ(board->instantiate<StepScreen>("quivoBankList"), nullptr) << "a controller of another type";
}

}  // namespace
