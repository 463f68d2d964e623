// Every control a screen offers lies where the customer can reach it once the screen is laid out:
// wholly inside its screen and under no other view, as the customer's driver finds a view to tap. Each
// screen and sheet is reached as a customer reaches it, with orders and merchants that show the
// optional boxes (standing instruction, GST, offers, one-click sign-in).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Checkout/StartFixture.h"
#include "gateway/CardReplies.h"
#include "kit/Application.h"
#include "kit/Calendar.h"
#include "kit/CollectionView.h"
#include "kit/ScrollView.h"
#include "kit/TableView.h"
#include "kit/Window.h"
#include "korvanta/Network/RSAUtils.h"

namespace korvanta::testing {
namespace {

// The front-most shown view with that identifier inside `root`, as the driver looks a view up.
std::shared_ptr<kit::View> frontMostNamed(const std::shared_ptr<kit::View>& root, const std::string& id) {
    for (auto it = root->subviews().rbegin(); it != root->subviews().rend(); ++it) {
        if ((*it)->isHidden() || (*it)->alpha() < 0.01) continue;
        if (auto found = frontMostNamed(*it, id)) return found;
        if ((*it)->identifier() == id) return *it;
    }
    return nullptr;
}

class ReachTest : public PayingFixture {
  protected:
    void SetUp() override {
        PayingFixture::SetUp();
        // 15 March 2026: a card expiring "05/30" is valid.
        kit::setManualDate(std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12));
    }
    void TearDown() override {
        PayingFixture::TearDown();
        kit::setManualDate(std::nullopt);
    }

    // What keeps the customer from `id` on the screen in front, laid out as the driver lays it out
    // before it acts: its reach (the part inside its screen) and the view in front of it, as tap
    // judges them. Empty when nothing does.
    std::string obstacle(const std::string& id) const {
        auto top = window->topMostViewController();
        if (!top) return "no screen";
        // What the layout queues (a table fitted to its rows) is done before the driver acts.
        top->view()->layoutIfNeeded();
        waitUntilSettled(gateway);
        auto view = frontMostNamed(top->view(), id);
        if (!view) return "not shown";
        kit::scrollIntoReach(*view);
        const kit::Rect bounds(view->boundsOrigin().x, view->boundsOrigin().y, view->frame().width(),
                               view->frame().height());
        if (view->reachableBounds() != bounds) return "runs past its screen";
        if (auto cover = view->coveringView())
            return "covered by " + cover->kindName() + " #" + cover->identifier();
        return "";
    }
};

TEST_F(ReachTest, EveryControlOfEachScreenLiesInsideItAndUncovered) {
    const std::string typeCard =
        "type cardNumberTF 4111111111111111\ntype monthAndYearTF 0530\ntype cvvTF 123\n"
        "type nameOnCardTF Rahul Sharma\n";
    const std::string otp =
        "tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\ntype fifthTF 5\n"
        "type sixthTF 6\n";
    struct Screen {
        const char* name;
        std::vector<std::string> scenarios;
        std::function<void(KorvantaOrder&)> order;
        std::string script;  // from the first step to the screen
        std::vector<std::string> controls;
    };
    const auto plain = [](KorvantaOrder&) {};
    const auto withInstruction = [](KorvantaOrder& order) { order.siInfo = twelveMonthInstruction(); };
    const auto gstMerchant = [](KorvantaOrder& order) { order.accessCode = gateway::gstInvoicingAccessCode; };
    // The billing form filled, the delivery address marked as different and a GST invoice asked for.
    const std::string billing =
        "clear nameTF\ntype nameTF Asha Rao\nclear mobileTF\ntype mobileTF 9123456789\nclear zipCodeTF\n"
        "type zipCodeTF 560001\ntap checkBoxBtn\ntap gstInvoiceBtn\ntap payBtn\n";
    const std::vector<std::string> instructionMerchant = {"emi/plans", "emi/optional-standing-instruction"};
    const Screen screens[] = {
        {"card",
         {"cards/new-card"},
         plain,
         "select tableView 0\n",
         {"cardNumberTF", "monthAndYearTF", "cvvTF", "nameOnCardTF", "payBtn"}},
        {"card with a standing instruction and its EMI row",
         instructionMerchant,
         withInstruction,
         "select tableView 0\n" + typeCard + "reveal viewAndApplyEMIView\n",
         {"cardNumberTF", "cvvTF", "sibtn", "viewAndApplyEMIBtn", "payBtn"}},
        {"EMI plans for the card, with a standing instruction",
         instructionMerchant,
         withInstruction,
         "select tableView 0\n" + typeCard +
             "reveal viewAndApplyEMIView\ntap viewAndApplyEMIBtn\n"
             "select tableView 0 2\n",
         {"tableView", "siBtn", "payBtn"}},
        {"EMI groups", {"emi/plans"}, plain, "select tableView 1\n", {"tableView"}},
        {"EMI plans of a group",
         {"emi/plans"},
         plain,
         "select tableView 1\nselect tableView 0\n",
         {"collectionView", "searchTF", "tableView"}},
        {"EMI card entry",
         {"emi/plans"},
         plain,
         "select tableView 1\nselect tableView 0\nselect tableView 0 0\nselect tableView 0 2\ntap payBtn\n",
         {"cardNumberTF", "monthTF", "cvvTF", "payBtn"}},
        {"saved card",
         {"settings/no-addresses", "saved-cards/cvv-needed"},
         plain,
         "select tableView 0\nselect tableView 1\n",
         {"cvvTF", "payBtn"}},
        {"net banking",
         {"settings/no-addresses"},
         plain,
         "select tableView 1\n",
         {"bankCollectionView", "payBtn"}},
        {"UPI", {"upi/apps-and-ids"}, plain, "", {"upiIDTF", "verifyVPABtn"}},
        {"offers",
         {"settings/no-addresses", "options/coupon-over-order"},
         plain,
         "tap selectPromotionBtn\n",
         {"applyBtn"}},
        {"sign-in",
         {"signin/one-click"},
         plain,
         "tap payBtn\n",
         {"firstTF", "secondTF", "thirdTF", "fourthTF", "fifthTF", "sixthTF", "payBtn"}},
        {"address lists",
         {"one-click/saved-addresses"},
         plain,
         otp + "tap payBtn\n",
         {"addBtn", "shippingAddrBtn", "payBtn"}},
        {"address sheet",
         {"one-click/saved-addresses"},
         plain,
         otp + "tap payBtn\ntap addBtn\n",
         {"nameTF", "addressTF", "zipCodeTF", "updateBtn"}},
        {"billing form with GST",
         {},
         gstMerchant,
         "",
         {"nameTF", "mobileTF", "zipCodeTF", "countrySelectionBtn", "checkBoxBtn", "gstInvoiceBtn",
          "payBtn"}},
        {"billing country picker",
         {"settings/billing-only"},
         plain,
         "tap countrySelectionBtn\n",
         {"countryTableView"}},
        {"shipping form", {}, gstMerchant, billing, {"nameTF", "addressTF", "zipCodeTF", "payBtn"}},
        {"GST details",
         {},
         gstMerchant,
         billing + "clear zipCodeTF\ntype zipCodeTF 110001\ntap payBtn\n",
         {"gstNumberTF", "legalEntityNameTF", "businessAddressTF", "emailIDTF", "payBtn"}},
        {"language picker", {"settings/no-addresses"}, plain, "tap languageView\n", {"tableView"}},
        {"wallets with an offer applied",
         {"options/wallets", "settings/no-addresses", "charge/wallet-offer"},
         plain,
         "tap selectPromotionBtn\ntap couponsBtn\ntap offerBtn\ntap tableView#1/applyBtn\n"
         "tap PromoAppliedViewController\nselect walletTableView 0\n",
         {"walletTableView", "removePromotionBtn", "payBtn"}},
        {"in-app UPI",
         {"settings/no-addresses"},
         plain,
         "reveal quivoUPIHolderView\ntap quivoUPIBtn\n",
         {"sendSMSBtn"}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        for (const auto& scenario : screen.scenarios) useScenario(scenario);
        startCheckout(orderWith(screen.order));
        ASSERT_TRUE(this->screen && this->screen->timer) << "no first step";
        EXPECT_EQ(runScript(screen.script), "");
        for (const auto& control : screen.controls) EXPECT_EQ(obstacle(control), "") << control;
        if (this->screen) this->screen->paymentWebViewHost().closePaymentWebView();
        endCase();
        // The next screen's merchant starts from the gateway's own replies.
        for (const auto& scenario : screen.scenarios) {
            gateway::Scenario laid, standard = gateway::Scenario::standard();
            ASSERT_TRUE(laid.applyFile(gateway::scenarioDocument(scenario), nullptr));
            for (const auto& path : laid.paths())
                if (auto reply = standard.take(path)) gateway.setDefault(path, *reply);
        }
        gateway.setPaymentPageSettings({});
    }
}

// The view a control's path names inside `scope`: "ID", or "LIST#ROW/ID" and "LIST#SECTION,ROW/ID" for
// ID inside that row of a table or item of a collection; each part front-most. A row not yet made is
// scrolled to first, as the driver does.
std::shared_ptr<kit::View> viewOnPath(std::shared_ptr<kit::View> scope, const std::string& path) {
    for (size_t start = 0; scope;) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos) return frontMostNamed(scope, part);
        const size_t hash = part.find('#');
        auto list = frontMostNamed(scope, part.substr(0, hash));
        if (list && hash != std::string::npos) {
            const std::string place = part.substr(hash + 1);
            const size_t comma = place.find(',');
            const kit::IndexPath at{comma == std::string::npos ? 0 : std::stoi(place.substr(0, comma)),
                                    std::stoi(comma == std::string::npos ? place : place.substr(comma + 1))};
            if (auto table = std::dynamic_pointer_cast<kit::TableView>(list)) {
                if (!table->cellForRow(at)) table->scrollRectToVisible(table->rectForRow(at), false);
                list = table->cellForRow(at);
            } else if (auto grid = std::dynamic_pointer_cast<kit::CollectionView>(list)) {
                if (!grid->cellForItem(at)) grid->scrollRectToVisible(grid->frameForItem(at), false);
                list = grid->cellForItem(at);
            } else {
                list = nullptr;
            }
        }
        scope = list;
        start = slash + 1;
    }
    return nullptr;
}

// Screens with a scroll view of their own, holding more than a screenful: the content follows what it
// holds, so that the last of it comes within reach once scrolled to.
TEST_F(ReachTest, LongContentOfScrollingScreensStaysWithinReach) {
    struct Screen {
        const char* name;
        std::vector<std::string> scenarios;
        std::function<void(KorvantaOrder&)> order;
        std::string script;  // from the first step to the screen
        std::vector<std::string> controls;
    };
    const auto plain = [](KorvantaOrder&) {};
    // The sixteen apps of the scenario's merchant, all installed.
    const std::vector<std::string> upiApps = {
        "gpay",     "phonepe", "paytmmp", "bhim",  "amazonpay", "mobikwik", "freecharge", "credpay",
        "whatsapp", "jupiter", "fimoney", "slice", "navipay",   "bajajpay", "imobile",    "kotak811"};
    for (const auto& scheme : upiApps) kit::Application::shared().declareScheme(scheme, true);
    const Screen screens[] = {
        {"UPI with sixteen apps, all of them shown",
         {"upi/sixteen-apps"},
         plain,
         "select upiCollectionView 6\ntype upiIDTF rahul.s@okaxis\n",
         {"upiIDTF", "verifyVPABtn", "upiCollectionView#15/upiNameLbl", "termAndConditionsStackV"}},
        {"EMI plans of a group of twelve banks",
         {"emi/twelve-banks"},
         plain,
         "select tableView 1\nselect tableView 0\n",
         {"tableView#11,0/bankNameLbl"}},
        {"EMI plans of a bank with fourteen of them",
         {"emi/twelve-banks"},
         plain,
         "select tableView 1\nselect tableView 0\nselect tableView 0 0\nselect tableView 0 14\n",
         {"tableView#1/planName", "tableView#14/planName", "tableView#11,0/bankNameLbl"}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        for (const auto& scenario : screen.scenarios) useScenario(scenario);
        startCheckout(orderWith(screen.order));
        ASSERT_TRUE(this->screen && this->screen->timer) << "no first step";
        EXPECT_EQ(runScript(screen.script), "");
        for (const auto& control : screen.controls) {
            SCOPED_TRACE(control);
            auto top = window->topMostViewController();
            ASSERT_TRUE(top);
            top->view()->layoutIfNeeded();
            waitUntilSettled(gateway);
            auto view = viewOnPath(top->view(), control);
            ASSERT_TRUE(view) << "not shown";
            kit::scrollIntoReach(*view);
            EXPECT_EQ(view->reachableBounds(), kit::Rect(view->boundsOrigin().x, view->boundsOrigin().y,
                                                         view->frame().width(), view->frame().height()))
                << "runs past its screen";
            auto cover = view->coveringView();
            EXPECT_FALSE(cover) << "covered by " << cover->kindName() << " #" << cover->identifier();
        }
        if (this->screen) this->screen->paymentWebViewHost().closePaymentWebView();
        endCase();
        for (const auto& scenario : screen.scenarios) {
            gateway::Scenario laid, standard = gateway::Scenario::standard();
            ASSERT_TRUE(laid.applyFile(gateway::scenarioDocument(scenario), nullptr));
            for (const auto& path : laid.paths())
                if (auto reply = standard.take(path)) gateway.setDefault(path, *reply);
        }
    }
    for (const auto& scheme : upiApps) kit::Application::shared().declareScheme(scheme, false);
}

}  // namespace
}  // namespace korvanta::testing
