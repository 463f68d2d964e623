// Module helpers: initials, flags, blank texts, payment-type and brand texts, text images, the
// image-cache clean-up, the top controller and the storyboards.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "kit/FileManager.h"
#include "kit/Window.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

TEST(ModuleHelpers, Initials) {
    const std::pair<std::string, std::string> cases[] = {
        {"Jo", "Jo"},
        {"Ramesh", "Ram"},
        {"Ramesh Kumar", "RK"},
        {"Sri Venkata Ramana Rao", "SVR"},
        {" Ramesh", "R"},  // the split keeps the empty part before the word
        {"ab", "ab"},
        {"élan vital", "év"},                                    // characters, not bytes
        {"\U0001F1EE\U0001F1F3 Shop", "\U0001F1EE\U0001F1F3S"},  // a flag is one character
        {"a  b", "ab"},  // empty parts between double spaces add nothing
        {"", ""},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(initials(name), expected) << "'" << name << "'";
}

TEST(ModuleHelpers, FlagEmoji) {
    EXPECT_EQ(flagEmoji("IN"), "\U0001F1EE\U0001F1F3");
    EXPECT_EQ(flagEmoji("US"), "\U0001F1FA\U0001F1F8");
    // Lower-case letters shift past the regional indicators: two characters, not a flag.
    EXPECT_EQ(flagEmoji("in"), "\U0001F20E\U0001F213");
    EXPECT_EQ(flagEmoji(""), "");
    // Scalars that would shift beyond Unicode are dropped.
    EXPECT_EQ(flagEmoji("\U0010FFFF"), "");
}

TEST(ModuleHelpers, TrimmedOrNil) {
    EXPECT_EQ(trimmedOrNil("  word  "), "  word  ");
    EXPECT_EQ(trimmedOrNil("x"), "x");
    EXPECT_FALSE(trimmedOrNil(""));
    EXPECT_FALSE(trimmedOrNil(" \t\n\u00A0"));
}

TEST(ModuleHelpers, CardBrandDisplayName) {
    const std::pair<std::string, std::string> cases[] = {
        {"mastercard", "MasterCard"},
        {"jcb", "JCB"},
        {"rupay", "RuPay"},
        {"visa", "Visa"},
        {"amex", "Amex"},
        {"MASTERCARD", "Mastercard"},
        {"diners club", "Diners Club"},
        {"", ""},
    };
    for (const auto& [brand, expected] : cases) EXPECT_EQ(cardBrandDisplayName(brand), expected) << brand;
}

class ModuleHelpersWithOrder : public CheckoutFixture {};

TEST_F(ModuleHelpersWithOrder, IsAllPaymentTypes) {
    EXPECT_TRUE(isAllPaymentTypes());  // no order
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true}, {"All", true},   {"all-upi", true}, {"ALL-CARD", true},
        {" A L L ", true},    {"card", false}, {"", false},       {"wallet,all-", true},
    };
    for (const auto& [type, expected] : cases) {
        KorvantaOrder order = sampleOrder();
        order.paymentType = type;
        setCurrentOrder(order);
        EXPECT_EQ(isAllPaymentTypes(), expected) << type.value_or("(absent)");
    }
}

TEST_F(ModuleHelpersWithOrder, ClearTemporaryDirectoryRemovesOnlyTheFrameworksCache) {
    const auto ours = {temporary / "KorvantaCacheImages-a", temporary / "KorvantaCacheImages-b"};
    const auto theirs = {temporary / "notes.txt", temporary / "korvantacacheimages-lower"};
    for (const auto& p : ours) ASSERT_TRUE(kit::FileManager::writeBytes(p, std::string_view("x")).ok());
    for (const auto& p : theirs) ASSERT_TRUE(kit::FileManager::writeBytes(p, std::string_view("x")).ok());
    ASSERT_TRUE(kit::FileManager::createDirectory(temporary / "KorvantaCacheImages-dir").ok());

    clearTemporaryDirectory();

    for (const auto& p : ours) EXPECT_FALSE(kit::FileManager::fileExists(p)) << p;
    EXPECT_FALSE(kit::FileManager::fileExists(temporary / "KorvantaCacheImages-dir"));
    for (const auto& p : theirs) EXPECT_TRUE(kit::FileManager::fileExists(p)) << p;
}

TEST_F(ModuleHelpersWithOrder, ClearTemporaryDirectoryLeavesTheSharedFolderAlone) {
    // No override: the cache lives in a folder of its own inside the shared one.
    kit::FileManager::setTemporaryDirectory(std::nullopt);
    const char* saved = std::getenv("TMPDIR");
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TMPDIR", temporary.c_str(), 1);

    const auto mine = kit::FileManager::temporaryDirectory() / "KorvantaCacheImages-a";
    const auto anotherProcess = temporary / "KorvantaCacheImages-a";
    ASSERT_NE(mine, anotherProcess);
    for (const auto& p : {mine, anotherProcess})
        ASSERT_TRUE(kit::FileManager::writeBytes(p, std::string_view("x")).ok());

    clearTemporaryDirectory();

    EXPECT_FALSE(kit::FileManager::fileExists(mine));
    EXPECT_TRUE(kit::FileManager::fileExists(anotherProcess));
    if (previous) {
        setenv("TMPDIR", previous->c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST_F(ModuleHelpersWithOrder, MakeTextImageDrawsRealText) {
    auto fitted =
        makeTextImage("RK", TextAttributes{kit::Font::system(24), kit::Color::black(), std::nullopt});
    ASSERT_TRUE(fitted.hasPixels());
    EXPECT_GT(fitted.size().width, 10);
    EXPECT_GT(fitted.size().height, 10);
    bool inked = false;
    for (int y = 0; y < fitted.pixelHeight() && !inked; ++y)
        for (int x = 0; x < fitted.pixelWidth() && !inked; ++x) inked = fitted.pixelAt(x, y)->a > 0.5;
    EXPECT_TRUE(inked);

    auto sized = makeTextImage("RK", std::nullopt, kit::Size{80, 40});
    EXPECT_EQ(sized.pixelWidth(), 80);
    EXPECT_EQ(sized.pixelHeight(), 40);

    EXPECT_TRUE(makeTextImage("", std::nullopt).isEmpty());
}

TEST_F(ModuleHelpersWithOrder, TopMostViewControllerFollowsPresentations) {
    EXPECT_FALSE(topMostViewController());
    auto window = std::make_shared<kit::Window>();
    auto root = std::make_shared<kit::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    EXPECT_EQ(topMostViewController(), root);
    auto sheet = std::make_shared<kit::ViewController>();
    ASSERT_TRUE(root->present(sheet, false));
    EXPECT_EQ(topMostViewController(), sheet);
}

TEST(ModuleHelpers, StoryboardsAreMadeOnceAndMainSBBuildsTheCheckoutScreen) {
    EXPECT_EQ(mainSBStoryboard(), mainSBStoryboard());
    EXPECT_EQ(mainSBStoryboard()->name(), "MainSB");
    EXPECT_TRUE(mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController"));
    EXPECT_FALSE(mainSBStoryboard()->instantiateViewController("NoSuchScreen"));

    const std::pair<const std::shared_ptr<kit::Storyboard>& (*)(), const char*> accessors[] = {
        {loginSBStoryboard, "LoginSB"},       {accountSBStoryboard, "AccountSB"},
        {paymentSBStoryboard, "PaymentSB"},   {cardSBStoryboard, "CardSB"},
        {eMISBStoryboard, "EMISB"},           {netBankingSBStoryboard, "NetBankingSB"},
        {uPISBStoryboard, "UPISB"},           {walletSBStoryboard, "WalletSB"},
        {bharatQRSBStoryboard, "BharatQRSB"}, {promotionSBStoryboard, "PromotionSB"},
        {webViewSBStoryboard, "WebViewSB"},   {quivoUPISBStoryboard, "QuivoUPISB"},
    };
    for (const auto& [accessor, name] : accessors) {
        ASSERT_TRUE(accessor()) << name;
        EXPECT_EQ(accessor()->name(), name);
        EXPECT_EQ(accessor(), accessor());
    }
    EXPECT_TRUE(accountSBStoryboard()->instantiateViewController("LanguageViewController"));
}

}  // namespace
}  // namespace korvanta
