// The wallet and pay-later lists: a chosen provider priced once (never when it is down), the pay
// button it leaves, the pay-later card field checked as it is typed, and what a reused row forgets.
#include <gtest/gtest.h>

#include <filesystem>

#include "Checkout/CheckoutFixture.h"
#include "TextFit.h"
#include "kit/Bundle.h"
#include "kit/Dispatch.h"
#include "kit/Window.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

class FakeCheckout : public WalletViewControllerDelegate, public CommonDelegate {
  public:
    void getChargeForWallet(const std::optional<CardNameObjectPOJO>& option) override {
        charged.push_back(option ? option->card_name.value_or("") : "<none>");
    }
    void setPayButtonTitle(PayButtonTitleKind kind) override { titles.push_back(kind); }

    std::vector<std::string> charged;
    std::vector<PayButtonTitleKind> titles;
};

CardNameObjectPOJO provider(std::string name, std::string status = "ACTI", std::string message = "") {
    CardNameObjectPOJO e;
    e.card_name = name;
    e.card_display_name = name;
    e.account_status = std::move(status);
    e.card_status_message = std::move(message);
    return e;
}

class WalletListTest : public testing::CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        owner->payBtn = payButton;
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        kit::Bundle::setMainResourcesPath(std::nullopt);
        CheckoutFixture::TearDown();
    }

    std::shared_ptr<WalletViewController> show(bool payLater) {
        screen = std::make_shared<WalletViewController>();
        screen->view();
        screen->delegate = owner;
        screen->commonDelegate = owner;
        screen->isPayLater = payLater;
        screen->cardOptionsArray = {provider("Simpl"), provider("Lazy Pay"),
                                    provider("Zest", "Down", downMessage)};
        window->addSubview(screen->view());
        screen->view()->layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        payButton->setEnabled(true);
        payButton->setAlpha(1.0);
        return screen;
    }
    std::shared_ptr<WalletTableViewCell> row(int index) const {
        return std::dynamic_pointer_cast<WalletTableViewCell>(
            screen->walletTableView.lock()->cellForRow(kit::IndexPath{0, index}));
    }
    bool tap(int index) const { return screen->walletTableView.lock()->selectRow(0, index); }

    // Small pictures under the names the card field shows, in a bundle of the test's own.
    void useCardIcons() {
        const auto images = folder / "resources" / "Images";
        std::filesystem::create_directories(images);
        for (const char* name : {"bank-card", "visa", "amex", "kr_unknown"}) {
            auto picture = kit::Image::fromText(name, kit::Font::system(10), kit::Color::black());
            ASSERT_TRUE(picture.ok());
            ASSERT_TRUE(picture->writePNG((images / (std::string(name) + ".jpg")).string()).ok());
        }
        kit::Bundle::setMainResourcesPath(folder / "resources");
    }
    static std::string iconName(const WalletTableViewCell& cell) {
        const auto image = cell.cardImageView.lock()->image();
        if (!image || image->name().empty()) return "";
        return std::filesystem::path(image->name()).stem().string();
    }

    // The status message of the third provider, which is down.
    std::string downMessage = "Zest is resting";
    std::shared_ptr<FakeCheckout> owner = std::make_shared<FakeCheckout>();
    std::shared_ptr<kit::Button> payButton = std::make_shared<kit::Button>();
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<WalletViewController> screen;
};

TEST_F(WalletListTest, AChosenProviderIsPricedOnceUnlessItIsDown) {
    struct Case {
        const char* name;
        bool payLater;
        int rowIndex;
        std::vector<std::string> charged;
        PayButtonTitleKind title;
        std::string error;
    };
    const Case cases[] = {
        {"wallet", false, 1, {"Lazy Pay"}, PayButtonTitleKind::payNow, ""},
        {"pay later", true, 0, {"Simpl"}, PayButtonTitleKind::proceedToPay, ""},
        {"down, in another case", false, 2, {}, PayButtonTitleKind::payNow, "Zest is resting\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->charged.clear();
        owner->titles.clear();
        show(c.payLater);
        ASSERT_TRUE(tap(c.rowIndex));
        EXPECT_EQ(owner->charged, c.charged);
        EXPECT_EQ(owner->titles, std::vector<PayButtonTitleKind>{c.title});
        // Enabled only by the charge result, which the checkout screen applies.
        EXPECT_FALSE(payButton->isEnabled());
        EXPECT_DOUBLE_EQ(payButton->alpha(), 0.3);
        auto chosen = row(c.rowIndex);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->errorLbl.lock()->text(), c.error);
        EXPECT_EQ(chosen->cardNumberHolderView.lock()->isHidden(), !c.payLater);
        EXPECT_TRUE(chosen->mobileHolderView.lock()->isHidden());
        EXPECT_TRUE(row(c.rowIndex == 0 ? 1 : 0)->cardNumberHolderView.lock()->isHidden());
        EXPECT_EQ(screen->selectedOption()->card_name,
                  screen->cardOptionsArray[size_t(c.rowIndex)].card_name);
    }
    // Repricing after an offer change passes the chosen entry again; no entry does nothing.
    owner->charged.clear();
    screen->selectOption(screen->selectedOption());
    screen->selectOption(std::nullopt);
    EXPECT_TRUE(owner->charged.empty()) << "the chosen provider is down";
}

// A chosen row is as tall as the parts it shows, so that they lie inside it and not under the next row:
// the pay-later card field, and a down provider's message on as many lines as it needs at the row's
// width; hidden parts take no room.
TEST_F(WalletListTest, AChosenRowIsAsTallAsWhatItShows) {
    CustomFontRegistrar::registerBundledFonts();
    // 150 characters: four or five lines of the row's width.
    downMessage =
        "Zest is not taking payments at the moment because of scheduled maintenance on its side. "
        "Please choose another wallet or try Zest again later in a day.";
    ASSERT_EQ(downMessage.size(), 150u);
    struct Case {
        const char* name;
        bool payLater;
        int rowIndex;
        const char* part;
    };
    const Case cases[] = {
        {"pay-later card field", true, 0, "cardNumberHolderView"},
        {"down provider's message", false, 2, "errorLbl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.payLater);
        ASSERT_TRUE(tap(c.rowIndex));
        screen->view()->layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        auto chosen = row(c.rowIndex);
        ASSERT_TRUE(chosen);
        auto shown = chosen->viewWithIdentifier(c.part);
        ASSERT_TRUE(shown);
        const double top = shown->convert(kit::Point{0, 0}, chosen.get()).y;
        EXPECT_GT(shown->frame().height(), 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(top + shown->frame().height(), chosen->frame().height());
        if (auto label = std::dynamic_pointer_cast<kit::Label>(shown)) {
            EXPECT_EQ(label->numberOfLines(), 0);
            EXPECT_DOUBLE_EQ(label->frame().width(), chosen->frame().width() - (16 + 40 + 12) - 16);
            EXPECT_DOUBLE_EQ(label->frame().height(),
                             label->sizeThatFits(kit::Size{label->frame().width(), 0}).height);
            kit::Label line;
            line.setFont(label->font());
            line.setText("Zest");
            EXPECT_GT(label->frame().height(), 2 * line.intrinsicContentSize().height) << "several lines";
            EXPECT_TRUE(testing::showsWholeText(*label));
        }
        if (c.payLater) {
            // Uncovered, so a finger reaches it, and its border follows what is typed.
            auto field = chosen->cardNumberTF.lock();
            EXPECT_FALSE(field->coveringView());
            ASSERT_TRUE(field->focus());
            EXPECT_EQ(field->type("4111111111111111"), 16u);
            EXPECT_EQ(shown->borderColor(), kit::Color::green());
        }
        // The rows that show nothing below their names keep one height, and the next row starts below.
        auto other = row(1);
        ASSERT_TRUE(other);
        EXPECT_DOUBLE_EQ(other->frame().height(), 60);
        const auto table = screen->walletTableView.lock();
        EXPECT_DOUBLE_EQ(table->rectForRow({0, c.rowIndex}).maxY(),
                         table->rectForRow({0, c.rowIndex + 1 < 3 ? c.rowIndex + 1 : c.rowIndex}).minY() +
                             (c.rowIndex + 1 < 3 ? 0 : table->rectForRow({0, c.rowIndex}).height()));
    }
}

TEST_F(WalletListTest, ThePayLaterCardFieldFollowsTheCardRulesAsItIsTyped) {
    useCardIcons();
    show(true);
    ASSERT_TRUE(tap(0));
    auto cell = row(0);
    ASSERT_TRUE(cell);
    auto field = cell->cardNumberTF.lock();
    auto holder = cell->cardNumberHolderView.lock();
    const kit::Color border = *ThemeManager::shared().borderColor;

    // Six characters change nothing; the seventh sets icon, border and the brand's longest length.
    EXPECT_EQ(field->type("411111"), 6u);
    EXPECT_EQ(iconName(*cell), "bank-card");
    EXPECT_EQ(holder->borderColor(), border);
    EXPECT_EQ(cell->cardNumberLength, 16);
    EXPECT_EQ(field->type("1"), 1u);
    EXPECT_EQ(iconName(*cell), "visa");
    EXPECT_EQ(holder->borderColor(), kit::Color::red());
    EXPECT_EQ(cell->cardNumberLength, 19);
    EXPECT_EQ(field->type("111111111"), 9u);
    EXPECT_EQ(field->text(), "4111111111111111");
    EXPECT_EQ(holder->borderColor(), kit::Color::green());

    // Deleting the last character puts the plain card picture and border back.
    ASSERT_TRUE(field->clear());
    field->setText("4");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(iconName(*cell), "bank-card");
    EXPECT_EQ(holder->borderColor(), border);

    // An amex-like prefix limits the number to 15; the complete number keeps that limit.
    EXPECT_EQ(field->type("378282246310005"), 15u);
    EXPECT_EQ(iconName(*cell), "amex");
    EXPECT_EQ(cell->cardNumberLength, 15);
    EXPECT_EQ(holder->borderColor(), kit::Color::green());
    EXPECT_EQ(field->type("9"), 0u);
    EXPECT_EQ(field->text(), "378282246310005");
    EXPECT_EQ(cell->cardNumberLength, 15);

    // Digits only, whatever else is typed or pasted.
    ASSERT_TRUE(field->clear());
    EXPECT_EQ(field->type("4a1-1 \xd9\xa1"), 3u);  // the Arabic-Indic one is refused too
    EXPECT_FALSE(field->paste("1111 1111"));
    EXPECT_EQ(field->text(), "411");
}

TEST_F(WalletListTest, ARowIsCompleteWithTenMobileDigitsAndAValidCardAndForgetsThemWhenLeft) {
    // The mobile field stays hidden on both lists; the rule is checked through it all the same.
    show(true);
    ASSERT_TRUE(tap(0));
    auto cell = row(0);
    ASSERT_TRUE(cell);
    auto mobile = cell->mobileNumberTF.lock();
    auto card = cell->cardNumberTF.lock();
    card->setText("4111111111111111");
    card->doneButtonPressed();
    mobile->setText("987654321");
    mobile->doneButtonPressed();
    EXPECT_FALSE(payButton->isEnabled()) << "nine digits";
    mobile->setText("9876543210");
    mobile->doneButtonPressed();
    EXPECT_TRUE(payButton->isEnabled());
    EXPECT_DOUBLE_EQ(payButton->alpha(), 1.0);
    card->setText("4111111111111112");
    card->doneButtonPressed();
    EXPECT_FALSE(payButton->isEnabled()) << "a card number failing the Luhn test";

    // Typed numbers survive a reload of the chosen row and are dropped once another row is chosen.
    card->setText("4111111111111111");
    card->doneButtonPressed();
    screen->walletTableView.lock()->reloadData();
    EXPECT_EQ(row(0)->mobileNumberTF.lock()->text(), "9876543210");
    ASSERT_TRUE(tap(1));
    EXPECT_EQ(screen->selectedWalletCell().mobileNum, "");
    EXPECT_EQ(screen->selectedWalletCell().cardNum, "");
    for (int index : {0, 1}) {
        auto shown = row(index);
        EXPECT_EQ(shown->mobileNumberTF.lock()->text(), "");
        EXPECT_EQ(shown->cardNumberTF.lock()->text(), "");
    }

    // On the wallet list the mobile number alone completes the row.
    show(false);
    ASSERT_TRUE(tap(0));
    row(0)->mobileNumber = "9876543210";
    screen->didEnterMobileNumber(*row(0));
    EXPECT_TRUE(screen->isSelectedRowComplete());
}

TEST_F(WalletListTest, AProviderWithoutAPictureShowsItsInitialsUpperCased) {
    show(false);
    auto cell = row(1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->walletImageLbl.lock()->text(), "LP");
    EXPECT_FALSE(cell->walletImageLbl.lock()->isHidden());
    EXPECT_TRUE(cell->walletImageV.lock()->isHidden());
}

}  // namespace
}  // namespace korvanta
