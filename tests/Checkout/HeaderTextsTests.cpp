// The checkout screen's own texts read whole in every language the checkout offers: the merchant's
// initials and the order id beside them, the step titles, the language's name, the amount bar and
// each title of the pay button, the offers sheet and its rows, the offer-applied pop-up and the order
// summary. Measured with the faces the machine draws each script with.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Checkout/StartFixture.h"
#include "TextFit.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/TextLayout.h"
#include "korvanta/Checkout/CheckoutStep.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Toolkit/LanguageCode.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

// A titled button shows its whole title: measured at the button's width, the title needs no more lines
// than its label holds and no more height than the button.
bool showsWholeTitle(const kit::Button& button) {
    constexpr double slack = 0.5;
    const kit::Label& title = *button.titleLabel();
    const double width = button.frame().width();
    const kit::Size all =
        kit::measureText(title.attributedText().withDefaults(title.font(), title.textColor()), width, 0);
    const kit::Size shown = title.sizeThatFits(kit::Size{width, 0});
    return all.height <= shown.height + slack && all.height <= button.frame().height() + slack;
}

// The first view with that identifier in `root`'s tree, depth first.
std::shared_ptr<kit::View> named(const std::shared_ptr<kit::View>& root, const std::string& id) {
    if (root->identifier() == id) return root;
    for (const auto& sub : root->subviews())
        if (auto found = named(sub, id)) return found;
    return nullptr;
}

// Fails for a shown label or titled button that cuts its text; with `deep`, for those inside it too.
void expectWhole(const kit::View& view, const std::string& where, bool deep = false) {
    if (view.isHidden()) return;
    const auto fault = [&](const std::string& text) {
        ADD_FAILURE() << where << ": " << view.identifier() << " \"" << text << "\" in "
                      << frameText(view.frame());
    };
    if (auto* label = dynamic_cast<const kit::Label*>(&view)) {
        if (!label->text().empty() && !showsWholeText(*label)) fault(label->text());
    } else if (auto* button = dynamic_cast<const kit::Button*>(&view)) {
        const auto title = button->currentTitle();
        if (title && !title->empty() && !showsWholeTitle(*button)) fault(*title);
    }
    if (deep)
        for (const auto& sub : view.subviews()) expectWhole(*sub, where, true);
}

template <class... Outlets>
void expectWhole(const std::string& where, const Outlets&... outlets) {
    (
        [&](const auto& outlet) {
            auto view = outlet.lock();
            ASSERT_TRUE(view) << where;
            expectWhole(*view, where);
        }(outlets),
        ...);
}

class HeaderTextsTest : public StartFixture {
  protected:
    // A shipped merchant (the demo's no-addresses one by default) renamed, without a logo.
    void useMerchantNamed(const std::string& name, const std::string& scenario = "settings/no-addresses") {
        std::ifstream in(gateway::scenarioDocument(scenario));
        nlohmann::json document = nlohmann::json::parse(in);
        auto& reply = document[settingsPath]["body"];
        reply["data"]["MerchantSettings"]["merchantName"] = name;
        reply["data"]["MerchantSettings"]["settingLogoLocation"] = "";
        gateway.setDefault(settingsPath, gateway::Reply::json(reply.dump()));
    }

    void expectHeaderAndBarWhole(const std::string& where) {
        screen->view()->layoutIfNeeded();
        expectWhole(where, screen->logoImageNameLbl, screen->titleLbl, screen->currLanguageName,
                    screen->orderAmtLbl, screen->viewDetailsLbl, screen->payBtn);
        // Grown parts keep clear of their neighbours.
        const auto frame = [](const auto& outlet) { return outlet.lock()->frame(); };
        EXPECT_FALSE(overlap(frame(screen->logoImageNameLbl), frame(screen->legalEntityName))) << where;
        EXPECT_FALSE(overlap(frame(screen->logoImageNameLbl), frame(screen->orderIdNumber))) << where;
        EXPECT_FALSE(overlap(frame(screen->orderAmtLbl), frame(screen->payBtn))) << where;
        EXPECT_FALSE(overlap(frame(screen->viewDetailsBtn), frame(screen->payBtn))) << where;
        EXPECT_FALSE(overlap(frame(screen->titleLbl), frame(screen->accountBtnV))) << where;
        EXPECT_LE(frame(screen->titleLbl).maxY(), frame(screen->containerView).minY()) << where;
    }
};

TEST_F(HeaderTextsTest, HeaderBarAndOfferTextsAreWholeInEveryLanguage) {
    const LanguageCode languages[] = {LanguageCode::english, LanguageCode::hindi,    LanguageCode::marathi,
                                      LanguageCode::bangla,  LanguageCode::gujarati, LanguageCode::tamil,
                                      LanguageCode::telugu,  LanguageCode::kannada};
    for (const LanguageCode language : languages) {
        SCOPED_TRACE(std::string(languageName(language)));
        useScenario("options/wallets");
        useScenario("charge/wallet-offer");
        // Initials as wide as three can be, in place of a logo.
        useMerchantNamed("World Wide Web");
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        screen->didSelectLanguage(language);
        waitUntilSettled(gateway);
        kit::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(screen->logoImageNameLbl.lock()->text(), "WWW");
        expectHeaderAndBarWhole("payment options");

        // The offers sheet and its rows, one of them with its terms shown (Less Details).
        EXPECT_EQ(runScript("tap selectPromotionBtn\n"), "");
        auto sheet = std::dynamic_pointer_cast<PromotionViewController>(window->topMostViewController());
        ASSERT_TRUE(sheet) << "no offers sheet";
        sheet->view()->layoutIfNeeded();
        expectWhole("offers sheet", sheet->headerLbl, sheet->applyBtn, sheet->offerBtn, sheet->couponsBtn,
                    sheet->viewAllOffersBtn);
        EXPECT_EQ(runScript("tap tableView#0/moreDetailsBtn\n"), "");
        auto table = sheet->tableView.lock();
        ASSERT_EQ(table->numberOfRows(0), 2);
        for (int row = 0; row < 2; ++row) {
            auto cell = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, row}));
            ASSERT_TRUE(cell);
            cell->layoutIfNeeded();
            expectWhole("offer row " + std::to_string(row), cell->applyBtn, cell->moreDetailsBtn);
        }

        // The wallet offer applied: its pop-up over the wallets step.
        EXPECT_EQ(runScript("tap tableView#1/applyBtn\n"), "");
        auto popup = named(screen->view(), "PromoAppliedViewController");
        ASSERT_TRUE(popup) << "no offer-applied pop-up";
        screen->view()->layoutIfNeeded();
        auto words = named(popup, "offerAppliedLbl");
        ASSERT_TRUE(words);
        expectWhole(*words, "pop-up");
        EXPECT_EQ(runScript("tap PromoAppliedViewController\n"), "");
        expectHeaderAndBarWhole("wallets");

        // Every title the pay button and the title bar take.
        for (const char* key : {"PROCEED", "VERIFY", "PAY_NOW", "PROCEED_TO_PAY"}) {
            screen->payBtn.lock()->setTitle(localized(key));
            expectHeaderAndBarWhole(key);
        }
        for (const auto& step : checkoutSteps()) {
            for (const char* key : {step.titleKey, step.titleKeyOnShow}) {
                if (!key) continue;
                screen->titleLbl.lock()->setText(localized(key));
                expectHeaderAndBarWhole(key);
            }
        }

        EXPECT_EQ(runScript("tap viewDetailsBtn\n"), "");
        ASSERT_TRUE(screen->viewDetailsVC) << "no order summary";
        screen->view()->layoutIfNeeded();
        expectWhole(*screen->viewDetailsVC->view(), "order summary", true);
        endCase();
    }
    Localization().setLanguage(LanguageCode::english);
}

// The customer quotes the order id, so it reads whole beside initials of any width, in a language
// written in Latin letters and in two whose "Order ID" is widest and whose line is tallest; the
// parts under it keep clear of it and inside the merchant's details, over the title bar.
TEST_F(HeaderTextsTest, TheOrderIdReadsWholeBesideAnyInitials) {
    const std::pair<const char*, const char*> merchants[] = {
        {"Wide World Web", "WWW"}, {"Mega Mart Mall", "MMM"}, {"Mega World Mart", "MWM"}, {"AB", "AB"}};
    for (const LanguageCode language : {LanguageCode::english, LanguageCode::tamil, LanguageCode::kannada}) {
        for (const auto& [name, initials] : merchants) {
            SCOPED_TRACE(std::string(languageName(language)) + ", " + name);
            useMerchantNamed(name, "long/initials-merchant");
            startCheckout(baseOrder());
            ASSERT_TRUE(screen && screen->timer) << "no first step";
            // Every checkout starts in English, with the id in bold; another language writes it plain.
            if (language != LanguageCode::english) {
                screen->didSelectLanguage(language);
                waitUntilSettled(gateway);
                kit::MainQueue::shared().runUntilIdle();
            }
            screen->view()->layoutIfNeeded();
            auto id = screen->orderIdNumber.lock();
            auto letters = screen->logoImageNameLbl.lock();
            EXPECT_EQ(id->text(), localized("ORDER_ID") + " ORD-20260114-0042");
            EXPECT_TRUE(showsWholeText(*id)) << frameText(id->frame());
            EXPECT_EQ(letters->text(), initials);
            EXPECT_TRUE(showsWholeText(*letters)) << frameText(letters->frame());

            const auto frame = [](const auto& outlet) { return outlet.lock()->frame(); };
            const kit::Rect details = frame(screen->MerchantDetailsView);
            for (const kit::Rect& below :
                 {frame(screen->merchantParamDisplayedLbl), frame(screen->timerHolderV)}) {
                EXPECT_FALSE(overlap(id->frame(), below)) << frameText(below);
                EXPECT_LE(below.maxY(), details.height()) << frameText(below);
            }
            EXPECT_FALSE(overlap(id->frame(), letters->frame()));
            EXPECT_LE(id->frame().maxX(), frame(screen->closeBtn).minX());
            EXPECT_GE(frame(screen->titleLbl).minY(), details.maxY());
            EXPECT_LE(frame(screen->headerView).maxY(), frame(screen->containerView).minY());
            endCase();
        }
    }
    Localization().setLanguage(LanguageCode::english);
}

}  // namespace
}  // namespace korvanta::testing
