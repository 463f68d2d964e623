// CheckoutSession: one ending per checkout, and module-wide state cleared only by its own checkout.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

class CheckoutSessionTest : public CheckoutFixture {};

TEST_F(CheckoutSessionTest, EndsOnceAndClearsOnlyItsOwnGenerationsState) {
    setCurrentOrder(sampleOrder());
    CheckoutSession earlier(checkoutGeneration());
    EXPECT_FALSE(earlier.hasEnded());
    EXPECT_TRUE(earlier.end());
    EXPECT_FALSE(earlier.end());  // the second ending owes no hand-over
    EXPECT_TRUE(earlier.hasEnded());

    // A newer order has put its state in place: the earlier checkout's clearing leaves it.
    setCurrentOrder(sampleOrder());
    currentMerchantSettings = MerchantSettings{};
    CheckoutSession newer(checkoutGeneration());
    EXPECT_FALSE(earlier.clearModuleState());
    EXPECT_TRUE(currentOrder().has_value());
    EXPECT_TRUE(currentMerchantSettings.has_value());

    EXPECT_TRUE(newer.clearModuleState());
    EXPECT_FALSE(currentOrder().has_value());
    EXPECT_FALSE(currentMerchantSettings.has_value());
}

}  // namespace
}  // namespace korvanta
