// Module helpers: initials, flags, blank texts, payment-type and brand texts, text images, the
// image-cache clean-up, the top controller and the storyboards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Checkout/CheckoutFixture.h"
#include "kit/FileManager.h"
#include "kit/Window.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

// A name of one part gives up to its first three characters, so "Ramesh" becomes "Ram"; a name of
// several parts gives the first character of each, stopping at three, so "Sri Venkata Ramana Rao"
// becomes "SVR". The leading space in " Ramesh" makes it a name of two parts, which is why it
// yields "R" and not "Ram".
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

// Each letter moves up by the fixed distance from A to the first regional indicator, 0x1F1A5: "I"
// is 0x49 and lands on 0x1F1EE. The same shift takes 0x10FFFF to 0x12F1A4, above the highest code
// point, so nothing is left of it.
TEST(ModuleHelpers, FlagEmoji) {
    EXPECT_EQ(flagEmoji("IN"), "\U0001F1EE\U0001F1F3");
    EXPECT_EQ(flagEmoji("US"), "\U0001F1FA\U0001F1F8");
    // Lower-case letters shift past the regional indicators: two characters, not a flag.
    EXPECT_EQ(flagEmoji("in"), "\U0001F20E\U0001F213");
    EXPECT_EQ(flagEmoji(""), "");
    // Scalars that would shift beyond Unicode are dropped.
    EXPECT_EQ(flagEmoji("\U0010FFFF"), "");
}

// Despite the name, the text comes back with its surrounding spaces; trimming only decides whether
// it is blank. A no-break space counts as blank too.
TEST(ModuleHelpers, TrimmedOrNil) {
    EXPECT_EQ(trimmedOrNil("  word  "), "  word  ");
    EXPECT_EQ(trimmedOrNil("x"), "x");
    EXPECT_FALSE(trimmedOrNil(""));
    EXPECT_FALSE(trimmedOrNil(" \t\n\u00A0"));
}

// The special spellings match lower-case input only. Other text gets a capital at the start of
// each word and small letters after it, so "MASTERCARD" misses the special case and comes out as
// "Mastercard".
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

// Adds nothing to the fixture, but needs a suite name of its own: GoogleTest does not allow TEST
// and TEST_F to share one.
class ModuleHelpersWithOrder : public CheckoutFixture {};

TEST_F(ModuleHelpersWithOrder, IsAllPaymentTypes) {
    EXPECT_TRUE(isAllPaymentTypes());  // no order
    // Case and spaces are ignored, and a match need not be at the start of the text. An absent
    // type means all types, while an empty one does not.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true}, {"All", true},   {"all-upi", true}, {"ALL-CARD", true},
        {" A L L ", true},    {"card", false}, {"", false},       {"wallet,all-", true},
    };
    for (const auto& [type, expected] : cases) {
        KorvantaOrder order = sampleOrder();
        order.paymentType = type;
        // The helper takes no argument and reads the current order, so each case has to install
        // its own order first.
        setCurrentOrder(order);
        EXPECT_EQ(isAllPaymentTypes(), expected) << type.value_or("(absent)");
    }
}

TEST_F(ModuleHelpersWithOrder, ClearTemporaryDirectoryRemovesOnlyThisProcesssCache) {
    const auto folder = KRVUtilities::cacheFolder();
    ASSERT_TRUE(kit::FileManager::createDirectory(folder).ok());  // as a download makes it
    const auto ours = {KRVUtilities::cacheFile("a"), KRVUtilities::cacheFile("b")};
    // Beside the cache: other files, and a cache-named file of no process of ours.
    const auto theirs = {temporary / "notes.txt", temporary / "KorvantaCacheImages-a", folder / "notes.txt",
                         folder / "korvantacacheimages-lower"};
    for (const auto& p : ours) ASSERT_TRUE(kit::FileManager::writeBytes(p, std::string_view("x")).ok());
    for (const auto& p : theirs) ASSERT_TRUE(kit::FileManager::writeBytes(p, std::string_view("x")).ok());
    // A directory whose name matches the cache's goes as well, not just plain files.
    ASSERT_TRUE(kit::FileManager::createDirectory(folder / "KorvantaCacheImages-dir").ok());

    clearTemporaryDirectory();

    for (const auto& p : ours) EXPECT_FALSE(kit::FileManager::fileExists(p)) << p;
    EXPECT_FALSE(kit::FileManager::fileExists(folder / "KorvantaCacheImages-dir"));
    for (const auto& p : theirs) EXPECT_TRUE(kit::FileManager::fileExists(p)) << p;

    // Emptied, the folder goes too.
    std::filesystem::remove(folder / "notes.txt");
    std::filesystem::remove(folder / "korvantacacheimages-lower");
    // The first run had to leave the folder because foreign entries were still in it. With those
    // removed by hand, a second run finds it empty and deletes it.
    clearTemporaryDirectory();
    EXPECT_FALSE(kit::FileManager::fileExists(folder));
}

TEST_F(ModuleHelpersWithOrder, ASecondProcesssCacheSurvivesTheFirstOnesCleanUp) {
    // A forked child is a process of the same user with the same temporary folder; it caches the
    // same picture as this one and reports where its file went.
    ASSERT_TRUE(kit::FileManager::createDirectory(KRVUtilities::cacheFolder()).ok());
    ASSERT_TRUE(kit::FileManager::writeBytes(KRVUtilities::cacheFile("logo"), std::string_view("mine")).ok());
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // Worked out after the fork, so the path is the one the child's own process gets for the
        // same picture name.
        const std::string file = KRVUtilities::cacheFile("logo").string();
        const bool written = kit::FileManager::createDirectory(KRVUtilities::cacheFolder()).ok() &&
                             kit::FileManager::writeBytes(file, std::string_view("theirs")).ok();
        // The exit code tells the parent whether both the file and the complete path got through.
        // Leaving by _exit skips the exit handlers and the fixture's tear-down, which would
        // otherwise run in the child on the folder it shares with the parent.
        const bool sent = written && ::write(report[1], file.data(), file.size()) == ssize_t(file.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::string theirs;
    char buffer[512];
    // The read returns 0 only when no write end is open any more. The parent therefore closes its
    // own copy first; otherwise this loop would wait forever after the child had ended.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, size_t(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    clearTemporaryDirectory();

    // Both processes cached "logo", yet only this one's file goes. The other stays with its
    // content intact, although the process that wrote it has already ended.
    EXPECT_FALSE(kit::FileManager::fileExists(KRVUtilities::cacheFile("logo")));
    ASSERT_TRUE(kit::FileManager::fileExists(theirs)) << theirs;
    auto kept = kit::FileManager::readBytes(theirs);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(std::string(kept->begin(), kept->end()), "theirs");
}

TEST_F(ModuleHelpersWithOrder, ClearTemporaryDirectoryLeavesTheSharedFolderAlone) {
    // No override: the cache lives in a folder of its own inside the user's private one.
    kit::FileManager::setTemporaryDirectory(std::nullopt);
    const char* saved = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer getenv returned. An empty optional records
    // that the variable was unset, so that it can be unset again at the end.
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TMPDIR", temporary.c_str(), 1);

    ASSERT_TRUE(kit::FileManager::createDirectory(KRVUtilities::cacheFolder()).ok());
    const auto mine = KRVUtilities::cacheFile("a");
    const auto anotherProcess = temporary / "KorvantaCacheImages-a";
    // Were the two paths equal, both writes would hit one file and the two checks after the
    // clean-up could not both hold.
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
    // One pixel more than half opaque is enough to show that glyphs were drawn and not just a
    // blank image of the right size. Both loops stop at the first one.
    for (int y = 0; y < fitted.pixelHeight() && !inked; ++y)
        for (int x = 0; x < fitted.pixelWidth() && !inked; ++x) inked = fitted.pixelAt(x, y)->a > 0.5;
    EXPECT_TRUE(inked);

    // A given size overrides the fitted one and maps one unit to one pixel; the attributes may be
    // left out.
    auto sized = makeTextImage("RK", std::nullopt, kit::Size{80, 40});
    EXPECT_EQ(sized.pixelWidth(), 80);
    EXPECT_EQ(sized.pixelHeight(), 40);

    EXPECT_TRUE(makeTextImage("", std::nullopt).isEmpty());
}

TEST_F(ModuleHelpersWithOrder, TopMostViewControllerFollowsPresentations) {
    // Without a key window there is no controller to start from, so the result is null.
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
    // Compares shared pointers, so equality means the same object and not merely an equal
    // storyboard.
    EXPECT_EQ(mainSBStoryboard(), mainSBStoryboard());
    EXPECT_EQ(mainSBStoryboard()->name(), "MainSB");
    EXPECT_TRUE(mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController"));
    // An unknown identifier yields null.
    EXPECT_FALSE(mainSBStoryboard()->instantiateViewController("NoSuchScreen"));

    // The pointer type fixes the signature: an accessor that returned its storyboard by value
    // would not compile here.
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
