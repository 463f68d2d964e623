// Tests of the order-summary sheet: rows from the charge figures, its look, and closing by taps.
#include <gtest/gtest.h>

#include "../Golden.h"
#include "../Toolkit/ToolkitFixtures.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/TextLayout.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

struct RecordingDelegate : ViewDetailsDelegate {
    int closes = 0;
    void didTappedOnCloseViewDetails() override { ++closes; }
};

class ViewDetailsTest : public testing::BundleFixture {
  protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // The view is loaded before anything else because the tests lock the sheet's weak view
        // pointers without a null check.
        sheet = std::make_shared<ViewDetailsController>();
        sheet->delegate = delegate;
        sheet->loadViewIfNeeded();
    }
    void TearDown() override {
        // The settings are module-wide; left in place, the tax name set by one test would appear
        // in the titles of the next.
        currentMerchantSettings.reset();
        // Lets work still waiting on the main queue run while the fixture's set-up is in place,
        // before the base class takes it down.
        kit::MainQueue::shared().runFor(0.5);
        BundleFixture::TearDown();
    }

    // What the summary shows: each shown row's texts, in order.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        auto add = [&](const std::weak_ptr<kit::StackView>& row, const std::weak_ptr<kit::Label>& title,
                       const std::weak_ptr<kit::Label>& amount) {
            // Hidden rows are left out, so one comparison checks which rows show, their order and
            // their texts.
            if (!row.lock()->isHidden()) out.push_back(title.lock()->text() + " | " + amount.lock()->text());
        };
        add(sheet->orderAmtStackV, sheet->orderAmtTitle, sheet->orderAmt);
        add(sheet->transFeeStackV, sheet->transactionFeeTitle, sheet->transactionFee);
        add(sheet->serviceTaxStackV, sheet->serviceTaxTitle, sheet->serviceTaxAmt);
        add(sheet->discountStackV, sheet->discountTitle, sheet->discountAmt);
        // The two messages are single labels without a title or a row of their own, so the label's
        // own hidden state counts.
        for (const auto& line : {sheet->cashBackMsgLbl, sheet->surChargeMessageLbl})
            if (!line.lock()->isHidden()) out.push_back(line.lock()->text());
        // Added without a visibility check, so every expected list ends with a total.
        out.push_back("total " + sheet->totalAmountLbl.lock()->text());
        return out;
    }

    // Owned by the fixture, so a test can reset it to stand for a checkout screen that has gone
    // away.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ViewDetailsController> sheet;
};

TEST_F(ViewDetailsTest, RowsFollowTheFigures) {
    using F = ViewDetailsController::Figures;
    struct Case {
        const char* name;
        // An absent dictionary differs from an empty one: the empty one fills in "₹ 0.00" for the
        // order amount and the total, the absent one leaves both without any amount.
        std::optional<F> figures;
        std::vector<std::string> shown;
    };
    // A fee or tax row shows when its key is present, even at "0.00", and hides when the key is
    // missing; the order amount shows either way. "Tax  |" has two blanks because the title ends
    // in one when the merchant has given no tax name.
    const Case cases[] = {
        {"as reset by the checkout screen",
         F{{"grossAmt", "100.00"}, {"netAmt", "100.00"}, {"transactionFee", "0.00"}, {"serviceTax", "0.00"}},
         {"Order Amount | ₹ 100.00", "Transaction Fee | ₹ 0.00", "Tax  | ₹ 0.00", "total ₹ 100.00"}},
        {"discount and cashback: the discount wins",
         F{{"grossAmt", "100.00"},
           {"netAmt", "90.00"},
           {"promoDiscountValue", "10.00"},
           {"promoType", "Discount"},
           {"cashbackMessage", "Cashback of 5"}},
         {"Order Amount | ₹ 100.00", "Discount | ₹ 10.00", "total ₹ 90.00"}},
        {"cashback alone, with a surcharge message",
         F{{"grossAmt", "100.00"},
           {"netAmt", "102.00"},
           {"cashbackMessage", "Cashback of 5"},
           {"surChargeMessage", "2% surcharge"}},
         {"Order Amount | ₹ 100.00", "Cashback of 5", "2% surcharge", "total ₹ 102.00"}},
        {"an empty surcharge message is hidden",
         F{{"netAmt", "1.00"}, {"surChargeMessage", ""}},
         {"Order Amount | ₹ 0.00", "total ₹ 1.00"}},
        {"an empty dictionary", F{}, {"Order Amount | ₹ 0.00", "total ₹ 0.00"}},
        {"no dictionary at all", std::nullopt, {"Order Amount | ", "total "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each case, since texts and hidden rows left by the case before could
        // hide a mistake, above all where no dictionary is given. No delegate is needed because
        // nothing is tapped.
        sheet = std::make_shared<ViewDetailsController>();
        sheet->loadViewIfNeeded();
        sheet->setData(c.figures);
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(ViewDetailsTest, LongGatewayMessagesShowWholeAndTheRowsBelowMakeRoomForThem) {
    // A surcharge message of 150 characters, as the gateway may word it: three lines at the row's width.
    const std::string surcharge =
        "A surcharge of 1.5% applies to payments by credit card, as charged by the card network, and is "
        "added to the total amount payable for this order today.";
    // Guards the sample itself: a shorter text might fit on fewer lines and the checks below would
    // then prove less.
    ASSERT_EQ(surcharge.size(), 150u);
    const std::string cashback =
        "Cashback of 50.00 will be credited to your wallet within 7 working days of "
        "the delivery of your order.";
    struct Case {
        const char* name;
        ViewDetailsController::Figures figures;
    } cases[] = {
        {"surcharge", {{"netAmt", "101.50"}, {"grossAmt", "100.00"}, {"surChargeMessage", surcharge}}},
        {"cashback and surcharge",
         {{"netAmt", "101.50"},
          {"grossAmt", "100.00"},
          {"cashbackMessage", cashback},
          {"surChargeMessage", surcharge}}},
    };
    // The sheet is kept between the cases, so the second also shows that a sheet already laid out
    // makes room when a cashback line appears above the surcharge.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->setData(c.figures);
        // Frames are only up to date after this. The checks below read the width that the text
        // wraps at as well as the positions.
        sheet->view()->layoutIfNeeded();
        auto panel = sheet->containerView.lock();
        // The bottom edge of the last visible message. Hidden lines are skipped, so with a
        // surcharge alone its line is compared with 0, and with both messages it must start at or
        // below the end of the cashback line.
        double below = 0;
        for (const auto& holder : {sheet->cashBackMsgLbl, sheet->surChargeMessageLbl}) {
            auto line = holder.lock();
            if (line->isHidden()) continue;
            // Whole: the text, wrapped at the line's width in its font, fits the line's frame.
            const double needed =
                kit::measureText(line->attributedText().withDefaults(line->font(), line->textColor()),
                                 line->frame().width())
                    .height;
            EXPECT_GT(needed, 28) << "a message of more than one line";
            EXPECT_LE(needed, line->frame().height()) << line->identifier();
            EXPECT_GE(line->frame().minY(), below) << line->identifier() << " overlaps the line above it";
            below = line->frame().maxY();
        }
        auto border = sheet->bottomBorder.lock();
        // Here below holds the end of the lowest message, so the border may touch it but not cut
        // into it.
        EXPECT_GE(border->frame().minY(), below);
        // The view around the total is measured from the panel's top, hence the comparison with
        // the panel's height and not with its bottom edge on the sheet.
        auto total = sheet->totalAmountLbl.lock()->superview();
        EXPECT_LE(total->frame().maxY(), panel->frame().height()) << "the total stays inside the panel";
        // Longer messages must make the panel grow upwards: its bottom edge stays at the view's
        // height however tall it gets.
        EXPECT_EQ(panel->frame().maxY(), sheet->view()->frame().height()) << "the panel stays at the bottom";
    }
}

TEST_F(ViewDetailsTest, LooksLikeTheSummarySheetWithTheMerchantsTaxName) {
    // The tax name is set before a new sheet is made, because the one from SetUp was loaded
    // without any merchant settings.
    currentMerchantSettings.emplace();
    currentMerchantSettings->serviceTax = "GST";
    sheet = std::make_shared<ViewDetailsController>();
    sheet->loadViewIfNeeded();
    sheet->setData(ViewDetailsController::Figures{
        {"grossAmt", "100.00"}, {"netAmt", "100.00"}, {"transactionFee", "0.00"}, {"serviceTax", "0.00"}});
    EXPECT_EQ(sheet->serviceTaxTitle.lock()->text(), "Tax GST");
    const auto& theme = ThemeManager::shared();
    EXPECT_EQ(sheet->view()->backgroundColor(), kit::Color::lightGray().withAlphaComponent(0.6));
    auto panel = sheet->containerView.lock();
    EXPECT_EQ(panel->cornerRadius(), 18);
    EXPECT_EQ(panel->maskedCorners(), kit::cornerTopLeft | kit::cornerTopRight);
    EXPECT_TRUE(panel->masksToBounds());
    EXPECT_EQ(sheet->discountTitle.lock()->textColor(), *theme.offersColor);
    EXPECT_EQ(sheet->totalAmountLbl.lock()->font().weight(), kit::FontWeight::bold);
    // The stored description covers the whole view tree, so a change to any described property of
    // any view in it fails here; the checks above name the few that matter most.
    EXPECT_TRUE(testing::matchesGolden("view-details-reset", kit::describe(*sheet->view())));
}

TEST_F(ViewDetailsTest, TheDimmedAreaAndTheCloseButtonCloseButTheBodyDoesNot) {
    sheet->setData(ViewDetailsController::Figures{});
    // Taps depend on where the views lie, so the layout has to be done first.
    sheet->view()->layoutIfNeeded();
    // simulateTap returns false when nothing takes the tap. Both the amount inside the panel and
    // the panel itself must refuse it, or touching the summary would close it.
    EXPECT_FALSE(kit::simulateTap(sheet->orderAmt.lock()));
    EXPECT_FALSE(kit::simulateTap(sheet->containerView.lock()));
    EXPECT_EQ(delegate->closes, 0);
    EXPECT_TRUE(kit::simulateTap(sheet->view()));
    EXPECT_EQ(delegate->closes, 1);
    // The button reports through its control event and not through the tap on the dimmed area, so
    // this is a second way to the same delegate call and adds exactly one close.
    sheet->closeBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    EXPECT_EQ(delegate->closes, 2);

    // Once the checkout screen is gone a tap reaches nobody.
    delegate.reset();
    // The tap is still taken, hence true, even though there is no delegate left to tell.
    EXPECT_TRUE(kit::simulateTap(sheet->view()));

    sheet->moveContainerOffScreen();
    // The panel's top edge lies on the view's bottom edge, so the whole panel is below the visible
    // area.
    EXPECT_EQ(sheet->containerView.lock()->frame().origin.y, sheet->view()->frame().height());
}

}  // namespace
}  // namespace korvanta
