// The checkout screen's own texts read whole in every language the checkout offers: the merchant's
// initials, the step title, the language's name, the amount bar and the pay button, the offers sheet
// and its rows, the offer-applied pop-up and the order summary. Measured with the faces the machine
// draws each script with.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Checkout/StartFixture.h"
#include "LabelFit.h"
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

class HeaderTextsTest : public StartFixture {
  protected:
    // The demo's no-addresses merchant renamed, without a logo.
    void useMerchantNamed(const std::string& name) {
        std::ifstream in(gateway::scenarioDocument("settings/no-addresses"));
        nlohmann::json document = nlohmann::json::parse(in);
        auto& settings = document[settingsPath]["body"]["data"]["MerchantSettings"];
        settings["merchantName"] = name;
        settings["settingLogoLocation"] = "";
        gateway.setDefault(settingsPath, gateway::Reply::json(document[settingsPath]["body"].dump()));
    }

    // The faults of the labels and titled buttons named, as "id: text (frame)".
    static void collect(std::vector<std::string>& faults, const kit::View& view, const std::string& where) {
        if (view.isHidden()) return;
        if (auto* label = dynamic_cast<const kit::Label*>(&view); label && !label->text().empty()) {
            if (!showsWholeText(*label))
                faults.push_back(where + " " + view.identifier() + ": \"" + label->text() + "\" " +
                                 frameText(view.frame()));
        } else if (auto* button = dynamic_cast<const kit::Button*>(&view); button && button->currentTitle()) {
            if (!button->currentTitle()->empty() && !showsWholeTitle(*button))
                faults.push_back(where + " " + view.identifier() + ": \"" + *button->currentTitle() + "\" " +
                                 frameText(view.frame()));
        }
    }
};

TEST_F(HeaderTextsTest, HeaderFooterAndOfferTextsAreWholeInEveryLanguage) {
    const LanguageCode languages[] = {LanguageCode::english, LanguageCode::hindi,   LanguageCode::marathi,
                                      LanguageCode::bangla,  LanguageCode::gujarati, LanguageCode::tamil,
                                      LanguageCode::telugu,  LanguageCode::kannada};
    for (const LanguageCode language : languages) {
        SCOPED_TRACE(std::string(languageName(language)));
        useScenario("options/wallets");
        useScenario("charge/wallet-offer");
        // Initials as wide as three can be.
        useMerchantNamed("World Wide Web");
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        screen->didSelectLanguage(language);
        waitUntilSettled(gateway);
        kit::MainQueue::shared().runUntilIdle();

        std::vector<std::string> faults;
        const auto check = [&](const std::string& where, auto&&... outlets) {
            (
                [&](const auto& outlet) {
                    auto view = outlet.lock();
                    ASSERT_TRUE(view);
                    collect(faults, *view, where);
                    for (const auto& fault : faults) ADD_FAILURE() << fault;
                    faults.clear();
                }(outlets),
                ...);
        };
        const auto checkScreen = [&](const std::string& where) {
            screen->view()->layoutIfNeeded();
            check(where, screen->logoImageNameLbl, screen->titleLbl, screen->currLanguageName,
                  screen->orderAmtLbl, screen->viewDetailsLbl, screen->payBtn);
        };
        EXPECT_EQ(screen->logoImageNameLbl.lock()->text(), "WWW");
        checkScreen("payment options");

        // The offers sheet and its rows.
        EXPECT_EQ(runScript("tap selectPromotionBtn\n"), "");
        auto sheet = std::dynamic_pointer_cast<PromotionViewController>(window->topMostViewController());
        ASSERT_TRUE(sheet) << "no offers sheet";
        sheet->view()->layoutIfNeeded();
        check("offers sheet", sheet->headerLbl, sheet->applyBtn, sheet->offerBtn, sheet->couponsBtn,
              sheet->viewAllOffersBtn);
        auto table = sheet->tableView.lock();
        ASSERT_TRUE(table);
        ASSERT_EQ(table->numberOfRows(0), 2);
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            auto cell = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, row}));
            ASSERT_TRUE(cell);
            cell->layoutIfNeeded();
            check("offer row " + std::to_string(row), cell->applyBtn, cell->moreDetailsBtn);
        }
        // The first row's terms shown: its button reads Less Details.
        EXPECT_EQ(runScript("tap tableView#0/moreDetailsBtn\n"), "");
        auto opened = std::dynamic_pointer_cast<OffersCell>(table->cellForRow({0, 0}));
        ASSERT_TRUE(opened);
        opened->layoutIfNeeded();
        check("offer row 0, its terms shown", opened->applyBtn, opened->moreDetailsBtn);

        // The wallet offer applied: the wallets step under the pop-up.
        EXPECT_EQ(runScript("tap tableView#1/applyBtn\n"), "");
        auto popup = named(screen->view(), "PromoAppliedViewController");
        ASSERT_TRUE(popup) << "no offer-applied pop-up";
        screen->view()->layoutIfNeeded();
        auto words = std::dynamic_pointer_cast<kit::Label>(named(popup, "offerAppliedLbl"));
        ASSERT_TRUE(words);
        collect(faults, *words, "pop-up");
        for (const auto& fault : faults) ADD_FAILURE() << fault;
        faults.clear();
        EXPECT_EQ(runScript("tap PromoAppliedViewController\n"), "");
        checkScreen("wallets");
        // Each title the pay button and the title bar take.
        for (const char* key : {"PROCEED", "VERIFY", "PAY_NOW", "PROCEED_TO_PAY"}) {
            screen->payBtn.lock()->setTitle(localized(key));
            checkScreen(key);
        }
        for (const auto& step : checkoutSteps()) {
            for (const char* key : {step.titleKey, step.titleKeyOnShow}) {
                if (!key) continue;
                screen->titleLbl.lock()->setText(localized(key));
                checkScreen(key);
            }
        }

        // The order summary.
        EXPECT_EQ(runScript("tap viewDetailsBtn\n"), "");
        screen->view()->layoutIfNeeded();
        auto total = std::dynamic_pointer_cast<kit::Label>(named(screen->view(), "totalPayableLbl"));
        ASSERT_TRUE(total) << "no order summary";
        collect(faults, *total, "order summary");
        for (const auto& fault : faults) ADD_FAILURE() << fault;
        faults.clear();
        endCase();
        Localization().setLanguage(LanguageCode::english);
    }
}

}  // namespace
}  // namespace korvanta::testing
