// The payment-option list: what its rows show (title, badge, the brand, bank or app icons in their
// order, the tinted option icon), the hidden in-app UPI block, and a tap handing the code over.
#include <gtest/gtest.h>

#include <filesystem>

#include "Checkout/CheckoutFixture.h"
#include "Golden.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "korvanta/PaymentModes/PaymentOptionCell.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/PaymentModes/QuivoUPIAccountCell.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

// Stands in for the checkout screen. It supplies the UPI apps whose icons the UPI row shows, and
// records what the list reports: the selected codes in tap order, repeats included, and the number
// of Quivo UPI starts.
class FakeOptionsDelegate : public PaymentOptionsControllerDelegate {
  public:
    const std::vector<CardNameObjectPOJO>& currentUPIOptionArray() const override { return upiApps; }
    void paymentOptionSelected(const std::string& code) override { selected.push_back(code); }
    void startQuivoUPI() override { ++quivoStarts; }

    std::vector<CardNameObjectPOJO> upiApps;
    std::vector<std::string> selected;
    int quivoStarts = 0;
};

// Arguments left out stay absent rather than becoming empty strings. Card brands need just the
// name, while the bank rows also use the display name, the short name and the type.
CardNameObjectPOJO entry(std::optional<std::string> name,
                         std::optional<std::string> displayName = std::nullopt,
                         std::optional<std::string> shortName = std::nullopt,
                         std::optional<std::string> type = std::nullopt) {
    CardNameObjectPOJO e;
    e.card_name = std::move(name);
    e.card_display_name = std::move(displayName);
    e.card_display_short_name = std::move(shortName);
    e.pay_opt_type = std::move(type);
    return e;
}

// Takes code and title first for readable test rows, then reorders them for the aggregate, where
// the cards come first. The fourth member is left absent, so a change in the struct's member order
// has to be followed here.
UpdatedPaymentOptions option(std::optional<std::string> code, std::optional<std::string> title,
                             std::optional<std::vector<CardNameObjectPOJO>> cards = std::nullopt,
                             std::optional<int64_t> promos = std::nullopt) {
    return UpdatedPaymentOptions{std::move(cards), std::move(code), std::move(title), std::nullopt, promos};
}

class PaymentOptionsListTest : public testing::CheckoutFixture {
  protected:
    // A fresh screen with these rows, loaded and laid out the way the checkout screen shows it.
    std::shared_ptr<PaymentOptionsViewController> show(std::vector<UpdatedPaymentOptions> rows,
                                                       bool promotions = true, bool withDelegate = true) {
        auto screen = std::make_shared<PaymentOptionsViewController>();
        // Loads the view before the delegate and the rows are set, so both reach a screen that
        // already has its table.
        screen->view();
        if (withDelegate) screen->delegate = owner;
        screen->paymentOptnsArray = std::move(rows);
        screen->isPromoSettingEnable = promotions;
        // Layout comes after the rows and the promotion switch are in place, and the main queue is
        // then drained so that work queued by the layout is done before a test looks at cells or
        // heights.
        screen->view()->layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        return screen;
    }

    // Gives null when there is no cell at that row or it is of another class, so callers assert on
    // the result before they rely on it.
    static std::shared_ptr<PaymentOptionCell> cell(const PaymentOptionsViewController& screen, int row) {
        return std::dynamic_pointer_cast<PaymentOptionCell>(screen.tableView.lock()->cellForRow({0, row}));
    }

    // The icon views from 1 to 3 as their image's file name, "-" for a hidden view.
    static std::vector<std::string> iconViews(const PaymentOptionCell& c) {
        std::vector<std::string> out;
        const std::pair<std::weak_ptr<kit::View>, std::weak_ptr<kit::ImageView>> views[] = {
            {c.icon1View, c.icon1Image}, {c.icon2View, c.icon2Image}, {c.icon3View, c.icon3Image}};
        // A hidden frame gives "-" even if its image view still holds a picture. A visible frame
        // without a picture gives "(none)", so an empty circle on screen cannot pass for a hidden
        // one.
        for (const auto& [frame, image] : views) {
            auto shown = image.lock()->image();
            out.push_back(frame.lock()->isHidden() ? "-" : shown ? shown->snapshotName() : "(none)");
        }
        return out;
    }

    std::shared_ptr<FakeOptionsDelegate> owner = std::make_shared<FakeOptionsDelegate>();
};

TEST_F(PaymentOptionsListTest, LoadingPreparesTheHiddenUPIBlockAndShowsTheRowsAndFooter) {
    auto screen =
        show({option("OPTCRDC|OPTDBCRD", "card", std::vector{entry("Visa"), entry("RuPay")}, 2),
              option("OPTNBK", "Netbanking", std::vector{entry("x", "HDFC Bank", "HDFC", "OPTNBK")}),
              option("OPTBQR", "BharatQR")});
    EXPECT_TRUE(testing::matchesGolden("payment-options-list", kit::describe(screen->view())));

    // The label is cast to the base view so that all three pointers have one type, which the
    // braced list in a range-for needs.
    for (const auto& hidden : {screen->quivoUPIHolderView.lock(), screen->quivoUPITableViewHolder.lock(),
                               std::static_pointer_cast<kit::View>(screen->paymentMethodLbl.lock())})
        EXPECT_TRUE(hidden->isHidden()) << hidden->identifier();
    EXPECT_EQ(screen->quivoUPITopConstraint.lock()->constant(), 0);
    EXPECT_EQ(screen->upiTableViewHeight.lock()->constant(), 108);
    EXPECT_EQ(screen->quivoUPITitleLbl.lock()->text(), "Quivo UPI");
    EXPECT_EQ(screen->termAndConHeight.lock()->constant(), 35);
    ASSERT_TRUE(screen->termsView);
    EXPECT_EQ(screen->termsView->superview().get(), screen->termAndConditionsStackV.lock().get());
    // Three rows of 64 points and the margin under them.
    EXPECT_EQ(screen->tableviewHeightConstraint.lock()->constant(), 3 * 64 + 55);

    // Releasing the screen takes its footer out of the stack.
    auto footer = screen->termsView;
    // Holding the root view keeps the view tree alive past the screen. Without it, the footer
    // could lose its superview just because the stack was destroyed, and the check below would
    // prove nothing about the screen removing it.
    auto root = screen->view();
    screen.reset();
    EXPECT_EQ(footer->superview(), nullptr);
}

// The badge needs both the promotion switch and a count above zero. One offer reads in the
// singular, and the text ends in a blank that is part of the expected string.
TEST_F(PaymentOptionsListTest, TheBadgeCountsOffersOnlyWithPromotionsOn) {
    struct Case {
        std::optional<int64_t> promos;
        bool promotions;
        const char* badge;  // null: hidden
    };
    // Zero, an absent count and a negative one all hide the badge, and so does a count of 2 with
    // promotions off.
    const Case cases[] = {{1, true, "1 Offer "}, {2, true, "2 Offers "},        {3, true, "3 Offers "},
                          {0, true, nullptr},    {std::nullopt, true, nullptr}, {2, false, nullptr},
                          {-1, true, nullptr}};
    for (const auto& c : cases) {
        // The -99 only labels an absent count in the failure message; no case uses it as a count.
        SCOPED_TRACE(std::to_string(c.promos.value_or(-99)) + (c.promotions ? " on" : " off"));
        auto screen = show({option("OPTWLT", "Wallet", std::nullopt, c.promos)}, c.promotions);
        auto row = cell(*screen, 0);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->paymentOptionLbl.lock()->text(), "Wallet");
        auto badge = row->offersView.lock();
        EXPECT_EQ(badge->isHidden(), c.badge == nullptr);
        // For a hidden badge the text and colours are not checked, as nobody sees them.
        if (!c.badge) continue;
        EXPECT_EQ(row->offersLbl.lock()->text(), c.badge);
        const kit::Color green = *ThemeManager::shared().offersColor;
        EXPECT_EQ(row->offersLbl.lock()->textColor(), green);
        EXPECT_EQ(badge->borderColor(), green);
        // The fill is the same green at a tenth of its opacity, while text and border use it as
        // the theme gives it.
        EXPECT_EQ(badge->backgroundColor(), green.withAlphaComponent(0.1));
    }
}

TEST_F(PaymentOptionsListTest, IconsComeInTheOrderOfEachKindOfRow) {
    // These six apps come down to three icons: the two bhim entries share a short name and count
    // once, "missing app" yields no icon, then paytm-icon and UPI complete the three and HDFC
    // comes too late. The views show them in reverse, UPI in icon1 and bhim in icon3.
    owner->upiApps = {
        entry("bhim", std::nullopt, "BHIM"),           entry("BHIM", std::nullopt, "BHIM"),
        entry("missing app", std::nullopt, "Missing"), entry("paytm-icon", std::nullopt, "Paytm"),
        entry("UPI", std::nullopt, "Other"),           entry("HDFC", std::nullopt, "Fourth")};
    struct Case {
        const char* name;
        UpdatedPaymentOptions row;
        // False leaves the screen without a delegate, so a UPI row has no app list to draw on and
        // all three icon views stay hidden.
        bool withDelegate;
        std::vector<std::string> views;  // icon1View ... icon3View
    };
    // In the banks case both HDFC entries share a display name and give one icon, SBI's short name
    // yields none, and UPI, found last, stands in icon1 with HDFC after it. In the UPI case the
    // row's own "visa" entry is ignored, because the icons come from the delegate's apps.
    const Case cases[] = {
        // Brands in the table's order, not the names'; amex is the fourth brand and left out.
        {"cards by brand",
         option("OPTCRDC|OPTDBCRD", "card",
                std::vector{entry("RuPay"), entry("Amex"), entry("MasterCard"), entry("Visa")}),
         true,
         {"rupay.jpg", "mastercard.jpg", "visa.jpg"}},
        {"one icon per brand",
         option("OPTCRDC|OPTDBCRD", "card", std::vector{entry("Visa"), entry("visa"), entry("Unknown Card")}),
         true,
         {"visa.jpg", "-", "-"}},
        {"two icons",
         option("OPTCRDC|OPTDBCRD", "card", std::vector{entry("JCB"), entry("Diners")}),
         true,
         {"jcb.jpg", "diners.jpg", "-"}},
        // Banks by their short names, one per display name.
        {"banks",
         option(
             "OPTNBK", "Netbanking",
             std::vector{entry("hdfc net", "HDFC Bank", "HDFC", "OPTNBK"),
                         entry("hdfc corp", "HDFC Bank", "HDFC", "OPTNBK"),
                         entry("sbi", "SBI", "No Logo", "OPTNBK"), entry("upi", "Other", "UPI", "OPTNBK")}),
         true,
         {"UPI.jpg", "HDFC.jpg", "-"}},
        {"wallets by name",
         option("OPTWLT", "Wallet", std::vector{entry("paytm-icon", "Paytm")}),
         true,
         {"paytm-icon.jpg", "-", "-"}},
        // The apps found on the device, once per short name, the first three.
        {"upi apps",
         option("OPTUPI", "UPI", std::vector{entry("visa")}),
         true,
         {"UPI.jpg", "paytm-icon.jpg", "bhim.jpg"}},
        {"upi without a delegate", option("OPTUPI", "UPI"), false, {"-", "-", "-"}},
        {"no entries", option("OPTPL", "Paylater"), true, {"-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = show({c.row}, true, c.withDelegate);
        auto row = cell(*screen, 0);
        ASSERT_TRUE(row);
        EXPECT_EQ(iconViews(*row), c.views);
        const auto frame = row->icon1View.lock();
        // Half the width as corner radius makes the frame a circle. It is checked for every case,
        // including those where the frame is hidden.
        EXPECT_EQ(frame->cornerRadius(), frame->frame().width() / 2);
        EXPECT_EQ(frame->borderColor(), ThemeManager::shared().borderColor);
    }
}

// The first build finds no picture for either bank. The test then puts one where a download for
// the short name "LateBank" would be cached, and the rebuilt row must pick it up from there.
TEST_F(PaymentOptionsListTest, ABankPictureDownloadedAfterTheRowsWereBuiltShowsWhenTheyAreBuiltAgain) {
    auto screen = show({option("OPTNBK", "Netbanking",
                               std::vector{entry("late", "Late Bank", "LateBank", "OPTNBK"),
                                           entry("sbi", "SBI", "No Logo", "OPTNBK")})});
    EXPECT_EQ(iconViews(*cell(*screen, 0)), (std::vector<std::string>{"-", "-", "-"}));

    const auto download = KRVUtilities::cacheFile("LateBank");
    std::filesystem::create_directories(download.parent_path());
    // The bundled HDFC picture serves as the downloaded file. By default copy_file fails when the
    // target exists, so the cache must not hold a LateBank picture yet.
    std::filesystem::copy_file(*KRVUtilities::imagePath("HDFC", "jpg"), download);
    // The row is rebuilt and the queue drained before the cell is fetched again; the cell read
    // earlier belongs to the first build.
    screen->tableView.lock()->reloadData();
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(iconViews(*cell(*screen, 0)),
              (std::vector<std::string>{download.filename().string(), "-", "-"}));
}

TEST_F(PaymentOptionsListTest, TheOptionIconIsTintedInTheAppColourExceptBharatQR) {
    struct Case {
        std::optional<std::string> code;
        const char* image;
        std::optional<std::string> appColor;
        std::optional<kit::Color> tint;
    };
    const kit::Color brand = *colorWithHex("#1F46BD");
    // An order without an app colour falls back to the brand colour, and "#FF0000" gives pure red.
    // BharatQR keeps its picture untinted even with an app colour set. The combined card code is
    // used whole as a file name, bar included.
    const Case cases[] = {
        {"OPTNBK", "OPTNBK.jpg", std::nullopt, brand},
        {"OPTNBK", "OPTNBK.jpg", "#FF0000", kit::Color(1, 0, 0)},
        {"OPTBQR", "OPTBQR.jpg", "#FF0000", std::nullopt},
        {"OPTCRDC|OPTDBCRD", "OPTCRDC|OPTDBCRD.jpg", std::nullopt, brand},
        {"OPTPTM", "bank-card.jpg", std::nullopt, brand},  // a code without a picture of its own
        {std::nullopt, "bank-card.jpg", std::nullopt, brand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("(absent)"));
        KorvantaOrder order = sampleOrder();
        order.appColor = c.appColor;
        // The order is made current before the screen is built, because the rows take their tint
        // from it as they are made.
        setCurrentOrder(order);
        auto screen = show({option(c.code, "x")});
        auto image = cell(*screen, 0)->cardImgView.lock()->image();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->snapshotName(), c.image);
        EXPECT_EQ(image->tintColor(), c.tint);
        EXPECT_TRUE(image->hasPixels());
    }
}

TEST_F(PaymentOptionsListTest, ATapHandsTheRowsCodeToTheCheckoutScreenOnce) {
    auto screen =
        show({option("OPTNBK", "Netbanking"), option(std::nullopt, "untitled"), option("OPTUPI", "UPI")});
    auto table = screen->tableView.lock();
    // The rows are tapped in the order 2, 1, so the recorded codes prove tap order rather than row
    // order. The row without a code still reports, as an empty string.
    ASSERT_TRUE(table->selectRow(0, 2));
    ASSERT_TRUE(table->selectRow(0, 1));
    EXPECT_EQ(owner->selected, (std::vector<std::string>{"OPTUPI", ""}));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);  // the list keeps no selection

    // An accounts row shows the account and a tap on it does nothing.
    Account hdfc, unnamed;
    hdfc.bankName = "HDFC Bank";
    hdfc.maskedAccountNumber = "XXXX1234";
    unnamed.maskedAccountNumber = "XXXX9";
    screen->linkedAccounts = {hdfc, unnamed};
    auto accounts = screen->quivoUPITableView.lock();
    // The accounts are assigned after the screen was laid out, so the table has to be reloaded
    // before it has cells for them.
    accounts->reloadData();
    auto account = std::dynamic_pointer_cast<QuivoUPIAccountCell>(accounts->cellForRow({0, 0}));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->accountNumberLbl.lock()->text(), "HDFC Bank \u2022 XXXX1234");
    EXPECT_EQ(account->selectImageV.lock()->image()->snapshotName(), "checked-trans.jpg");
    accounts->selectRow(0, 1);
    screen->actionForAddBankAccount();
    // Still the two codes from the option rows: neither the account tap nor the add-account action
    // reached the delegate, and the start count of 0 below confirms it for Quivo UPI.
    EXPECT_EQ(owner->selected.size(), 2u);
    EXPECT_EQ(owner->quivoStarts, 0);
    screen->actionForQUIVOUPI();
    EXPECT_EQ(owner->quivoStarts, 1);

    // Without a delegate a tap is ignored.
    auto orphan = show({option("OPTNBK", "Netbanking")}, true, false);
    // The tap has to return normally with no delegate set, and the owner keeps just the two codes
    // it had.
    orphan->tableView.lock()->selectRow(0, 0);
    EXPECT_EQ(owner->selected.size(), 2u);
}

}  // namespace
}  // namespace korvanta
