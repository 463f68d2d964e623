// Every control a screen offers lies where the customer can reach it once the screen is laid out:
// wholly inside its screen and under no other view, as the customer's driver finds a view to tap. Each
// screen and sheet is reached as a customer reaches it, with orders and merchants that show the
// optional boxes (standing instruction, GST, offers, one-click sign-in).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Checkout/StartFixture.h"
#include "gateway/CardReplies.h"
#include "kit/Calendar.h"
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

    // What keeps the customer from `control` on the screen in front, laid out as the driver lays it
    // out before it acts: its reach (the part inside its screen) and the view in front of it, as tap
    // judges them. A control is an identifier, or "LIST[SECTION,ROW]/ID" for ID in that row of a table,
    // scrolled to as a finger scrolls a list. Empty when nothing does.
    std::string obstacle(const std::string& control) const {
        auto top = window->topMostViewController();
        if (!top) return "no screen";
        // What the layout queues (a table fitted to its rows) is done before the driver acts.
        top->view()->layoutIfNeeded();
        waitUntilSettled(gateway);
        std::shared_ptr<kit::View> scope = top->view();
        std::string id = control;
        if (const auto open = control.find('['); open != std::string::npos) {
            const auto table =
                std::dynamic_pointer_cast<kit::TableView>(frontMostNamed(scope, control.substr(0, open)));
            if (!table) return "no table";
            int section = 0, row = 0;
            char comma = 0, close = 0;
            std::istringstream place(control.substr(open + 1));
            place >> section >> comma >> row >> close;
            if (section >= table->numberOfSections() || row >= table->numberOfRows(section))
                return "no such row";
            const kit::IndexPath path{section, row};
            if (!table->cellForRow(path)) table->scrollRectToVisible(table->rectForRow(path), false);
            scope = table->cellForRow(path);
            if (!scope) return "row not shown";
            id = control.substr(control.find('/') + 1);
        }
        auto view = frontMostNamed(scope, id);
        if (!view) return "not shown";
        kit::scrollIntoReach(*view);
        const kit::Rect bounds(view->boundsOrigin().x, view->boundsOrigin().y, view->frame().width(),
                               view->frame().height());
        if (view->reachableBounds() != bounds) return "runs past its screen";
        if (auto cover = view->coveringView())
            return "covered by " + cover->kindName() + " #" + cover->identifier();
        return "";
    }

    struct Screen {
        const char* name;
        std::vector<std::string> scenarios;
        std::function<void(KorvantaOrder&)> order;
        std::string script;  // from the first step to the screen
        std::vector<std::string> controls;
    };

    // Reaches each screen as a customer does and checks its controls, each case starting afresh.
    void sweep(const std::vector<Screen>& screens) {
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
};

TEST_F(ReachTest, EveryControlOfEachScreenLiesInsideItAndUncovered) {
    const std::string typeCard =
        "type cardNumberTF 4111111111111111\ntype monthAndYearTF 0530\ntype cvvTF 123\n"
        "type nameOnCardTF Rahul Sharma\n";
    const std::string otp =
        "tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\ntype fifthTF 5\n"
        "type sixthTF 6\n";
    const auto plain = [](KorvantaOrder&) {};
    const auto withInstruction = [](KorvantaOrder& order) { order.siInfo = twelveMonthInstruction(); };
    const auto gstMerchant = [](KorvantaOrder& order) { order.accessCode = gateway::gstInvoicingAccessCode; };
    // The billing form filled, the delivery address marked as different and a GST invoice asked for.
    const std::string billing =
        "clear nameTF\ntype nameTF Asha Rao\nclear mobileTF\ntype mobileTF 9123456789\nclear zipCodeTF\n"
        "type zipCodeTF 560001\ntap checkBoxBtn\ntap gstInvoiceBtn\ntap payBtn\n";
    const std::vector<std::string> instructionMerchant = {"emi/plans", "emi/optional-standing-instruction"};
    const std::vector<Screen> screens = {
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
    sweep(screens);
}

// Lists longer than the step's area: the screen scrolls, so that the last row, the controls of a chosen
// row and what stands below the list stay within reach above the footer.
TEST_F(ReachTest, LongListsStayWithinReach) {
    const auto plain = [](KorvantaOrder&) {};
    const std::string signIn =
        "tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\ntype fifthTF 5\n"
        "type sixthTF 6\ntap payBtn\n";
    const std::vector<std::string> sixAddresses = {"one-click/saved-addresses", "one-click/six-addresses"};
    sweep({
        {"eight saved cards",
         {"settings/no-addresses", "saved-cards/eight-cards"},
         plain,
         "select tableView 0\n",
         {"tableView[0,7]/checkBoxBtn", "tableView[0,7]/deleteBtn", "addNewcardBtn"}},
        {"the bank list's ten banks",
         {"settings/no-addresses"},
         plain,
         "select tableView 1\ntap bankSelectionView\n",
         {"bankListTableView[0,9]/bankNameLbl"}},
        {"seventy banks",
         {"settings/no-addresses", "options/seventy-banks"},
         plain,
         "select tableView 1\ntap bankSelectionView\n",
         {"bankListTableView[0,69]/bankNameLbl"}},
        {"fourteen wallets",
         {"settings/no-addresses", "options/fourteen-wallets"},
         plain,
         "select tableView 3\nselect walletTableView 13\n",
         {"walletTableView[0,13]/walletNameLbl", "payBtn"}},
        {"a down wallet chosen",
         {"options/wallets", "settings/no-addresses"},
         plain,
         "select tableView 3\nselect walletTableView 2\n",
         {"walletTableView[0,2]/walletNameLbl"}},
        {"seven billing rows",
         sixAddresses,
         plain,
         signIn + "select tableView 6\n",
         {"tableView[0,6]/mobileAndEmailLbl", "tableView[0,6]/editBtn", "shippingAddrBtn", "payBtn"}},
        {"six shipping rows",
         sixAddresses,
         plain,
         signIn + "tap shippingAddrBtn\ntap payBtn\n",
         {"shippingTableView[0,5]/editBtn", "shippingTableView[0,5]/nameLbl", "addNewBtn", "payBtn"}},
    });
}

}  // namespace
}  // namespace korvanta::testing
