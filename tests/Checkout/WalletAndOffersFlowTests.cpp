// The wallets and offers flows alone, against a recording context: which bank or wallet an offer
// picks, when an offer is dropped, and what a wallet is priced with.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/FakeFlowContext.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/OfferBanner.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/PaymentModes/WalletViewController.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;
using End = OfferBanner::End;

using RecordingFlowContext = testing::FakeFlowContext;

// Sets the name, the card type and the payment option type; the other fields keep their defaults,
// so a case can rely on the name alone to tell two entries apart.
CardNameObjectPOJO walletEntry(std::string name) {
    CardNameObjectPOJO w;
    w.card_name = std::move(name);
    w.card_type = "WLT";
    w.pay_opt_type = "OPTWLT";
    return w;
}

// The names go in unsplit, joined by "|" where an offer has several. A missing value and "|" are
// different inputs: the first is an offer without names, the second splits into an empty list.
PromotionList namedOffer(std::string mode, std::optional<std::string> names) {
    PromotionList o;
    o.promoCode = "SAVE50";
    o.promoPayOptType = std::move(mode);
    o.promoCardName = std::move(names);
    o.promoType = "DISCOUNT";
    o.promoFinalDiscount = "50.00";
    o.promoCurr = "INR";
    return o;
}

// The two flows on one recording context, made afresh for each case.
struct Flows {
    // Declared before the flows because both are constructed from it, and members are initialised
    // in declaration order. They are destroyed in reverse, so the context outlives the flows' own
    // pointers.
    RecordingFlowContext context;
    std::shared_ptr<OffersFlow> offers = std::make_shared<OffersFlow>(context, context.offersLinks());
    std::shared_ptr<WalletFlow> wallets = std::make_shared<WalletFlow>(context);
};

using FlowsTest = CheckoutFixture;

// An offer either has the context look for the instrument it names or has the chosen mode priced
// again, not both. It is dropped when the lookup finds nothing; an offer that needs no lookup is
// kept.
TEST_F(FlowsTest, AnOfferPicksTheBankOrWalletItNamesAndIsDroppedWhenNoneIsListed) {
    struct Case {
        const char* name;
        std::string option, offerMode;
        std::optional<std::string> names;
        bool listed;                                  // the context finds one of the names
        std::vector<std::vector<std::string>> asked;  // the names of each instrument asked for
        // One entry for each re-pricing asked for, holding the flag passed with it. False keeps
        // the offer being applied; true, as the removal test below shows, takes it out.
        std::vector<bool> pricedAgain;
        bool kept;
    };
    using Names = std::vector<std::string>;
    // The two edge cases pull apart here. "|" still causes one lookup, with an empty list, and
    // ends as a dropped offer, while a missing value causes no lookup and one re-pricing with
    // false. Card offers behave like the latter even when they do carry a name such as "HDFC
    // Bank".
    const Case cases[] = {
        {"a wallet offer naming no listed wallet",
         "OPTWLT",
         "OPTWLT",
         "Mobikwik|Freecharge",
         false,
         {Names{"Mobikwik", "Freecharge"}},
         {},
         false},
        {"a wallet offer naming a listed wallet",
         "OPTWLT",
         "OPTWLT",
         "Mobikwik|Paytm",
         true,
         {Names{"Mobikwik", "Paytm"}},
         {},
         true},
        {"a bank offer naming a listed bank",
         "OPTNBK",
         "OPTNBK",
         "HDFC Bank",
         true,
         {Names{"HDFC Bank"}},
         {},
         true},
        {"names that are only separators", "OPTWLT", "OPTWLT", "|", false, {Names{}}, {}, false},
        {"a wallet offer without names", "OPTWLT", "OPTWLT", std::nullopt, false, {}, {false}, true},
        {"a card offer's names choose no card",
         "OPTCRDC|OPTDBCRD",
         "OPTCRDC",
         "HDFC Bank",
         false,
         {},
         {false},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Flows flows;
        auto& context = flows.context;
        context.transaction.selectedPaymentOptn = c.option;
        // This is the fake's answer to the lookup, whatever names it is given, so the outcome
        // depends on this flag and not on a real list of banks or wallets.
        context.offeredInstrumentListed = c.listed;
        context.offers.isPromotionSettingEnabled = true;
        context.lists.promotionListArray = {namedOffer(c.offerMode, c.names)};
        UpdatedPaymentOptions row;
        row.payOpt = c.option;
        row.promoCount = 1;
        context.lists.paymentOptnsArray = {row};

        flows.offers->applyPromotion(context.lists.promotionListArray[0]);

        EXPECT_EQ(context.offeredNames, c.asked);
        EXPECT_EQ(context.pricedAgain, c.pricedAgain);
        // The offers flow hands pricing over to the context, which merely notes the request here,
        // so no charge is recorded in either outcome.
        EXPECT_TRUE(context.charges.empty());
        EXPECT_EQ(context.offers.promoCode, c.kept ? "SAVE50" : "");
        EXPECT_EQ(context.offers.isPromoApplyFromList, c.kept);
        // A dropped offer puts the banner back to inviting the customer, and a kept one lets it be
        // removed. The banner stays visible both ways.
        EXPECT_EQ(context.bannerEnd, c.kept ? End::removable : End::inviting);
        EXPECT_FALSE(context.bannerHidden);
    }
}

// Both steps run on the same flows, because the removal needs the coupon's state to undo.
TEST_F(FlowsTest, ACouponAndARemovalPriceTheChosenModeAgain) {
    Flows flows;
    auto& context = flows.context;
    context.transaction.selectedPaymentOptn = "OPTWLT";
    context.offers.isDiscountSettingEnabled = true;
    DiscountCouponList coupon;
    coupon.couponCode = "FLAT25";
    coupon.couponFinalDiscountValue = "25.00";
    context.lists.discountListArray = {coupon};

    flows.offers->applyDiscountCoupon(coupon);
    // A coupon names no bank or wallet, so it goes straight to re-pricing the chosen mode.
    EXPECT_TRUE(context.offeredNames.empty());
    EXPECT_EQ(context.pricedAgain, std::vector<bool>{false});
    EXPECT_EQ(context.offers.discountCode, "FLAT25");
    EXPECT_EQ(context.bannerText, "FLAT25");
    EXPECT_EQ(context.bannerEnd, End::removable);

    // Applying the coupon may have reset the fees as well; zeroing the count makes the 1 below
    // belong to the removal.
    context.feeResets = 0;
    flows.offers->actionForRemovePromotions();
    // The record accumulates: false came from applying the coupon, true from removing it.
    EXPECT_EQ(context.pricedAgain, (std::vector<bool>{false, true}));
    EXPECT_EQ(context.feeResets, 1);
    EXPECT_EQ(context.offers.discountCode, "");
    EXPECT_EQ(context.bannerEnd, End::inviting);
}

// The wallet already chosen wins if the offer names it, wherever it stands among the names.
// Otherwise the first listed wallet among them is taken: with nothing chosen, Mobikwik is passed
// over as unlisted and Amazon Pay is priced.
TEST_F(FlowsTest, AnOfferedWalletIsTheChosenOneFirstThenTheFirstListed) {
    struct Case {
        const char* name;
        bool screen;
        std::string chosen;
        std::vector<std::string> names;
        // The expected return value. It tells whether a named wallet is listed, not whether one
        // was priced: without a wallet screen it is still true although no charge goes out.
        bool listed;
        std::optional<std::string> priced;
    };
    const Case cases[] = {
        {"the chosen wallet is named second",
         true,
         "Paytm Wallet",
         {"Amazon Pay", "Paytm Wallet"},
         true,
         "Paytm Wallet"},
        {"nothing chosen yet", true, "", {"Mobikwik", "Amazon Pay", "Paytm Wallet"}, true, "Amazon Pay"},
        {"names in other letter cases",
         true,
         "Paytm Wallet",
         {"amazon pay", "PAYTM WALLET"},
         true,
         "Paytm Wallet"},
        {"no named wallet is listed", true, "Paytm Wallet", {"Mobikwik"}, false, std::nullopt},
        {"no wallet screen", false, "", {"Paytm Wallet"}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Flows flows;
        auto& context = flows.context;
        context.transaction.selectedPaymentOptn = "OPTWLT";
        context.lists.walletOptnArray = {walletEntry("Amazon Pay"), walletEntry("Paytm Wallet")};
        // The context's wallet list is filled in either way, so the case without a screen can
        // still find the name while having nothing to select it on.
        if (c.screen) {
            flows.wallets->walletVC = std::make_shared<WalletViewController>();
            flows.wallets->walletVC->delegate = flows.wallets;
            flows.wallets->walletVC->cardOptionsArray = context.lists.walletOptnArray;
            flows.wallets->walletVC->selectedWalletName = c.chosen;
        }

        EXPECT_EQ(flows.wallets->selectOfferedWallet(c.names), c.listed);
        // Must stop the case on failure, since the checks below read the first charge.
        ASSERT_EQ(context.charges.size(), c.priced ? 1u : 0u);
        if (!c.priced) continue;
        // The charge carries the list's spelling, not the offer's: "PAYTM WALLET" in the offer is
        // priced as "Paytm Wallet".
        EXPECT_EQ(context.charges[0].cardName, *c.priced);
        EXPECT_EQ(context.charges[0].paymentOption, "OPTWLT");
        EXPECT_FALSE(context.charges[0].removePromotion);
        EXPECT_EQ(context.transaction.cardName, *c.priced);
        // The charge, the transaction and the screen's selection must agree on one wallet.
        EXPECT_EQ(flows.wallets->walletVC->selectedWalletName, *c.priced);
    }
}

// The flag given to the flow goes out as the charge's removePromotion. It also decides whether the
// wallet's values are written to the transaction: they are with false and are not with true.
TEST_F(FlowsTest, AWalletPricedAgainWithoutItsOfferKeepsTheTransactionsValues) {
    Flows flows;
    auto& context = flows.context;
    auto& wallets = flows.wallets;
    context.transaction.selectedPaymentOptn = "OPTWLT";
    wallets->priceAgain(false);
    wallets->priceAgain(true);
    EXPECT_TRUE(context.charges.empty());  // no wallet screen

    flows.wallets->walletVC = std::make_shared<WalletViewController>();
    flows.wallets->walletVC->cardOptionsArray = {walletEntry("Amazon Pay"), walletEntry("Paytm Wallet")};
    flows.wallets->walletVC->selectedWalletName = "Paytm Wallet";
    // A marker that matches no listed wallet, so any write to the transaction's card name shows.
    context.transaction.cardName = "earlier";
    wallets->priceAgain(true);
    ASSERT_EQ(context.charges.size(), 1u);
    EXPECT_EQ(context.charges[0].cardName, "Paytm Wallet");
    EXPECT_EQ(context.charges[0].cardType, "WLT");
    EXPECT_TRUE(context.charges[0].removePromotion);
    // The charge was sent for "Paytm Wallet", yet the marker is still in place.
    EXPECT_EQ(context.transaction.cardName, "earlier");

    // The same wallet with the flag false: now the marker is overwritten and the payment option is
    // filled in.
    wallets->priceAgain(false);
    ASSERT_EQ(context.charges.size(), 2u);
    EXPECT_FALSE(context.charges[1].removePromotion);
    EXPECT_EQ(context.transaction.cardName, "Paytm Wallet");
    EXPECT_EQ(context.transaction.payOption, "OPTWLT");
}

}  // namespace
}  // namespace korvanta
