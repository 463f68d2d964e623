// The three EMI screens against a recording owner: the chooser's rows and messages, the plan table's
// tabs, search, rows, figures, net amounts and consent gate, and the EMI card's number, eligibility,
// expiry and CVV rules with a pinned date.
#include <gtest/gtest.h>

#include <chrono>

#include "EMI/EMIFixtures.h"
#include "TextFit.h"
#include "kit/Calendar.h"
#include "kit/Dispatch.h"
#include "kit/FileManager.h"
#include "kit/GestureRecognizer.h"
#include "kit/NotificationCenter.h"
#include "kit/TempFolder.h"
#include "kit/TextLayout.h"
#include "kit/Window.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta::testing {
namespace {

const std::string rupee = "\u20B9";

class EMIScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useManualClock();
        resetModuleState();
        window->makeKeyAndVisible();
    }
    template <class Screen>
    std::shared_ptr<Screen> show() {
        auto screen = std::make_shared<Screen>();
        screen->delegate = owner;
        if constexpr (requires { screen->commonDelegate; }) screen->commonDelegate = owner;
        window->addSubview(screen->view());
        return screen;
    }
    std::string month() const { return "/" + localized("MONTH"); }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<FakeEMIOwner> owner = std::make_shared<FakeEMIOwner>();
};

// ---- The group chooser ----

TEST_F(EMIScreensTest, TheChooserShowsTheGroupsWithBanksInTheFixedOrderWithTheirLowestMonthlyAmount) {
    EmiOptionGroupingList groups;
    // Equal lowest amounts: the earlier plan gives the currency.
    groups.NoCost = {bank("HDFC", "1", {plan(3000, "3", 0), plan(900, "12")})};
    groups.CRDC = {bank("ICICI", "2", {plan(2500, "3"), plan(1800, "6", std::nullopt, "USD")}),
                   bank("SBI", "3", {plan(1800, "6")})};
    groups.DBCRD = std::vector<EMIOptionCardNamePOJO>{};
    groups.CRDLES = {bank("Zest", "4", {plan(std::nullopt, "3"), plan(100, "6")})};
    groups.PL = {bank("Later", "5", {})};
    auto screen = show<EMIViewController>();
    screen->configure(groups);

    const struct {
        emiCardType group;
        std::string title, message;
        bool noCost;
    } rows[] = {
        {emiCardType::CRDC, localized("Credit Card"), localized("EMI_STARTING_AT") + " USD1800.0" + month(),
         false},
        {emiCardType::CRDLES, localized("Cardless"),
         localized("EMI_STARTING_AT") + " " + rupee + "0.0" + month(), false},
        {emiCardType::PL, localized("PayLater"), localized("NO_EMI_OFFER"), false},
        // Only the plans with a discount count, zero included: 3000, not 900.
        {emiCardType::NOCOST, localized("NO_COST_EMI"),
         localized("No Cost") + " " + localized("EMI_STARTING_AT") + " " + rupee + "3000.0" + month(), true},
    };
    auto table = screen->tableView.lock();
    ASSERT_EQ(table->numberOfRows(0), static_cast<int>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].title);
        auto cell = std::dynamic_pointer_cast<EMIAllOptionCell>(table->cellForRow({0, static_cast<int>(i)}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->emiOptionLbl.lock()->text(), rows[i].title);
        EXPECT_EQ(cell->messageLbl.lock()->text(), rows[i].message);
        EXPECT_EQ(cell->messageLbl.lock()->textColor(),
                  rows[i].noCost ? *ThemeManager::shared().offersColor : kit::Color::systemGray());
        EXPECT_EQ(screen->cardTypeArray[i].emiCardType, rows[i].group);
    }

    ASSERT_TRUE(table->selectRow(0, 3));
    ASSERT_EQ(owner->shownPlans.size(), 1u);
    EXPECT_EQ(owner->shownPlans[0].group, emiCardType::NOCOST);
    EXPECT_FALSE(owner->shownPlans[0].cardMode);
    EXPECT_EQ(owner->shownPlans[0].bank, EMIOptionCardNamePOJO{});

    screen->configure(std::nullopt);
    EXPECT_EQ(table->numberOfRows(0), 0);
}

// The starting-at lines read whole in every language, their rows and the table growing with them.
TEST_F(EMIScreensTest, TheChoosersLinesAreWholeInEveryLanguage) {
    CustomFontRegistrar::registerBundledFonts();
    EmiOptionGroupingList groups;
    groups.NoCost = {bank("HDFC", "1", {plan(16.67, "6", 0)})};
    groups.CRDC = {bank("ICICI", "2", {plan(1800, "6")})};
    groups.PL = {bank("Later", "5", {})};
    for (LanguageCode language : allLanguageCodes) {
        Localization().setLanguage(language);
        const std::string where(rawValue(language));
        auto screen = show<EMIViewController>();
        screen->configure(groups);
        screen->view()->layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        auto table = screen->tableView.lock();
        ASSERT_EQ(table->numberOfRows(0), 3) << where;
        double rows = 0;
        for (int i = 0; i < 3; ++i) {
            auto cell = std::dynamic_pointer_cast<EMIAllOptionCell>(table->cellForRow({0, i}));
            ASSERT_TRUE(cell) << where;
            rows += cell->frame().height();
            auto holder = cell->holderView.lock();
            for (const auto& label : {cell->emiOptionLbl.lock(), cell->messageLbl.lock()}) {
                EXPECT_TRUE(showsWholeText(*label))
                    << where << ": " << label->text() << " in " << frameText(label->frame());
                EXPECT_LE(label->frame().maxY(), holder->frame().height()) << where;
            }
            EXPECT_FALSE(overlap(cell->emiOptionLbl.lock()->frame(), cell->messageLbl.lock()->frame()))
                << where;
            EXPECT_LE(holder->frame().maxY(), cell->frame().height()) << where;
        }
        EXPECT_EQ(screen->tableViewHeightConstraint.lock()->constant(), rows + 50) << where;
        screen->view()->removeFromSuperview();
    }
    Localization().setLanguage(LanguageCode::english);
}

// ---- The plan table ----

class EMIPlanTableTest : public EMIScreensTest {
  protected:
    void SetUp() override {
        EMIScreensTest::SetUp();
        groups.CRDC = {bank("HDFC Bank", "1301", {plan(3400, "3"), plan(1700, "6")}),
                       bank("ICICI Bank", "1302", {plan(3398, "3")}),
                       bank(std::nullopt, "1303", {plan(10, "3")})};
        groups.DBCRD = std::vector<EMIOptionCardNamePOJO>{};
        groups.PL = {bank("ZestMoney", "1601", {plan(3366, "3")}, "PL")};
        screen = show<EMIPlanViewController>();
    }
    std::shared_ptr<kit::TableView> table() { return screen->tableView.lock(); }
    std::string bankName(int section) {
        auto cell = std::dynamic_pointer_cast<EMIPlanBankCell>(table()->cellForRow({section, 0}));
        return cell ? cell->bankNameLbl.lock()->text() : "<none>";
    }
    void search(const std::string& text) {
        auto field = screen->searchTF.lock();
        ASSERT_TRUE(field->becomeFirstResponder());
        if (text.empty())
            field->clear();
        else
            field->type(text);
    }

    EmiOptionGroupingList groups;
    std::shared_ptr<EMIPlanViewController> screen;
};

TEST_F(EMIPlanTableTest, TabsSearchAndRowsOfGroupMode) {
    // An empty requested group shows the first group with banks.
    screen->configure(groups, emiCardType::DBCRD, "10000.00");
    EXPECT_EQ(screen->cardTypeArray, (std::vector<emiCardType>{emiCardType::CRDC, emiCardType::PL}));
    EXPECT_EQ(screen->selectedCardTypeIndex, 0);
    auto tabs = screen->collectionView.lock();
    ASSERT_EQ(tabs->numberOfItems(0), 2);
    auto tab = std::dynamic_pointer_cast<CardTypeCell>(tabs->cellForItem({0, 0}));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->frame().width(), tabs->frame().width() / 2);
    EXPECT_FALSE(tab->borderView.lock()->isHidden());
    EXPECT_EQ(table()->numberOfSections(), 3);

    // A search in capitals finds the banks holding it anywhere in the name; a bank without a name never.
    search("BANK");
    EXPECT_EQ(table()->numberOfSections(), 2);
    search("");
    EXPECT_EQ(table()->numberOfSections(), 3);
    search("cic");
    ASSERT_EQ(table()->numberOfSections(), 1);
    EXPECT_EQ(bankName(0), "ICICI Bank");
    search("");
    search("nothing");
    EXPECT_EQ(table()->numberOfSections(), 0);
    EXPECT_FALSE(owner->payEnabled());
    search("");

    // Expanding and collapsing a bank chooses nothing; a plan row does.
    ASSERT_TRUE(table()->selectRow(0, 0));
    EXPECT_EQ(table()->numberOfRows(0), 3);
    ASSERT_TRUE(table()->selectRow(0, 0));
    EXPECT_EQ(table()->numberOfRows(0), 1);
    ASSERT_TRUE(table()->selectRow(0, 0));
    EXPECT_FALSE(screen->selectedEmiPlanDetail);
    EXPECT_FALSE(owner->payEnabled());
    ASSERT_TRUE(table()->selectRow(0, 2));
    EXPECT_TRUE(owner->payEnabled());
    EXPECT_EQ(owner->title, PayButtonTitleKind::proceed);
    ASSERT_FALSE(owner->netAmounts.empty());
    EXPECT_EQ(owner->netAmounts.back(),
              (std::map<std::string, std::string>{{"grossAmt", "10000.00"}, {"netAmt", "10000.0"}}));
    const auto info = screen->selectedPlanInfo();
    EXPECT_EQ(info.planId + "/" + info.tenureId + "/" + info.cardType, "1301/6/CRDC");
    EXPECT_EQ(screen->selectedBankAndPlan().first->emiPlanID, "1301");
    // Another bank's row collapses the first and leaves no plan chosen.
    ASSERT_TRUE(table()->selectRow(1, 0));
    EXPECT_FALSE(screen->selectedEmiPlanDetail);
    EXPECT_EQ(table()->numberOfRows(0), 1);
    EXPECT_EQ(table()->numberOfRows(1), 2);

    // A keystroke in the search drops the choice and locks pay; the ids stay.
    ASSERT_TRUE(table()->selectRow(1, 1));
    EXPECT_TRUE(owner->payEnabled());
    search("i");
    EXPECT_FALSE(screen->selectedEmiPlanDetail);
    EXPECT_FALSE(screen->selectedEMIDataIndexPath.indexPath);
    EXPECT_FALSE(owner->payEnabled());
    EXPECT_EQ(owner->title, PayButtonTitleKind::payNow);
    EXPECT_EQ(screen->emiPlanId, "1302");

    // A swipe to the left shows the next tab once the slide has run; none beyond the last.
    search("");
    ASSERT_TRUE(kit::simulateSwipe(screen->scrollViewContentV.lock(), kit::SwipeDirection::left));
    kit::MainQueue::shared().runFor(1);
    EXPECT_EQ(screen->selectedCardTypeIndex, 1);
    EXPECT_EQ(bankName(0), "ZestMoney");
    kit::simulateSwipe(screen->scrollViewContentV.lock(), kit::SwipeDirection::left);
    kit::MainQueue::shared().runFor(1);
    EXPECT_EQ(screen->selectedCardTypeIndex, 1);
    ASSERT_TRUE(tabs->selectItem(0, 0));
    EXPECT_EQ(bankName(0), "HDFC Bank");

    // No group with banks: no tab and nothing stored.
    auto fresh = show<EMIPlanViewController>();
    fresh->configure(EmiOptionGroupingList{}, std::nullopt, "5.00");
    EXPECT_TRUE(fresh->cardTypeArray.empty());
    EXPECT_EQ(fresh->amount, "0.00");
}

TEST_F(EMIPlanTableTest, PlanRowsShowTheGatewaysFiguresAndThePlanSetsTheNetAmount) {
    EmiPlanDetail noCost = plan(3333.33, "3", 204.5);
    noCost.tenureDiscType = "Discount";
    noCost.cashBackAmt = 30;
    noCost.total = 10000;
    EmiPlanDetail discount = plan(1734.2, "6");
    discount.tenureDiscType = "DISCOUNT";
    discount.cashBackAmt = 30;
    discount.total = 10405.2;
    EmiPlanDetail plain = plan(1178, "9", 0);
    plain.emiProcessingFee.reset();
    plain.currency = "inr";
    groups.CRDC = {bank("HDFC Bank", "1301", {noCost, discount, plain})};
    screen->configure(groups, emiCardType::CRDC, "10000.00");
    // The bank's line quotes the lowest plan that carries a discount, zero included.
    EXPECT_EQ(
        std::dynamic_pointer_cast<EMIPlanBankCell>(table()->cellForRow({0, 0}))->emiMsgLbl.lock()->text(),
        localized("No Cost") + " " + localized("EMI_STARTING_AT") + " inr1178.0" + month());

    const struct {
        int row;
        std::string name, perMonth, interest, payable, net;
        bool interestShown;
    } rows[] = {
        {1, "3 " + localized("MONTHS") + " (" + rupee + " 3333.33" + month() + ") @ " + localized("No Cost"),
         rupee + " 3333.33 ", rupee + " 204.5", rupee + " 10000.0", "9795.5", true},
        {2, "6 " + localized("MONTHS") + " (" + rupee + " 1734.20" + month() + ")",
         rupee + " 1734.20 @ 13% p.a.", rupee + " 30.0", rupee + " 10405.2", "9970.0", true},
        // Only exactly "INR" is the rupee: "inr" shows as sent.
        {3, "9 " + localized("MONTHS") + " (inr 1178.00" + month() + ")", "inr 1178.00 @ 13% p.a.", "inr 0.0",
         "inr 10602.0", "10000.0", false},
    };
    ASSERT_TRUE(table()->selectRow(0, 0));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        ASSERT_TRUE(table()->selectRow(0, r.row));
        auto cell = std::dynamic_pointer_cast<EMIOptionPlansCell>(table()->cellForRow({0, r.row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->planName.lock()->attributedText().string(), r.name);
        EXPECT_EQ(cell->emiPerMonthAmountLbl.lock()->text(), r.perMonth);
        EXPECT_EQ(cell->interestAmountLbl.lock()->text(), r.interest);
        EXPECT_EQ(cell->payableAmountLbl.lock()->text(), r.payable);
        EXPECT_EQ(cell->interestStackV.lock()->isHidden(), !r.interestShown);
        EXPECT_FALSE(cell->checkBoxImageV.lock()->isHidden());
        EXPECT_EQ(owner->netAmounts.back().at("netAmt"), r.net);
    }
    auto cell = std::dynamic_pointer_cast<EMIOptionPlansCell>(table()->cellForRow({0, 3}));
    EXPECT_EQ(cell->processingMsgLbl.lock()->attributedText().string(),
              localized("PROCESSING_FEE_OF") + "inr 0.00" + localized("GST_CHARGED_BY_BANK"));
    auto first = std::dynamic_pointer_cast<EMIOptionPlansCell>(table()->cellForRow({0, 1}));
    EXPECT_TRUE(first->mainStackV.lock()->isHidden()) << "only the chosen plan shows its figures";
    EXPECT_EQ(first->discountMsgLbl.lock()->text(), "");

    // An amount that does not read counts as 0; the gross amount goes unchanged.
    EXPECT_EQ(netAmount("abc", noCost), -204.5);
    screen->amount = "abc";
    screen->applySelectedPlanAmount();
    EXPECT_EQ(owner->netAmounts.back(),
              (std::map<std::string, std::string>{{"grossAmt", "abc"}, {"netAmt", "0.0"}}));
}

// Every text of a plan takes the plan's own currency: only exactly "INR" is the rupee, no currency no
// sign. The starting-at line and the totals of the discount line write no blank after the sign; the
// plan name, the fee and the three figures do.
TEST_F(EMIPlanTableTest, EveryPlanTextInThePlansOwnCurrency) {
    const struct {
        std::optional<std::string> currency;
        std::string sign;
    } cases[] = {{"INR", rupee}, {"USD", "USD"}, {"inr", "inr"}, {std::nullopt, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency.value_or("(none)"));
        EmiPlanDetail noCost = plan(3333.33, "3", 204.5, c.currency);
        noCost.total = 10000;
        EmiOptionGroupingList one;
        one.CRDC = {bank("HDFC Bank", "1301", {noCost})};
        screen->configure(one, emiCardType::CRDC, "10000.00");
        EXPECT_EQ(
            std::dynamic_pointer_cast<EMIPlanBankCell>(table()->cellForRow({0, 0}))->emiMsgLbl.lock()->text(),
            localized("No Cost") + " " + localized("EMI_STARTING_AT") + " " + c.sign + "3333.33" + month());
        ASSERT_TRUE(table()->selectRow(0, 0));
        ASSERT_TRUE(table()->selectRow(0, 1));
        auto cell = std::dynamic_pointer_cast<EMIOptionPlansCell>(table()->cellForRow({0, 1}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->planName.lock()->attributedText().string(), "3 " + localized("MONTHS") + " (" +
                                                                        c.sign + " 3333.33" + month() +
                                                                        ") @ " + localized("No Cost"));
        EXPECT_EQ(cell->discountMsgLbl.lock()->text(), localized("YOU_PAY_TOTAL_OF") + c.sign + "10000.0" +
                                                           localized("INSTEAD_OF") + c.sign + "10204.5");
        EXPECT_EQ(cell->processingMsgLbl.lock()->attributedText().string(),
                  localized("PROCESSING_FEE_OF") + c.sign + " 199" + localized("GST_CHARGED_BY_BANK"));
        EXPECT_EQ(cell->emiPerMonthAmountLbl.lock()->text(), c.sign + " 3333.33 ");
        EXPECT_EQ(cell->interestAmountLbl.lock()->text(), c.sign + " 204.5");
        EXPECT_EQ(cell->payableAmountLbl.lock()->text(), c.sign + " 10000.0");
    }
}

// The figures the screen computes itself are whole paise, shown in the plain form: no binary noise,
// and a whole figure keeps its ".0".
TEST_F(EMIPlanTableTest, ComputedFiguresAreWholePaiseInThePlainForm) {
    const struct {
        const char* amount;
        std::optional<double> emiDiscount, cashBack;
        const char* net;
        const char* insteadOf;  // the no-cost "instead of" sum; empty for a discount plan
    } cases[] = {
        {"2999.99", 0.01, std::nullopt, "2999.98", "3000.0"},
        {"2999.99", 90, std::nullopt, "2909.99", "3089.99"},
        {"2999.98", 90, std::nullopt, "2909.98", "3089.98"},
        {"10000.00", 500, std::nullopt, "9500.0", "10500.0"},
        {"0.3", 0.1, std::nullopt, "0.2", "0.4"},
        {"0.2", 0.1, std::nullopt, "0.1", "0.3"},
        {"1000.10", std::nullopt, 0.2, "999.9", ""},
        {"100.7", std::nullopt, 0.1, "100.6", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + (c.emiDiscount ? " no cost" : " discount"));
        EmiPlanDetail p = plan(10, "3", c.emiDiscount);
        p.tenureDiscType = "discount";
        p.cashBackAmt = c.cashBack;
        EmiOptionGroupingList one;
        one.CRDC = {bank("HDFC Bank", "1301", {p})};
        screen->configure(one, emiCardType::CRDC, c.amount);
        ASSERT_TRUE(table()->selectRow(0, 0));
        ASSERT_TRUE(table()->selectRow(0, 1));
        ASSERT_FALSE(owner->netAmounts.empty());
        EXPECT_EQ(owner->netAmounts.back().at("netAmt"), c.net);
        EXPECT_EQ(owner->netAmounts.back().at("grossAmt"), c.amount);
        if (*c.insteadOf) {
            auto cell = std::dynamic_pointer_cast<EMIOptionPlansCell>(table()->cellForRow({0, 1}));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(
                cell->discountMsgLbl.lock()->text().ends_with(localized("INSTEAD_OF") + rupee + c.insteadOf))
                << cell->discountMsgLbl.lock()->text();
        }
    }
}

TEST_F(EMIPlanTableTest, CardModeShowsTheOneBankAndGatesPaymentOnTheConsent) {
    const EMIOptionCardNamePOJO hdfc = bank("HDFC Bank", "1301", {plan(3400, "3"), plan(1700, "6")});
    owner->si = {"FIXED", "Monthly", "12", "500.00"};
    screen->siAutoCheckSetting = " y ";
    screen->isPaymentOptionCard = true;
    screen->configure(hdfc, "10000.00", true, "n");
    EXPECT_TRUE(screen->collectionView.lock()->isHidden());
    EXPECT_TRUE(screen->searchBankV.lock()->isHidden());
    EXPECT_EQ(table()->numberOfRows(0), 3) << "the bank arrives expanded";
    EXPECT_FALSE(screen->siHolderV.lock()->isHidden());
    EXPECT_EQ(screen->siCardCheckFlag, "Y");
    EXPECT_EQ(screen->siMsgLbl.lock()->text(),
              localized("ENABLE_RECURR_PAYMENT") + "INR 500.00 for 12 Monthly.");

    // A plan goes back to the owner to be priced with the card; pay reads "PAY_NOW".
    ASSERT_TRUE(table()->selectRow(0, 2));
    EXPECT_EQ(owner->chosen, std::vector<std::string>{"1301/6/CRDC"});
    EXPECT_TRUE(owner->netAmounts.empty());
    EXPECT_EQ(owner->title, PayButtonTitleKind::payNow);
    EXPECT_TRUE(screen->checkSIConsent());

    // Cleared while the merchant needs the consent: the alert, and the gate refuses until it is ticked.
    ASSERT_TRUE(screen->siBtn.lock()->tap());
    EXPECT_EQ(owner->alerts, std::vector<std::string>{localized("CONSENT_FOR_SI")});
    EXPECT_FALSE(screen->checkSIConsent());
    EXPECT_EQ(owner->alerts.size(), 2u);
    ASSERT_TRUE(screen->siBtn.lock()->tap());
    EXPECT_TRUE(screen->checkSIConsent());
    EXPECT_EQ(screen->selectedPlanInfo().siConsent, "Y");

    // A frequency that makes the instruction not apply hides the box, and the gate passes.
    for (const char* frequency : {" One Time ", "as-presented"}) {
        SCOPED_TRACE(frequency);
        owner->si.siFrequencyType = frequency;
        auto other = show<EMIPlanViewController>();
        other->siAutoCheckSetting = "N";
        other->isPaymentOptionCard = true;
        other->configure(hdfc, "10000.00", true, "N");
        EXPECT_TRUE(other->siHolderV.lock()->isHidden());
        EXPECT_EQ(other->siCardCheckFlag, "");
        EXPECT_TRUE(other->checkSIConsent());
    }
}

TEST_F(EMIPlanTableTest, CardModesPlansStartAtTheTopOfTheScrollingContentAndTheFeeLineIsWhole) {
    // The shipped plans' fee in English and the checkout's faces: more than two lines' room at the
    // row's width. The language is set here, not taken from whatever the process holds: the fee
    // sentence of Hindi, Bengali, Marathi, Gujarati or Kannada fits in two lines, so there the
    // "more than 36 points" premise below fails (about 19 points needed), whatever the layout does.
    Localization().setLanguage(LanguageCode::english);
    CustomFontRegistrar::registerBundledFonts();
    EmiPlanDetail six = plan(1700, "6");
    six.emiProcessingFee = "19.90";
    const EMIOptionCardNamePOJO hdfc = bank("HDFC Bank", "1301", {plan(3400, "3"), six});
    screen->isPaymentOptionCard = true;
    screen->configure(hdfc, "10000.00", false, "");
    // What the idle run queues (the table fitted to its rows, rows made anew) is laid out too, as the
    // next display pass would, before anything is measured.
    const auto layOut = [&] {
        screen->view()->layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        screen->view()->layoutIfNeeded();
    };
    layOut();
    auto content = screen->scrollViewContentV.lock();
    EXPECT_EQ(table()->convert(kit::Point{0, 0}, content.get()), (kit::Point{0, 0}));
    EXPECT_EQ(content->frame().height(), table()->frame().height()) << "the content follows the table";
    EXPECT_EQ(screen->scrollView.lock()->frame().minY(), 0);

    ASSERT_TRUE(table()->selectRow(0, 2));
    layOut();
    auto cell = std::dynamic_pointer_cast<EMIOptionPlansCell>(table()->cellForRow({0, 2}));
    ASSERT_TRUE(cell);
    auto fee = cell->processingMsgLbl.lock();
    EXPECT_NE(fee->text().find("19.90"), std::string::npos);
    // Whole: the label itself lays the text out on all the lines it needs at its width (a label of
    // one or two lines would not), its frame holds them, and the row holds all of it.
    const double needed = kit::measureText(fee->attributedText(), fee->frame().width()).height;
    EXPECT_GT(needed, 36) << "a fee line taller than two lines' room, in " << frameText(fee->frame());
    EXPECT_EQ(fee->numberOfLines(), 0);
    EXPECT_GE(fee->sizeThatFits(kit::Size{fee->frame().width(), 0}).height, needed);
    EXPECT_TRUE(showsWholeText(*fee)) << frameText(fee->frame());
    EXPECT_LE(needed, fee->frame().height());
    const kit::Point feeBottom = fee->convert(kit::Point{0, fee->frame().height()}, cell.get());
    EXPECT_LE(feeBottom.y, cell->frame().height());
    EXPECT_LE(cell->holderStackView.lock()->frame().maxY(), cell->frame().height());
    EXPECT_EQ(content->frame().height(), table()->frame().height());
}

// The bank row's starting-at line, a chosen plan's lines, its figures' titles and the group tabs read
// whole in every language: the plan's name, the total line, the upfront discount and the fee take the
// lines they need and the row grows with them.
TEST_F(EMIPlanTableTest, AChosenPlansLinesAndTheTabsAreWholeInEveryLanguage) {
    CustomFontRegistrar::registerBundledFonts();
    EmiPlanDetail noCost = plan(16.67, "6", 4);
    noCost.total = 100.02;
    noCost.emiProcessingFee = "19.90";
    EmiPlanDetail regular = plan(17.35, "6");
    regular.total = 104.1;
    regular.tenureDiscType = "Discount";
    regular.cashBackAmt = 3;
    groups.CRDC = {bank("HDFC Bank", "1301", {noCost, regular})};
    groups.DBCRD = {bank("SBI", "1401", {plan(20, "6")}, "DBCRD")};
    groups.CRDLES = {bank("Zest", "1501", {plan(20, "3")}, "CRDLES")};
    groups.NoCost = {bank("HDFC Bank", "1301", {noCost}, "CRDC")};
    // Four tabs: as many as the strip shows across.
    groups.PL = std::vector<EMIOptionCardNamePOJO>{};
    for (LanguageCode language : allLanguageCodes) {
        Localization().setLanguage(language);
        auto plans = show<EMIPlanViewController>();
        plans->configure(groups, emiCardType::CRDC, "100.00");
        const auto layOut = [&] {
            plans->view()->layoutIfNeeded();
            kit::MainQueue::shared().runUntilIdle();
        };
        layOut();
        auto tabs = plans->collectionView.lock();
        ASSERT_EQ(tabs->numberOfItems(0), 4) << rawValue(language);
        for (int i = 0; i < 4; ++i) {
            auto tab = std::dynamic_pointer_cast<CardTypeCell>(tabs->cellForItem({0, i}));
            ASSERT_TRUE(tab) << rawValue(language);
            auto title = tab->optionName.lock();
            EXPECT_TRUE(showsWholeText(*title))
                << rawValue(language) << ": " << title->text() << " in " << frameText(title->frame());
            EXPECT_LE(title->frame().maxX(), tab->frame().width()) << rawValue(language);
        }
        auto table = plans->tableView.lock();
        auto bankRow = std::dynamic_pointer_cast<EMIPlanBankCell>(table->cellForRow({0, 0}));
        ASSERT_TRUE(bankRow);
        auto message = bankRow->emiMsgLbl.lock();
        EXPECT_TRUE(showsWholeText(*message))
            << rawValue(language) << ": " << message->text() << " in " << frameText(message->frame());
        EXPECT_LE(message->frame().maxY(), bankRow->frame().height()) << rawValue(language);
        ASSERT_TRUE(table->selectRow(0, 0)) << "the bank's plans open";
        for (int row : {1, 2}) {
            const std::string where = std::string(rawValue(language)) + " plan " + std::to_string(row);
            ASSERT_TRUE(table->selectRow(0, row)) << where;
            layOut();
            auto cell = std::dynamic_pointer_cast<EMIOptionPlansCell>(table->cellForRow({0, row}));
            ASSERT_TRUE(cell) << where;
            for (const auto& weak :
                 {cell->planName, cell->emipermonthTitle, cell->interestTitleLbl, cell->yousaveLbl,
                  cell->payableTitleLbl, cell->payableAmountLbl, cell->discountMsgLbl,
                  cell->upfrontDiscountLbl, cell->processingMsgLbl}) {
                auto label = weak.lock();
                if (label->isHidden() || label->superview()->isHidden()) continue;
                EXPECT_TRUE(showsWholeText(*label))
                    << where << ": " << label->text() << " in " << frameText(label->frame());
                const kit::Point bottom = label->convert(kit::Point{0, label->frame().height()}, cell.get());
                EXPECT_LE(bottom.y, cell->holderStackView.lock()->frame().maxY())
                    << where << ": " << label->text();
            }
            EXPECT_FALSE(overlap(cell->discountMsgLbl.lock()->frame(), cell->discountStackV.lock()->frame()))
                << where;
            EXPECT_FALSE(
                overlap(cell->upfrontDiscountLbl.lock()->frame(), cell->processingMsgLbl.lock()->frame()))
                << where;
            EXPECT_LE(cell->holderStackView.lock()->frame().maxY(), cell->frame().height()) << where;
        }
        plans->view()->removeFromSuperview();
    }
    Localization().setLanguage(LanguageCode::english);
}

// ---- The EMI card ----

// 15 March 2026, noon UTC.
std::chrono::system_clock::time_point march2026() {
    return std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12);
}

ValidateCardModel lookedUp(const std::string& brand, int length = 16, std::optional<int> cvv = std::nullopt) {
    CardDetails details;
    details.cardBrand = brand;
    details.cardLength = length;
    if (cvv) details.cardCvvLength = *cvv;
    return {std::nullopt, std::nullopt, ValidateCardDataClass{details}, 0};
}

class EMICardTest : public EMIScreensTest {
  protected:
    void SetUp() override {
        EMIScreensTest::SetUp();
        setenv("TZ", "UTC", 1);
        kit::setManualDate(march2026());
        screen = show<EMICardViewController>();
        hdfc = bank("HDFC Bank", "1301", {plan(1734.2, "6")});
        hdfc.emiPlanVisa = "y";
        screen->configure(hdfc, hdfc.emiPlanDetails[0], true);
    }
    void TearDown() override { kit::setManualDate(std::nullopt); }

    std::shared_ptr<UITextFieldX> number() { return screen->cardNumberTF.lock(); }
    std::string error() { return screen->cardNumberErrorLbl.lock()->text(); }
    // Typed into the number field; the lookup answers when `brand` is given.
    void typeNumber(const std::string& digits, std::optional<std::string> brand = "Visa") {
        ASSERT_TRUE(number()->becomeFirstResponder());
        number()->type(digits.substr(0, 6));
        if (brand && owner->lookupCompletion) owner->lookupCompletion(lookedUp(*brand));
        number()->type(digits.substr(6));
    }
    void typeAndEnd(const std::shared_ptr<UITextFieldX>& field, const std::string& text) {
        ASSERT_TRUE(field->becomeFirstResponder());
        field->type(text);
        field->resignFirstResponder();
    }

    std::shared_ptr<EMICardViewController> screen;
    EMIOptionCardNamePOJO hdfc;
};

TEST_F(EMICardTest, AnEligibleNumberIsLookedUpOnceAndPricedWithThePlan) {
    EXPECT_EQ(screen->totalPayableLbl.lock()->text(), "INR 10405.2");
    EXPECT_EQ(screen->emiPerMonthLbl.lock()->text(), "INR 1734.20");
    EXPECT_EQ(screen->tenureLbl.lock()->text(), "6 " + localized("MONTHS"));
    typeNumber("4111111111111111");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{"411111"});
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");
    EXPECT_EQ(error(), "");
    EXPECT_TRUE(screen->isValidCardNumber);
    // The number ended editing: the expiry is next and one charge went out with the plan's ids.
    EXPECT_TRUE(screen->monthTF.lock()->isFirstResponder());
    EXPECT_EQ(owner->charges, std::vector<std::string>{"4111111111111111|Visa|CRDC|N|OPTEMI|1301/6"});
    // Digits only.
    ASSERT_TRUE(number()->becomeFirstResponder());
    EXPECT_EQ(number()->type("a"), 0u);
}

TEST_F(EMICardTest, NumbersTheBankRefusesOrThatFailLuhnShowTheirMessagesAndAreNotPriced) {
    const std::string notAvailable = localized("EMI_NOT_AVAILABLE");
    struct Case {
        const char* name;
        std::string digits;
        std::optional<std::string> brand;
        std::optional<std::string> visaFlag, bins;
        std::optional<std::string> bankName;
        std::string message;
    };
    const Case cases[] = {
        {"refused brand", "5555555555554444", "MasterCard", "Y", "411111", "HDFC Bank",
         "HDFC Bank " + notAvailable + " mastercard " + localized("CARD") + "."},
        {"rupay never", "6521111111111110", "RuPay", "Y", "411111", std::nullopt,
         "selected bank " + notAvailable + " rupay " + localized("CARD") + "."},
        // Luhn fails: the BIN list only chooses the message, for a brand whose flag is "Y" exactly.
        {"Luhn fails, BIN listed", "4111111111111112", "Visa", "Y", "438628|411111", "HDFC Bank",
         localized("ENTER_VALID_CARD_NUMBER")},
        {"Luhn fails, BIN not listed", "4111111111111112", "Visa", "Y", "438628|", "HDFC Bank", notAvailable},
        {"Luhn fails, lower-case flag", "4111111111111112", "Visa", "y", "411111", "HDFC Bank",
         "HDFC Bank " + notAvailable + " visa " + localized("CARD") + "."},
        {"no lookup answer, empty brand", "4111111111111111", std::nullopt, "Y", "411111", "HDFC Bank",
         "HDFC Bank " + notAvailable + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->charges.clear();
        owner->lookupCompletion = nullptr;
        screen = show<EMICardViewController>();
        EMIOptionCardNamePOJO b = hdfc;
        b.emiPlanVisa = c.visaFlag;
        b.emiBins = c.bins;
        b.gtwName = c.bankName;
        screen->configure(b, b.emiPlanDetails[0], false);
        typeNumber(c.digits, c.brand);
        EXPECT_EQ(error(), c.message);
        EXPECT_FALSE(screen->isValidCardNumber);
        number()->resignFirstResponder();
        EXPECT_TRUE(owner->charges.empty());
    }
}

TEST_F(EMICardTest, ExpiryAndCVVFollowTheirRulesAndPayNeedsAWholeCard) {
    const struct {
        std::string typed, month, year;
        bool error;
    } expiries[] = {
        {"03/26", "3", "2026", false}, {"1/27", "1", "2027", false}, {"1227", "12", "2027", false},
        {"02/26", "", "", true},       {"13/30", "", "", true},      {"0/9", "", "", true},
        {"", "", "", false},
    };
    for (const auto& e : expiries) {
        SCOPED_TRACE(e.typed);
        auto field = screen->monthTF.lock();
        ASSERT_TRUE(field->becomeFirstResponder());
        field->clear();
        field->type(e.typed);
        field->resignFirstResponder();
        EXPECT_EQ(screen->expiryMonth, e.month);
        EXPECT_EQ(screen->expiryYear, e.year);
        EXPECT_EQ(screen->expiryErrorLbl.lock()->text(), e.error ? localized("ENTER_VALID_EXPIRY_DATE") : "");
    }

    // CVV: a letter is refused even where the candidate would be long enough; a fourth digit too.
    auto cvv = screen->cvvTF.lock();
    ASSERT_TRUE(cvv->becomeFirstResponder());
    EXPECT_EQ(cvv->type("12"), 2u);
    EXPECT_EQ(screen->cvvErrorLbl.lock()->text(), localized("ENTER_VALID_CVV"));
    EXPECT_EQ(cvv->type("a"), 0u);
    EXPECT_TRUE(screen->isValidCVV);
    cvv->resignFirstResponder();
    EXPECT_FALSE(screen->isValidCVV);
    EXPECT_TRUE(screen->cVV.empty());

    // Pay with one digit, then with a short CVV: refused, each with its row's message.
    typeAndEnd(screen->monthTF.lock(), "12/30");
    typeAndEnd(number(), "4");
    EXPECT_FALSE(screen->validateCardForm());
    EXPECT_EQ(error(), localized("ENTER_VALID_CARD_NUMBER"));
    ASSERT_TRUE(number()->becomeFirstResponder());
    ASSERT_TRUE(number()->clear());
    typeNumber("4111111111111111");
    typeAndEnd(screen->monthTF.lock(), "12/30");
    EXPECT_FALSE(screen->validateCardForm());
    EXPECT_EQ(screen->cvvErrorLbl.lock()->text(), localized("ENTER_VALID_CVV"));
    EXPECT_FALSE(owner->payEnabled());
    ASSERT_TRUE(cvv->becomeFirstResponder());
    cvv->type("3");
    cvv->resignFirstResponder();
    EXPECT_TRUE(owner->payEnabled());
    EXPECT_TRUE(screen->validateCardForm());
    const auto details = screen->cardDetails();
    EXPECT_EQ(details.number.reveal() + " " + details.cardName + " " + details.cvv.reveal() + " " +
                  details.expiryMonth.reveal() + "/" + details.expiryYear.reveal(),
              "4111111111111111 Visa 123 12/2030");

    // A failed charge's message stops the pay step even though the number stays valid.
    screen->showCardNumberError(std::nullopt, "Please enter valid data");
    EXPECT_FALSE(screen->validateCardForm());
    EXPECT_EQ(screen->debitOrCreditCardName, "visa");

    // Another tab leaves for the plan table; the selected one does nothing.
    screen->cardTypeArray = {emiCardType::CRDC, emiCardType::NOCOST};
    screen->collectionView.lock()->reloadData();
    screen->collectionView.lock()->selectItem(0, 0);
    screen->collectionView.lock()->selectItem(0, 1);
    EXPECT_EQ(owner->groupsTapped, std::vector<emiCardType>{emiCardType::NOCOST});
}

TEST_F(EMICardTest, TheTokeniseBoxAndTheKeyboardInset) {
    EXPECT_FALSE(screen->tokenizeView.lock()->isHidden());
    EXPECT_EQ(screen->saveCard, "");
    auto box = screen->checkBoxBtn.lock();
    ASSERT_TRUE(box->tap());
    EXPECT_EQ(screen->saveCard, "Y");
    ASSERT_TRUE(box->tap());
    EXPECT_EQ(screen->saveCard, "N");
    screen->configure(hdfc, std::nullopt, false);
    EXPECT_TRUE(screen->tokenizeView.lock()->isHidden());
    // Without a plan the summary shows the defaults.
    EXPECT_EQ(screen->totalPayableLbl.lock()->text(), " 0.0");
    EXPECT_EQ(screen->emiPerMonthLbl.lock()->text(), " 0.00");

    // A keyboard 300 high over a bottom bar 110 high: the form scrolls 190 further.
    kit::NotificationCenter::defaultCenter().post(
        kit::keyboardWillShowNotification, {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 500, 375, 300)}});
    EXPECT_EQ(screen->scrollView.lock()->contentInset().bottom, 190);
    kit::NotificationCenter::defaultCenter().post(kit::keyboardWillHideNotification);
    EXPECT_EQ(screen->scrollView.lock()->contentInset().bottom, 0);
}

// Shown as a step, the screen is shorter than the window, with the checkout's bottom bar (drawn
// before it) below: the form scrolls between the step's top and its footer, and nothing of it is
// drawn below the step.
TEST_F(EMICardTest, TheFormScrollsWithinTheStepAboveItsFooter) {
    CustomFontRegistrar::registerBundledFonts();
    screen->view()->removeFromSuperview();
    auto bar = std::make_shared<kit::Label>();
    bar->setIdentifier("orderAmtLbl");
    bar->setFrame(kit::Rect(16, 782, 120, 24));
    bar->setText(rupee + " 100.0");
    auto steps = std::make_shared<kit::View>(kit::Rect(0, 140, 390, 596));
    window->addSubview(bar);
    window->addSubview(steps);
    auto card = std::make_shared<EMICardViewController>();
    card->delegate = owner;
    card->commonDelegate = owner;
    auto root = card->view();
    steps->addSubview(root);
    root->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({root->leadingAnchor().constraintEqualTo(steps->leadingAnchor()),
                                     root->trailingAnchor().constraintEqualTo(steps->trailingAnchor()),
                                     root->topAnchor().constraintEqualTo(steps->topAnchor()),
                                     root->bottomAnchor().constraintEqualTo(steps->bottomAnchor())});
    card->configure(hdfc, hdfc.emiPlanDetails[0], true);
    window->layoutIfNeeded();

    auto scroll = card->scrollView.lock();
    auto footer = card->termAndConditionsStackV.lock();
    EXPECT_EQ(frameText(root->frame()), "(0, 0, 390, 596)");
    EXPECT_EQ(frameText(footer->frame()), "(0, 561, 390, 35)");
    EXPECT_EQ(frameText(scroll->frame()), "(0, 0, 390, 561)");
    for (const auto& part : root->subviews())
        EXPECT_TRUE(part->frame().minY() >= 0 && part->frame().maxY() <= 596)
            << part->identifier() << " " << frameText(part->frame());
    // The whole form is within the scroll view's reach.
    EXPECT_GE(scroll->contentSize().height, card->tokenizeView.lock()->frame().maxY());
    for (const auto& fault : textFaults(*window)) ADD_FAILURE() << fault.line();
}

// The plan summary's titles and figures read whole in every language; the summary grows with them
// and the form under it moves down.
TEST_F(EMICardTest, TheSummarysFiguresAreWholeInEveryLanguage) {
    CustomFontRegistrar::registerBundledFonts();
    for (LanguageCode language : allLanguageCodes) {
        Localization().setLanguage(language);
        const std::string where(rawValue(language));
        auto card = show<EMICardViewController>();
        card->configure(hdfc, hdfc.emiPlanDetails[0], true);
        card->view()->layoutIfNeeded();
        auto summary = card->stackView.lock();
        for (const auto& [title, value] : {std::pair{card->tenureTitle, card->tenureLbl},
                                           std::pair{card->emiPerMonthTitle, card->emiPerMonthLbl},
                                           std::pair{card->totalPayableTitle, card->totalPayableLbl}}) {
            for (const auto& label : {title.lock(), value.lock()}) {
                EXPECT_TRUE(showsWholeText(*label))
                    << where << ": " << label->text() << " in " << frameText(label->frame());
                EXPECT_LE(label->frame().maxY(), summary->frame().height()) << where;
            }
            EXPECT_LE(title.lock()->frame().maxY(), value.lock()->frame().minY()) << where;
        }
        EXPECT_GE(card->addNewCardLbl.lock()->frame().minY(), summary->frame().maxY()) << where;
        card->view()->removeFromSuperview();
    }
    Localization().setLanguage(LanguageCode::english);
}

TEST_F(EMICardTest, APastedNumberGetsItsLookupAndTheAnswerChecksItAgain) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    EXPECT_FALSE(number()->paste("41111111111111112222"));  // over-long: cut to 16, the paste refused
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{"411111"});
    // Before the answer the brand is empty, so the number is not eligible.
    EXPECT_FALSE(screen->isValidCardNumber);
    owner->lookupCompletion(lookedUp("VISA", 16));
    EXPECT_TRUE(screen->isValidCardNumber);
    EXPECT_EQ(error(), "");
    EXPECT_EQ(screen->cvvLength, 3);
}

// ---- Bank logos ----

TEST_F(EMIScreensTest, ABankPictureThatIsFoundButCannotBeReadCountsAsMissing) {
    // A cached picture of the bank that is there when looked for but yields nothing when read, as
    // one another clean-up removed in between would.
    TempFolder folder;
    kit::FileManager::setTemporaryDirectory(folder.path());
    struct Restore {
        ~Restore() { kit::FileManager::setTemporaryDirectory(std::nullopt); }
    } restore;
    std::filesystem::create_directories(KRVUtilities::cacheFolder());
    ASSERT_TRUE(
        kit::FileManager::writeBytes(KRVUtilities::cacheFile("KOTAK"), std::string_view("gone")).ok());
    ASSERT_TRUE(KRVUtilities::imagePath("KOTAK", "jpg"));
    EMIOptionCardNamePOJO kotak = bank("Kotak Mahindra Bank", "1304", {plan(3400, "3")});
    kotak.emiShortBankName = " KOTAK ";

    auto plans = show<EMIPlanViewController>();
    EmiOptionGroupingList groups;
    groups.CRDC = {kotak};
    plans->configure(groups, emiCardType::CRDC, "10000.00");
    auto row = std::dynamic_pointer_cast<EMIPlanBankCell>(plans->tableView.lock()->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->logoImageV.lock()->isHidden());
    EXPECT_FALSE(row->logoNameLbl.lock()->isHidden());
    EXPECT_EQ(row->logoNameLbl.lock()->text(), "KMB");

    auto card = show<EMICardViewController>();
    card->configure(kotak, kotak.emiPlanDetails[0], true);
    auto logo = card->bankLogoV.lock()->image();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->snapshotName(), "text:\"KMB\"");
}

}  // namespace
}  // namespace korvanta::testing
