// The public entry: creating a checkout, embedding the checkout screen and the one hand-over of its
// result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Checkout/CheckoutFixture.h"
#include "kit/FileManager.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Public/Internal/KorvantaViewController.h"
#include "korvanta/Public/KorvantaResult.h"
#include "korvanta/Public/Version.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;
using testing::RecordingHost;

class KorvantaViewControllerTest : public CheckoutFixture {
  protected:
    std::shared_ptr<KorvantaViewController> loaded(KorvantaOrder order,
                                                   const std::shared_ptr<KorvantaDelegate>& host) {
        auto vc = std::make_shared<KorvantaViewController>(std::move(order), host);
        vc->loadViewIfNeeded();
        return vc;
    }
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(KorvantaViewControllerTest, CreatingSetsTheCurrentOrderAndKeepsTheHostWeakly) {
    KorvantaOrder first = sampleOrder();
    auto vc = std::make_shared<KorvantaViewController>(first, host);
    ASSERT_TRUE(currentOrder());
    EXPECT_EQ(*currentOrder(), first);
    EXPECT_EQ(vc->delegate.lock(), host);
    EXPECT_FALSE(vc->mainSBVC);  // nothing is shown before the view loads

    // A second order replaces the first for every checkout.
    KorvantaOrder second = sampleOrder();
    second.amount = "5.00";
    auto other = std::make_shared<KorvantaViewController>(second, host);
    EXPECT_EQ(currentOrder()->amount, "5.00");

    // The plain and decoding initialisers set no order and no delegate.
    auto plain = std::make_shared<KorvantaViewController>(std::nullopt, std::nullopt);
    auto decoded = std::make_shared<KorvantaViewController>(KorvantaViewController::Coder{});
    EXPECT_EQ(currentOrder()->amount, "5.00");
    EXPECT_TRUE(plain->delegate.expired());
    EXPECT_TRUE(decoded->delegate.expired());
}

TEST_F(KorvantaViewControllerTest, TheHostInitialiserStoresEachArgumentInItsField) {
    SIInfo si("FIXED", "10", "ref", "1", "5", "MONTH", "2", "01-01-2030", "01-01-2031", "Y", "ON");
    KorvantaOrder o("ac", "INR", "1", "tid", "hash", "QA", "card", "OPTWLT", "cid", "yes", "PROMO", "SKU", si,
                    "#000", "#fff", "YES");
    EXPECT_EQ(o.skuCode, "SKU");  // from promoSkuCode
    EXPECT_EQ(o.ignorePaymentType, "OPTWLT");
    EXPECT_EQ(o.displayDialog, "YES");
    ASSERT_TRUE(o.siInfo);
    // Stored by label although the argument order differs.
    EXPECT_EQ(o.siInfo->siFrequencyType, "MONTH");
    EXPECT_EQ(o.siInfo->siFrequencyNo, "2");
    EXPECT_EQ(o.siInfo->siStartDate, "01-01-2030");
    EXPECT_EQ(o.siInfo->siUPIMandate, "Y");
    EXPECT_EQ(o.siInfo->siUPIDebitRule, "ON");
}

TEST_F(KorvantaViewControllerTest, LoadingEmbedsTheCheckoutScreenWithTheDialogInset) {
    struct Case {
        std::optional<std::string> displayDialog;
        bool dialog;
    };
    const Case cases[] = {
        {"yes", true}, {"YES", true}, {"Yes", true}, {" YES", false}, {"NO", false}, {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayDialog.value_or("(absent)"));
        KorvantaOrder order = sampleOrder();
        order.displayDialog = c.displayDialog;
        auto vc = loaded(order, host);
        ASSERT_TRUE(vc->mainSBVC);
        EXPECT_EQ(vc->mainSBVC->delegate.lock().get(), static_cast<MainSBViewControllerDelegate*>(vc.get()));
        ASSERT_EQ(vc->children().size(), 1u);
        EXPECT_EQ(vc->children()[0], vc->mainSBVC);

        auto child = vc->mainSBVC->view();
        EXPECT_EQ(child->superview(), vc->view());
        vc->view()->layoutIfNeeded();
        double height = vc->view()->bounds().height();
        double inset = c.dialog ? 0.2 * height : 0;
        EXPECT_DOUBLE_EQ(child->frame().minY(), inset);
        EXPECT_DOUBLE_EQ(child->frame().height(), height - inset);
        EXPECT_DOUBLE_EQ(child->frame().width(), vc->view()->bounds().width());
    }
}

TEST_F(KorvantaViewControllerTest, WithoutAnOrderTheCheckoutEndsAtOnceWithNobodyToHandTo) {
    auto vc = std::make_shared<KorvantaViewController>(std::nullopt, std::nullopt);
    vc->loadViewIfNeeded();
    // The start finds no amount and ends the checkout while the view loads.
    EXPECT_FALSE(vc->mainSBVC);
    EXPECT_TRUE(vc->children().empty());
    EXPECT_TRUE(vc->view()->subviews().empty());
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_FALSE(currentOrder());
}

TEST_F(KorvantaViewControllerTest, TheEndingTearsDownFirstAndDeliversOnALaterTurnOnce) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> response;
    };
    const Case cases[] = {
        {"dictionary", nlohmann::json{{"statusCode", 0}, {"data", {{"order_status", "Success"}}}}},
        {"absent", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_shared<RecordingHost>();
        auto vc = loaded(sampleOrder(), recorder);
        currentMerchantSettings = MerchantSettings{};
        oneClickCustomer = VerifyOneClickModel{};
        std::weak_ptr<MainSBViewController> screen = vc->mainSBVC;
        const auto cached = KRVUtilities::cacheFile("https://images.example/ImgStore/Images/logo.png");
        std::filesystem::create_directories(cached.parent_path());
        const auto hostFile = temporary / "host-notes.txt";
        ASSERT_TRUE(kit::FileManager::writeBytes(cached, std::string_view("jpg")).ok());
        ASSERT_TRUE(kit::FileManager::writeBytes(hostFile, std::string_view("mine")).ok());

        vc->transactionDidFinish(c.response);

        // Torn down before anything reaches the host.
        EXPECT_TRUE(recorder->responses.empty());
        EXPECT_FALSE(vc->mainSBVC);
        EXPECT_TRUE(screen.expired());
        EXPECT_TRUE(vc->children().empty());
        EXPECT_TRUE(vc->view()->subviews().empty());
        EXPECT_FALSE(currentOrder());
        EXPECT_FALSE(currentMerchantSettings);
        EXPECT_FALSE(oneClickCustomer);
        EXPECT_FALSE(kit::FileManager::fileExists(cached));
        EXPECT_TRUE(kit::FileManager::fileExists(hostFile));

        // A second ending in the same turn changes nothing.
        vc->transactionDidFinish(nlohmann::json{{"statusCode", 1}});
        kit::MainQueue::shared().runUntilIdle();
        ASSERT_EQ(recorder->responses.size(), 1u);
        EXPECT_EQ(recorder->responses[0], c.response);
        EXPECT_TRUE(vc->delegate.expired());

        vc->transactionDidFinish(nlohmann::json{{"statusCode", 2}});
        kit::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(recorder->responses.size(), 1u);
    }
}

TEST_F(KorvantaViewControllerTest, AHostThatIsGoneGetsNoCall) {
    auto recorder = std::make_shared<RecordingHost>();
    auto vc = loaded(sampleOrder(), recorder);
    std::weak_ptr<RecordingHost> weak = recorder;
    recorder.reset();
    ASSERT_TRUE(weak.expired());
    vc->transactionDidFinish(nlohmann::json::object());
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_TRUE(vc->delegate.expired());
    EXPECT_FALSE(vc->mainSBVC);
}

TEST_F(KorvantaViewControllerTest, TheScreensOwnEndingReachesTheHostOnce) {
    auto vc = loaded(sampleOrder(), host);
    auto screen = vc->mainSBVC;
    screen->finishWithError(MainSBViewController::FailureKind::missingParameter,
                            "Missing parameter -  Currency.");
    // A late reply of the same checkout.
    screen->finishWithResult(nlohmann::json{{"code", 0}, {"data", "late"}});
    kit::MainQueue::shared().runUntilIdle();
    ASSERT_EQ(host->responses.size(), 1u);
    EXPECT_EQ(host->responses[0],
              (nlohmann::json{{"statusCode", 105}, {"statusMessage", "Missing parameter -  Currency."}}));
}

TEST_F(KorvantaViewControllerTest, ALateEndingNeverClearsTheStateOfANewerCheckout) {
    auto firstHost = std::make_shared<RecordingHost>();
    auto first = loaded(sampleOrder(), firstHost);
    auto firstScreen = first->mainSBVC;
    first->transactionDidFinish(nlohmann::json{{"statusCode", 0}});

    KorvantaOrder newer = sampleOrder();
    newer.trackingId = "newer";
    // Created, not yet started: nothing of its own can end it meanwhile.
    auto second = std::make_shared<KorvantaViewController>(newer, host);
    currentMerchantSettings = MerchantSettings{};
    oneClickCustomer = VerifyOneClickModel{};

    // The old screen's countdown runs out or a reply arrives late.
    firstScreen->finishWithResult(nlohmann::json{{"code", 1}});
    firstScreen->reset();
    kit::MainQueue::shared().runUntilIdle();

    ASSERT_TRUE(currentOrder());
    EXPECT_EQ(currentOrder()->trackingId, "newer");
    EXPECT_TRUE(currentMerchantSettings);
    EXPECT_TRUE(oneClickCustomer);
    EXPECT_EQ(firstHost->responses.size(), 1u);
    EXPECT_TRUE(host->responses.empty());
}

// A host's process that exits normally with a checkout still open: its cached pictures go with it,
// as at the checkout's tear-down, and a file of the host's beside them stays. Run in a child (a fresh
// run of this test), where an exit handler registered before the checkout (so run after its own)
// reports what is left, and removes the test's folder, which an exit does not.
TEST_F(KorvantaViewControllerTest, ANormalExitWithACheckoutOpenRemovesItsOwnCachedPictures) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::filesystem::path cache;
            static std::filesystem::path hostFile;
            static std::filesystem::path testFolder;
            cache = KRVUtilities::cacheFolder();
            hostFile = temporary / "host-notes.txt";
            testFolder = folder.path();
            std::atexit([] {
                const bool cacheGone = !std::filesystem::exists(cache);
                const bool hostFileKept = std::filesystem::exists(hostFile);
                std::error_code ec;
                std::filesystem::remove_all(testFolder, ec);
                std::fprintf(stderr, "cache %s, host's file %s\n", cacheGone ? "removed" : "kept",
                             hostFileKept ? "kept" : "removed");
            });
            // Kept reachable and never torn down: the checkout is open as the process ends.
            static auto* kept = new std::shared_ptr<KorvantaViewController>(loaded(sampleOrder(), host));
            (void)kept;
            if (!KRVUtilities::makeCacheFolder(cache)) std::_Exit(3);  // as the first download makes it
            for (const char* picture : {"https://images.example/ImgStore/Images/logo.png", "PhonePe"})
                if (!kit::FileManager::writeBytes(KRVUtilities::cacheFile(picture), std::string_view("jpg"))
                         .ok())
                    std::_Exit(3);
            if (!kit::FileManager::writeBytes(hostFile, std::string_view("mine")).ok()) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "cache removed, host's file kept");
}

TEST(KorvantaVersion, SymbolsHoldTheReleaseNumberAndText) {
    EXPECT_EQ(KorvantaRuzedSDKVersionNumber, 1.0);
    EXPECT_STREQ(reinterpret_cast<const char*>(KorvantaRuzedSDKVersionString),
                 "@(#)PROGRAM:KorvantaRuzedSDK  PROJECT:KorvantaRuzedSDK-1\n");
}

// The public enumeration names the very codes the checkout ends with.
TEST(KorvantaStatus, NamesTheCodesOfTheFrameworksOwnFailures) {
    using Kind = MainSBViewController::FailureKind;
    EXPECT_EQ(MainSBViewController::statusCode(Kind::failedRequest), int(KorvantaStatus::failedRequest));
    EXPECT_EQ(MainSBViewController::statusCode(Kind::missingParameter),
              int(KorvantaStatus::missingParameter));
    EXPECT_EQ(MainSBViewController::statusCode(Kind::invalidParameter),
              int(KorvantaStatus::invalidParameter));
}

}  // namespace
}  // namespace korvanta
