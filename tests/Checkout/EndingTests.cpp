// The checkout screen's endings once a checkout has ended, and the header texts that the merchant
// settings and a language change fill in.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

using nlohmann::json;
using testing::CheckoutFixture;

// Keeps each delivered response in order, an empty one included, so the size of the list is the
// number of times the checkout reported an ending.
class ResultRecorder : public MainSBViewControllerDelegate {
  public:
    void transactionDidFinish(const std::optional<json>& response) override { results.push_back(response); }
    std::vector<std::optional<json>> results;
};

// Builds checkout screens in a key window, with one recorder as the delegate of them all, so an
// ending reported by any screen of a test lands in the same list.
class EndingTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        window->makeKeyAndVisible();
    }
    // The overlay, language, image store and certificate file are process-wide. They are put back
    // here, or a test that ends in Hindi or with an image store named would change what the next
    // one sees.
    void TearDown() override {
        LoadingOverlay::shared().hideOverlay();
        Localization().setLanguage(LanguageCode::english);
        setImageStoreOrigin("");
        setGatewayCAFile("");
        CheckoutFixture::TearDown();
    }
    // Makes the order current before the screen is instantiated, replacing the one before it. An
    // earlier screen stays usable, which lets a test hold an ended checkout beside a newer one.
    std::shared_ptr<MainSBViewController> screenFor(const KorvantaOrder& order) {
        setCurrentOrder(order);
        auto screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        screen->delegate = recorder;
        window->addSubview(screen->view());
        return screen;
    }
    static std::string text(const std::weak_ptr<kit::Label>& label) { return label.lock()->text(); }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
};

// The current order, the merchant settings and the overlay are shared by all checkouts in the
// process. A late reply to an ended screen must therefore stop at that screen, or it would clear
// the state of the checkout that replaced it.
TEST_F(EndingTest, AfterTheFirstEndingLaterEndingsTouchNothingOfANewerCheckout) {
    auto ended = screenFor(sampleOrder());
    ended->finishWithError(MainSBViewController::FailureKind::failedRequest, "first");
    ASSERT_EQ(recorder->results.size(), 1u);

    // A newer checkout has started and is waiting for the gateway.
    KorvantaOrder newer = sampleOrder();
    newer.trackingId = "newer";
    auto current = screenFor(newer);
    // Empty settings are enough, as the test only asks whether they are still there afterwards.
    currentMerchantSettings = MerchantSettings{};
    LoadingOverlay::shared().showOverlay(current->view());

    // Several ways an ending can still arrive: a result with a code, a result with an encrypted
    // response, an error, and a status reply.
    const std::function<void()> lateEndings[] = {
        [&] {
            ended->finishWithResult(json{{"code", 0}});
        },
        [&] {
            ended->finishWithResult(json{{"encResp", "late"}});
        },
        [&] { ended->finishWithError(MainSBViewController::FailureKind::invalidParameter, "late"); },
        [&] {
            ended->handleStatusResponse(json{{"code", 1}});
        },
    };
    for (const auto& late : lateEndings) late();
    // Runs whatever the late calls may have queued, so that a deferred effect would show in the
    // checks below.
    kit::MainQueue::shared().runUntilIdle();

    EXPECT_EQ(recorder->results.size(), 1u);
    // The one result is that of the first ending: failedRequest is reported as status code 104
    // with the message it was given.
    EXPECT_EQ(recorder->results[0], (json{{"statusCode", 104}, {"statusMessage", "first"}}));
    ASSERT_TRUE(currentOrder());
    EXPECT_EQ(currentOrder()->trackingId, "newer");
    EXPECT_TRUE(currentMerchantSettings);
    EXPECT_TRUE(LoadingOverlay::shared().isShowing);
    EXPECT_FALSE(current->hasEnded());
}

// The label starts as two runs, the caption in the label's own font and the id in bold. Refreshing
// the texts after a language change writes caption and id as one plain run.
TEST_F(EndingTest, TheOrderIdShowsInBoldUntilTheLanguageChanges) {
    auto screen = screenFor(sampleOrder());
    // The gateway's order id comes with the merchant's settings.
    MerchantSettings settings;
    settings.orderId = "ORD-42";
    settings.minTransactionAmt = "1";
    settings.maxTransactionAmt = "100000";
    screen->checkoutStart().handleMerchantSettings(true, settings, "");
    // The id from the settings is written into the session's order, so later steps use the same id
    // as the label.
    EXPECT_EQ(screen->session().order().orderId, "ORD-42");
    auto label = screen->orderIdNumber.lock();
    const kit::AttributedString shown = label->attributedText();
    const auto& runs = shown.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, localized("ORDER_ID"));
    EXPECT_EQ(runs[0].font, label->font());
    // The separating space belongs to the bold run, not to the caption.
    EXPECT_EQ(runs[1].text, " ORD-42");
    EXPECT_EQ(runs[1].font, openSansFont(AppFontWeight::bold, 14));

    Localization().setLanguage(LanguageCode::hindi);
    // The Hindi caption is read ahead and the language switched back, so the ASSERT compares two
    // languages. If both captions were equal, the check after the refresh would pass without
    // proving anything.
    const std::string caption = localized("ORDER_ID");
    Localization().setLanguage(LanguageCode::english);
    ASSERT_NE(caption, localized("ORDER_ID"));  // the test needs a caption that changes

    Localization().setLanguage(LanguageCode::hindi);
    screen->refreshLanguageTexts();
    EXPECT_EQ(text(screen->orderIdNumber), caption + " ORD-42");
    EXPECT_EQ(label->attributedText().runs().size(), 1u);  // the bold id is gone
    EXPECT_EQ(text(screen->viewDetailsLbl), localized("VIEW_DETAILS"));
}

// A logo shows only when both a non-empty logo path and an image store are given; otherwise the
// initials take its place. Three words give their first letters, "Korvanta retail store" to "KRS",
// while a single word gives its first three, "acme" to "ACM". Without a name both texts are empty.
TEST_F(EndingTest, TheMerchantShowsItsNameAndItsLogoOrItsInitials) {
    struct Case {
        const char* name;
        std::optional<std::string> merchantName, logo;
        const char* imageStore;
        std::string shownName;
        bool logoShown;
        std::string initials;  // in the initials label when no logo is shown
    };
    const char* store = "https://images.example";
    const Case cases[] = {
        {"no logo", "Korvanta retail store", std::nullopt, store, "Korvanta retail store", false, "KRS"},
        {"empty logo", "acme", "", store, "acme", false, "ACM"},
        {"no name", std::nullopt, std::nullopt, store, "", false, ""},
        {"logo", "Korvanta retail store", "logos/m42.png", store, "Korvanta retail store", true, ""},
        {"logo, no image store", "Korvanta retail store", "logos/m42.png", "", "Korvanta retail store", false,
         "KRS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setImageStoreOrigin(c.imageStore);
        auto screen = screenFor(sampleOrder());
        MerchantSettings settings;
        settings.merchantName = c.merchantName;
        settings.settingLogoLocation = c.logo;
        // Has to be set before the call below, which takes the name and logo from the current
        // settings, not from an argument.
        currentMerchantSettings = settings;
        screen->setMerchantLogoAndName();
        EXPECT_EQ(text(screen->legalEntityName), c.shownName);
        EXPECT_EQ(screen->companyLogoImageV.lock()->isHidden(), !c.logoShown);
        // Exactly one of the two views is visible: the initials label is hidden just when the logo
        // is shown.
        EXPECT_EQ(screen->logoImageNameLbl.lock()->isHidden(), c.logoShown);
        if (!c.logoShown) {
            EXPECT_EQ(text(screen->logoImageNameLbl), c.initials);
        }
    }

    // Without merchant settings nothing changes.
    auto screen = screenFor(sampleOrder());
    currentMerchantSettings.reset();
    // A marker text: had the call cleared the name instead of leaving it alone, the label would be
    // empty.
    screen->legalEntityName.lock()->setText("before");
    screen->setMerchantLogoAndName();
    EXPECT_EQ(text(screen->legalEntityName), "before");
}

// Renders the real placeholder and looks at its pixels, as the text colour can't be read from the
// image in any other way here.
TEST_F(EndingTest, TheLogoPlaceholderDrawsTheInitialsInThePalettesTextColour) {
    // The sample order's font colour is white, the colour of text on the brand colour.
    auto screen = screenFor(sampleOrder());
    MerchantSettings settings;
    settings.merchantName = "Korvanta retail store";
    settings.settingLogoLocation = "logos/m42.png";
    currentMerchantSettings = settings;
    // A cached logo that does not decode: the placeholder shows, and nothing is downloaded.
    setImageStoreOrigin("https://images.example");
    // The cache file is found by the full address: the store's origin, then /ImgStore/Images/,
    // then the logo path from the settings. A change in how that address is put together would
    // make this file go unnoticed.
    const std::string logo = "https://images.example/ImgStore/Images/logos/m42.png";
    std::filesystem::create_directories(KRVUtilities::cacheFolder());
    ASSERT_TRUE(
        kit::FileManager::writeBytes(KRVUtilities::cacheFile(logo), std::string_view("not an image")).ok());
    screen->setMerchantLogoAndName();
    auto logoView = screen->companyLogoImageV.lock();
    // The image is set from work on the main queue, so the test runs the queue until one appears
    // or the time limit passes.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return logoView->image().has_value(); },
                                                  testing::hangSeconds));

    const kit::Image& placeholder = *logoView->image();
    ASSERT_TRUE(placeholder.hasPixels());
    // The most covered pixel of the glyphs has the text colour.
    kit::Color strongest(0, 0, 0, 0);
    // Pixels at the edge of a glyph are only partly covered, so the one with the highest alpha is
    // the best sample of the colour. The search starts at alpha 0, which a fully transparent pixel
    // can't beat.
    for (int y = 0; y < placeholder.pixelHeight(); ++y)
        for (int x = 0; x < placeholder.pixelWidth(); ++x)
            if (auto pixel = placeholder.pixelAt(x, y); pixel && pixel->a > strongest.a) strongest = *pixel;
    const kit::Color text = ThemeManager::shared().textColor.value_or(kit::Color::black());
    // Shows that something was drawn at all; on an empty image the sample would still be
    // transparent black.
    EXPECT_GT(strongest.a, 0.9);
    EXPECT_NEAR(strongest.r, text.r, 0.02);
    EXPECT_NEAR(strongest.g, text.g, 0.02);
    EXPECT_NEAR(strongest.b, text.b, 0.02);
}

// A local gateway plays the image store over TLS. The first half shows that no request is made
// while no store is named, the second that naming one brings the logo from it.
TEST_F(EndingTest, TheLogoComesFromTheImageStoreTheHostNamesWithTheGatewaysTrust) {
    gateway::Gateway store;
    ASSERT_TRUE(store.start()) << store.error();
    // The checkout hands the gateway's certificate authorities to the image loads as it starts.
    setGatewayCAFile(store.caFile().string());
    MerchantSettings settings;
    settings.merchantName = "Ramesh General Stores";
    settings.settingLogoLocation = "ramesh-general-stores.png";
    currentMerchantSettings = settings;

    // No image store named: nothing is asked of any, and the initials show.
    auto unnamed = screenFor(sampleOrder());
    unnamed->setMerchantLogoAndName();
    // Waits for the gateway to settle first; an empty request list checked at once could just mean
    // that the request had not arrived yet.
    testing::waitUntilSettled(store);
    EXPECT_TRUE(store.requests().empty());
    EXPECT_EQ(text(unnamed->logoImageNameLbl), "RGS");

    setImageStoreOrigin(store.origin());
    auto screen = screenFor(sampleOrder());
    screen->setMerchantLogoAndName();
    auto logo = screen->companyLogoImageV.lock();
    // Waits for this particular image and not just for any, since a placeholder also counts as an
    // image. On a timeout the message tells what was shown instead.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil(
        [&] { return logo->image() && logo->image()->snapshotName() == "data:120x120"; },
        testing::hangSeconds))
        << (logo->image() ? logo->image()->snapshotName() : "no image");
    // One request, no more: the logo is fetched once for the screen that shows it, and the earlier
    // screen does not ask for it after the store is named.
    EXPECT_EQ(store.requests("/ImgStore/Images/ramesh-general-stores.png").size(), 1u);
}

// Both conditions must hold. Only a capital "N" turns the vault off, so an empty value and a small
// "n" still allow saving. A customer id of nothing but spaces, tabs and line breaks counts as
// missing, like an empty or absent one.
TEST_F(EndingTest, SavingACardNeedsACustomerIdAndTheVault) {
    struct Case {
        const char* vault;
        std::optional<std::string> customerId;
        bool allowed;
    };
    const Case cases[] = {
        {"", "cust-1", true},  {"Y", "cust-1", true}, {"n", "cust-1", true},     {"N", "cust-1", false},
        {"", " \t\n ", false}, {"", "", false},       {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        KorvantaOrder order = sampleOrder();
        order.customerId = c.customerId;
        auto screen = screenFor(order);
        // The merchant's settings give the vault's state.
        MerchantSettings settings;
        settings.minTransactionAmt = "1";
        settings.maxTransactionAmt = "100000";
        settings.settingVault = c.vault;
        screen->checkoutStart().handleMerchantSettings(true, settings, "");
        EXPECT_EQ(screen->isSaveCardAllowed(), c.allowed) << c.vault << "/" << c.customerId.value_or("-");
    }
    auto screen = screenFor(sampleOrder());
    // With no current order there is no customer id to go by, so the answer is no, even on a
    // screen that was made while an order existed.
    clearCurrentOrder();
    EXPECT_FALSE(screen->isSaveCardAllowed());
}

}  // namespace
}  // namespace korvanta
