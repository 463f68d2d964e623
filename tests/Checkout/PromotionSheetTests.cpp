// The offers and coupons sheet on its own: the row texts, which tab is in front and whether the tabs
// show, a typed coupon code, and what reaches the checkout screen; and as the checkout opens it, filling
// the window.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Checkout/StartFixture.h"
#include "CheckoutFixture.h"
#include "TextFit.h"
#include "kit/Application.h"
#include "kit/ScrollView.h"
#include "kit/TextLayout.h"
#include "kit/Window.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

struct Recorder : PromotionViewControllerDelegate {
    void dismissPromotions() override { ++dismissed; }
    void applyPromotion(const std::optional<PromotionList>& offer) override { offers.push_back(offer); }
    void applyDiscountCoupon(const std::optional<DiscountCouponList>& coupon) override {
        coupons.push_back(coupon);
    }
    const std::vector<PromotionList>& allPromotions() const override { return all; }

    int dismissed = 0;
    std::vector<std::optional<PromotionList>> offers;
    std::vector<std::optional<DiscountCouponList>> coupons;
    std::vector<PromotionList> all;
};

DiscountCouponList coupon(std::string code, std::optional<std::string> type, std::optional<std::string> value,
                          std::optional<std::string> currency = "INR") {
    DiscountCouponList c;
    c.couponCode = std::move(code);
    c.couponDiscountType = std::move(type);
    c.couponFinalDiscountValue = std::move(value);
    c.couponDiscountPercentage = "5";
    c.couponCurrency = std::move(currency);
    return c;
}

PromotionList offer(std::string code, std::optional<std::string> mode,
                    std::optional<std::string> names = {}) {
    PromotionList o;
    o.promoCode = code;
    o.promoName = code + " name";
    o.promoPayOptType = std::move(mode);
    o.promoCardName = std::move(names);
    o.promoType = "Cashback";
    o.promoCurr = "INR";
    o.promoFinalDiscount = "50";
    return o;
}

class PromotionSheetTest : public CheckoutFixture {
  protected:
    std::shared_ptr<PromotionViewController> makeSheet(bool listCoupons) {
        MerchantSettings settings;
        settings.settingDisplayDiscountList = listCoupons ? "y" : "N";
        currentMerchantSettings = settings;
        mainSBStoryboard();
        auto sheet =
            storyboard(PromotionViewController::storyboardName)
                ->instantiate<PromotionViewController>(PromotionViewController::storyboardIdentifier);
        EXPECT_TRUE(sheet);
        sheet->delegate = recorder;
        window->addSubview(sheet->view());
        window->makeKeyAndVisible();
        return sheet;
    }
    static std::string errorText(const PromotionViewController& sheet) {
        return sheet.couponErrLbl.lock()->text();
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
};

TEST_F(PromotionSheetTest, RowTexts) {
    auto sheet = makeSheet(true);
    PromotionList perc = offer("HDFC10", "OPTCRDC", "Visa||HDFC");
    perc.promoDiscountType = "perc";
    perc.promoDiscountPercentage = "10";
    perc.promoType = "DISCOUNT";
    perc.promoTermCondition = "Once per card.";
    PromotionList bare;  // every field absent
    PromotionList lowerRupees = offer("SMALL", "OPTWLT");
    lowerRupees.promoCurr = "inr";
    sheet->promotionDataArray = {offer("PAYTM50", "OPTWLT", "Paytm"), perc, bare, lowerRupees};
    // The sign is the record's own currency ("INR" in any case the rupee), with no blank after it.
    sheet->discountDataArray = {coupon("SAVE5", "PERC", "250.00"), coupon("FREESHIP", "SHIP", "40.00"),
                                coupon("LOWER", "perc", "20.00", "USD"),
                                coupon("ODD", std::nullopt, std::nullopt),
                                coupon("NOSIGN", "FLAT", "15.00", std::nullopt)};
    sheet->reloadOffers();
    const std::string wallet = localized("WALLET"), credit = localized("CREDIT_CARD");
    using Text = PromotionViewController::OfferText;
    const std::vector<Text> offers = {
        {"  PAYTM50 name  ", "Get \u20B950 cashback using Paytm " + wallet + ".",
         "Use code PAYTM50 & get \u20B950 cashback.", ""},
        {"  HDFC10 name  ", "Get 10% discount using Visa, HDFC " + credit + ".",
         "Use code HDFC10 & get \u20B950 discount.", "Once per card."},
        // Without names both blanks stay; the headline and description defaults differ; no currency,
        // no sign.
        {"    ", "Get 0.0  using  .", "Use code  & get 0.00 .", ""},
        {"  SMALL name  ", "Get \u20B950 cashback using  " + wallet + ".",
         "Use code SMALL & get \u20B950 cashback.", ""},
    };
    const std::vector<Text> coupons = {
        {"  SAVE5  ", "Get 5% discount.", "Use code SAVE5 & get \u20B9250.00 discount.", ""},
        {"  FREESHIP  ", "Get SHIP discount.", "Use code FREESHIP & get \u20B940.00 discount.", ""},
        // The coupon's type test is exact: a lower-case "perc" reads as an amount.
        {"  LOWER  ", "Get USD20.00 discount.", "Use code LOWER & get USD20.00 discount.", ""},
        {"  ODD  ", "Get \u20B9 discount.", "Use code ODD & get \u20B90.00 discount.", ""},
        {"  NOSIGN  ", "Get 15.00 discount.", "Use code NOSIGN & get 15.00 discount.", ""},
    };
    for (const auto& [type, expected] :
         {std::pair{PromotionType::OFFERS, offers}, {PromotionType::COUPONS, coupons}}) {
        sheet->selectedPromotionType = type;
        for (size_t row = 0; row < expected.size(); ++row) {
            const auto text = sheet->offerText(kit::IndexPath{0, static_cast<int>(row)});
            EXPECT_EQ(text.name, expected[row].name) << row;
            EXPECT_EQ(text.header, expected[row].header) << row;
            EXPECT_EQ(text.description, expected[row].description) << row;
            EXPECT_EQ(text.terms, expected[row].terms) << row;
        }
    }
    // The cell pads the badge once more and stores its row.
    sheet->selectedPromotionType = PromotionType::OFFERS;
    sheet->tableView.lock()->reloadData();
    auto cell = std::dynamic_pointer_cast<OffersCell>(sheet->tableView.lock()->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->promoNameLbl.lock()->text(), "   PAYTM50 name   ");
    EXPECT_EQ(cell->indexPath, (kit::IndexPath{0, 0}));
}

TEST_F(PromotionSheetTest, TabsAndRows) {
    struct Case {
        bool listCoupons;
        std::optional<size_t> offers, coupons;  // none: the list is absent
        PromotionType front;
        bool tabsHidden;
        int rows;
    };
    const Case cases[] = {
        {true, 2, 3, PromotionType::OFFERS, false, 2},
        {true, 0, 3, PromotionType::COUPONS, true, 3},
        {false, 0, 3, PromotionType::COUPONS, true, 0},
        {true, std::nullopt, std::nullopt, PromotionType::COUPONS, false, 0},
        {true, 1, 0, PromotionType::OFFERS, true, 1},
    };
    for (const auto& c : cases) {
        auto sheet = makeSheet(c.listCoupons);
        if (c.offers) sheet->promotionDataArray = std::vector<PromotionList>(*c.offers, offer("A", "OPTWLT"));
        if (c.coupons)
            sheet->discountDataArray = std::vector<DiscountCouponList>(*c.coupons, coupon("C", "FLAT", "1"));
        sheet->reloadOffers();
        auto table = sheet->tableView.lock();
        EXPECT_EQ(sheet->selectedPromotionType, c.front);
        EXPECT_EQ(sheet->offersHolderV.lock()->isHidden(), c.tabsHidden);
        EXPECT_EQ(sheet->couponsHolderV.lock()->isHidden(), c.tabsHidden);
        EXPECT_EQ(table->numberOfRows(0), c.rows);
        EXPECT_EQ(sheet->offerBtn.lock()->isSelected(), c.front == PromotionType::OFFERS);
        EXPECT_EQ(sheet->couponsBtn.lock()->isSelected(), c.front == PromotionType::COUPONS);
    }
    // The coupons tab lists the coupons; back on offers, the offers.
    auto sheet = makeSheet(true);
    sheet->promotionDataArray = {offer("A", "OPTWLT")};
    sheet->discountDataArray = {coupon("C1", "FLAT", "1"), coupon("C2", "FLAT", "2")};
    sheet->reloadOffers();
    sheet->couponsBtn.lock()->tap();
    EXPECT_EQ(sheet->tableView.lock()->numberOfRows(0), 2);
    sheet->offerBtn.lock()->tap();
    EXPECT_EQ(sheet->tableView.lock()->numberOfRows(0), 1);
}

TEST_F(PromotionSheetTest, ATypedCodeIsTrimmedAndMatchedWithoutCase) {
    auto sheet = makeSheet(false);  // matched even when coupons are not listed
    sheet->discountDataArray = {DiscountCouponList{}, coupon("Save5", "PERC", "250.00"),
                                coupon("SAVE5", "FLAT", "9")};
    sheet->reloadOffers();
    auto field = sheet->textField.lock();
    auto apply = sheet->applyBtn.lock();
    const std::string invalid = localized("INVALID_COUPON_CODE");

    for (const char* typed : {"", "  \n", "SAVE"}) {
        field->setText(typed);
        apply->tap();
        EXPECT_EQ(errorText(*sheet), invalid) << typed;
        // The next edit clears it.
        ASSERT_TRUE(field->focus());
        ASSERT_TRUE(field->paste("X"));
        EXPECT_EQ(errorText(*sheet), "");
    }
    EXPECT_TRUE(recorder->coupons.empty());

    field->setText(" \tsave5\n");
    apply->tap();
    ASSERT_EQ(recorder->coupons.size(), 1u);
    EXPECT_EQ(recorder->coupons[0]->couponCode, "Save5");  // the first match
    EXPECT_EQ(errorText(*sheet), "");
    EXPECT_EQ(recorder->dismissed, 0);  // the checkout screen closes the sheet
}

TEST_F(PromotionSheetTest, ApplyOnARowCloseAndAllOffers) {
    auto sheet = makeSheet(true);
    sheet->promotionDataArray = {offer("A", "OPTWLT"), offer("B", "OPTWLT")};
    sheet->discountDataArray = {coupon("C1", "FLAT", "1")};
    sheet->reloadOffers();
    auto table = sheet->tableView.lock();
    auto cell = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    cell->applyBtn.lock()->tap();
    ASSERT_EQ(recorder->offers.size(), 1u);
    EXPECT_EQ(recorder->offers[0]->promoCode, "B");

    // More details opens the terms and closes them again.
    auto more = cell->moreDetailsBtn.lock();
    EXPECT_TRUE(cell->termsAndConLbl.lock()->isHidden());
    more->tap();
    EXPECT_FALSE(cell->termsAndConLbl.lock()->isHidden());
    EXPECT_EQ(more->currentTitle(), localized("LESS_DETAILS"));
    more->tap();
    EXPECT_TRUE(cell->termsAndConTitle.lock()->isHidden());

    sheet->couponsBtn.lock()->tap();
    std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, 0}))->applyBtn.lock()->tap();
    ASSERT_EQ(recorder->coupons.size(), 1u);
    EXPECT_EQ(recorder->coupons[0]->couponCode, "C1");

    sheet->closeBtn.lock()->tap();
    EXPECT_EQ(recorder->dismissed, 1);

    recorder->all = {offer("A", "OPTWLT"), offer("B", "OPTWLT"), offer("X", "OPTNBK")};
    sheet->headerLbl.lock()->setText("2 offers");
    sheet->viewAllOffersBtn.lock()->tap();
    EXPECT_EQ(sheet->promotionDataArray->size(), 3u);
    EXPECT_EQ(sheet->headerLbl.lock()->text(), localized("APPLY_COUPONS_OFFERS"));
    EXPECT_EQ(sheet->selectedPromotionType, PromotionType::OFFERS);
    EXPECT_EQ(table->numberOfRows(0), 3);

    // Without the checkout screen nothing is applied.
    recorder.reset();
    cell = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, 0}));
    cell->applyBtn.lock()->tap();
    sheet->closeBtn.lock()->tap();
}

// Every shown label of an offer row holds all its wrapped lines, every part of the card lies inside the
// card, the card inside the cell, and the table gives the row the cell's height.
bool inside(const kit::Rect& outer, const kit::Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

void expectRowFitsItsTexts(const kit::TableView& table, const OffersCell& cell) {
    const auto card = cell.containerView.lock();
    const kit::Rect cardBounds(0, 0, card->frame().width(), card->frame().height());
    EXPECT_TRUE(inside(kit::Rect(0, 0, cell.frame().width(), cell.frame().height()), card->frame()));
    for (const auto& part : card->subviews()) {
        if (part->isHidden()) continue;
        SCOPED_TRACE(part->identifier());
        EXPECT_TRUE(inside(cardBounds, part->frame()));
        if (auto label = std::dynamic_pointer_cast<kit::Label>(part)) {
            EXPECT_LE(label->sizeThatFits(kit::Size{label->frame().width(), 0}).height,
                      label->frame().height());
        }
    }
    ASSERT_TRUE(cell.indexPath);
    EXPECT_EQ(table.rectForRow(*cell.indexPath).height(), cell.frame().height());
}

TEST_F(PromotionSheetTest, OfferRowsGrowWithTheirTexts) {
    auto sheet = makeSheet(true);
    PromotionList wordy = offer("WORDY", "OPTWLT", "Paytm");
    wordy.promoType = "Cashback credited to the wallet used for this order within seven working days";
    wordy.promoTermCondition =
        "Valid once per customer on orders above two hundred rupees. The cashback is credited within seven "
        "working days of delivery and expires after thirty days. Returned orders lose the cashback in full.";
    sheet->promotionDataArray = {offer("A", "OPTWLT"), wordy};
    sheet->reloadOffers();
    auto table = sheet->tableView.lock();
    auto shortRow = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, 0}));
    auto cell = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, 1}));
    ASSERT_TRUE(shortRow && cell);
    // The fixture is as long as it means to be: three lines of description, five of terms.
    const auto desc = cell->msgDescLbl.lock();
    const auto terms = cell->termsAndConLbl.lock();
    const double line = kit::measureText("Ag", desc->font()).height;
    const auto lines = [line](const kit::Label& l) {
        return static_cast<int>(l.sizeThatFits(kit::Size{l.frame().width(), 0}).height / line + 0.5);
    };
    EXPECT_EQ(lines(*desc), 3);
    EXPECT_EQ(lines(*terms), 5);

    expectRowFitsItsTexts(*table, *shortRow);
    expectRowFitsItsTexts(*table, *cell);
    const double collapsed = cell->frame().height();
    EXPECT_GT(collapsed, shortRow->frame().height());

    auto more = cell->moreDetailsBtn.lock();
    ASSERT_TRUE(more->tap());
    EXPECT_FALSE(terms->isHidden());
    expectRowFitsItsTexts(*table, *cell);
    EXPECT_GT(cell->frame().height(), collapsed + 5 * line);
    EXPECT_EQ(table->rectForRow({0, 1}).minY(), shortRow->frame().height());

    ASSERT_TRUE(more->tap());
    expectRowFitsItsTexts(*table, *cell);
    EXPECT_EQ(cell->frame().height(), collapsed);
}

TEST_F(PromotionSheetTest, MoreDetailsOnTheLastOfManyOffersKeepsTheRowsDrawn) {
    auto sheet = makeSheet(true);
    PromotionList termed = offer("TERMS", "OPTWLT");
    termed.promoTermCondition = "Once per card.";
    sheet->promotionDataArray = std::vector<PromotionList>(12, termed);
    sheet->reloadOffers();
    auto table = sheet->tableView.lock();
    // As a person reaches the last row: the table scrolled to it, the button into reach.
    table->scrollRectToVisible(table->rectForRow({0, 11}), false);
    auto last = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, 11}));
    ASSERT_TRUE(last);
    auto more = last->moreDetailsBtn.lock();
    kit::scrollIntoReach(*more);
    ASSERT_TRUE(more->tap());

    const double offset = table->contentOffset().y;
    EXPECT_GE(offset, 0);
    EXPECT_LE(offset + table->bounds().height(), table->contentSize().height);
    auto shown = table->indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), (kit::IndexPath{0, 11}));
    EXPECT_EQ(table->cellForRow({0, 11}), last);
    EXPECT_EQ(more->currentTitle(), localized("LESS_DETAILS"));
    expectRowFitsItsTexts(*table, *last);
    const kit::Rect row = table->rectForRow({0, 11});
    EXPECT_LT(row.minY(), offset + table->bounds().height());
    EXPECT_GT(row.maxY(), offset);
}

// The checkout opens the sheet over the window (presented), or in dialog mode inside the checkout
// screen, which leaves the window's top fifth to the host. Either way the sheet fills what it is shown
// in, down to the window's bottom and across its width, with its parts and rows laid out at that width:
// on a phone of the default size and on a smaller one.
class OffersSheetPlacementTest : public testing::StartFixture {
  protected:
    // A merchant's window of the screen's size, key, with nothing shown over it yet.
    void openWindow(kit::Size screenSize) {
        kit::Application::shared().setScreenSize(screenSize);
        window = std::make_shared<kit::Window>();
        merchantScreen = std::make_shared<kit::ViewController>();
        window->setRootViewController(merchantScreen);
        window->makeKeyAndVisible();
    }
};

// Every shown part of `view` lies within `left` and `right` (in the sheet's coordinates, `x` where
// `view`'s parent's bounds start).
void expectWithin(const kit::View& view, double x, double left, double right) {
    if (view.isHidden()) return;
    const double minX = x + view.frame().minX(), maxX = minX + view.frame().width();
    EXPECT_GE(minX, left - 0.5) << view.identifier() << " " << testing::frameText(view.frame());
    EXPECT_LE(maxX, right + 0.5) << view.identifier() << " " << testing::frameText(view.frame());
    for (const auto& sub : view.subviews()) expectWithin(*sub, minX - view.boundsOrigin().x, left, right);
}

TEST_F(OffersSheetPlacementTest, TheSheetFillsTheWindowInBothPresentations) {
    for (const kit::Size size : {kit::Size{390, 844}, kit::Size{320, 568}}) {
        for (const bool dialog : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(size.width)) + " x " +
                         std::to_string(static_cast<int>(size.height)) +
                         (dialog ? ", dialog" : ", presented"));
            openWindow(size);
            useScenario("settings/no-addresses");
            useScenario("options/wallets");
            useScenario("charge/wallet-offer");
            startCheckout(
                orderWith([&](KorvantaOrder& order) { order.displayDialog = dialog ? "YES" : "NO"; }));
            ASSERT_TRUE(screen && screen->timer) << "no first step";
            EXPECT_EQ(runScript("tap selectPromotionBtn\n"), "");
            auto sheet = screen->offersFlow().promotionVC;
            ASSERT_TRUE(sheet) << "no offers sheet";
            // The slide up or the presentation has run its course (on the test's manual clock).
            kit::MainQueue::shared().runFor(1);
            ASSERT_FALSE(sheet->isBeingPresented());
            EXPECT_EQ(sheet->parent() == screen, dialog);
            sheet->view()->layoutIfNeeded();

            // Where the sheet stands in the window: presented, the window's bounds; in dialog mode,
            // the checkout screen's.
            const kit::Rect frame = sheet->view()->frame();
            const kit::Rect checkout = screen->view()->frame();
            EXPECT_EQ(frame, dialog ? screen->view()->bounds() : window->bounds());
            const double top = dialog ? checkout.minY() : 0;
            EXPECT_DOUBLE_EQ(top + frame.maxY(), size.height);
            EXPECT_DOUBLE_EQ(frame.width(), size.width);

            // The white part and its list reach the bottom; every part keeps within the width.
            auto content = sheet->contentView.lock();
            auto table = sheet->tableView.lock();
            EXPECT_DOUBLE_EQ(content->frame().maxY(), frame.height());
            EXPECT_DOUBLE_EQ(table->frame().maxY(), content->frame().height());
            expectWithin(*content, 0, 0, size.width);
            // The rows in sight take the list's width, their texts measured there.
            ASSERT_EQ(table->numberOfRows(0), 2);
            ASSERT_FALSE(table->visibleCells().empty());
            for (const auto& row : table->visibleCells()) {
                auto cell = std::dynamic_pointer_cast<OffersCell>(row);
                ASSERT_TRUE(cell);
                EXPECT_DOUBLE_EQ(cell->frame().width(), size.width);
                expectRowFitsItsTexts(*table, *cell);
            }
            endCase();
        }
    }
}

// The sheet is placed for its texts as it shows, with no layout pass after it: in Tamil its heading
// takes two lines and its Apply more than its least width, presented or in dialog mode.
TEST_F(OffersSheetPlacementTest, TheSheetIsPlacedForItsTextsAsItShows) {
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "presented");
        openWindow(kit::Size{390, 844});
        useScenario("settings/no-addresses");
        useScenario("options/coupon-over-order");
        startCheckout(orderWith([&](KorvantaOrder& order) { order.displayDialog = dialog ? "YES" : "NO"; }));
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        Localization().setLanguage(LanguageCode::tamil);
        EXPECT_EQ(runScript("tap selectPromotionBtn\n"), "");
        auto sheet = screen->offersFlow().promotionVC;
        ASSERT_TRUE(sheet) << "no offers sheet";
        kit::MainQueue::shared().runFor(1);
        for (const auto& fault : testing::textFaults(*sheet->view())) ADD_FAILURE() << fault.line();
        Localization().setLanguage(LanguageCode::english);
        endCase();
    }
}

TEST_F(PromotionSheetTest, PaymentModeNames) {
    EXPECT_EQ(PromotionViewController::paymentModeName("OPTUPI"), localized("UNIFIED_PAYMENT"));
    EXPECT_EQ(PromotionViewController::paymentModeName("OPTNEFT"), localized("NEFT_RTGS"));
    EXPECT_EQ(PromotionViewController::paymentModeName("OPTCRDC|OPTDBCRD"), "");
    EXPECT_EQ(PromotionViewController::paymentModeName("optupi"), "");
}

}  // namespace
}  // namespace korvanta
