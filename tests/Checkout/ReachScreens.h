// The reach sweep's screens and sheets: each reached as a customer reaches it, with orders and
// merchants that show the optional boxes (standing instruction, GST, offers, one-click sign-in), with
// the controls each offers; and a fixture that reaches them one after the other.
#pragma once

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

// The front-most shown view with that identifier inside `root`, as the driver looks a view up.
inline std::shared_ptr<kit::View> frontMostNamed(const std::shared_ptr<kit::View>& root,
                                                 const std::string& id) {
    // Siblings are walked from the last to the first because a later subview is drawn over an
    // earlier one, so the first hit is the one in front. `root` must not be null and is not
    // compared itself: a table asked for its own identifier gives only a view nested in it.
    for (auto it = root->subviews().rbegin(); it != root->subviews().rend(); ++it) {
        // A hidden or all but transparent view drops out with everything inside it, even if its
        // own subviews are marked as shown. Being clipped or scrolled away does not count here;
        // `obstacle` judges that afterwards.
        if ((*it)->isHidden() || (*it)->alpha() < 0.01) continue;
        // The subviews are searched before the view itself, since they lie in front of it. Where a
        // container and a view inside it share an identifier, the inner one is returned.
        if (auto found = frontMostNamed(*it, id)) return found;
        if ((*it)->identifier() == id) return *it;
    }
    return nullptr;
}

// Drives a checkout to one screen after another and tells whether a customer can get at a control
// there. A test hands `forEachScreen` a check; for each `Screen` entry it lays the scenarios,
// starts the checkout, plays the script, runs the check and puts the replies back. Inside the
// check, `obstacle` takes one of the entry's control paths, finds the view through `viewOnPath`
// and says what is in its way. The manual date and the camera declaration outlive a single
// checkout, so both are undone in `TearDown`.
class ReachTest : public PayingFixture {
  protected:
    void SetUp() override {
        PayingFixture::SetUp();
        // 15 March 2026: a card expiring "05/30" is valid.
        kit::setManualDate(std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12));
    }
    void TearDown() override {
        PayingFixture::TearDown();
        // Without this the pinned day in 2026 would stay in force for whatever test runs next in
        // the same process.
        kit::setManualDate(std::nullopt);
        // `forEachScreen` resets this after each screen, but a failed ASSERT there returns early
        // and skips that reset. Doing it here as well keeps one failing screen from offering the
        // scanner to later tests.
        kit::Application::shared().setDeclaresCameraUsage(false);
    }

    // The view a control's path names inside `scope`: "ID", or "LIST#ROW/ID" and "LIST#SECTION,ROW/ID"
    // for ID inside that row of a table or item of a collection; each part front-most. A row not yet
    // made is scrolled to first, as the driver does.
    static std::shared_ptr<kit::View> viewOnPath(std::shared_ptr<kit::View> scope, const std::string& path) {
        // Each pass resolves one part of the path and narrows `scope` to what it found. For
        // "tableView#3/editBtn" the first pass cuts "tableView#3" at the slash (index 11) and
        // makes row 3's cell the scope; the second starts at 12 and looks for "editBtn" in that
        // cell only, so the same button in other rows cannot match.
        for (size_t start = 0; scope;) {
            const size_t slash = path.find('/', start);
            const std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // The last part is taken whole as an identifier, so a "#ROW" works only in front of a
            // slash. To name a row's content, the path must go on to a view inside it.
            if (slash == std::string::npos) return frontMostNamed(scope, part);
            const size_t hash = part.find('#');
            // With no '#' in the part, `hash` is npos and the substring is the entire part, so a
            // plain container can also stand before a slash to narrow the search.
            auto list = frontMostNamed(scope, part.substr(0, hash));
            if (list && hash != std::string::npos) {
                const std::string place = part.substr(hash + 1);
                const size_t comma = place.find(',');
                // "11,0" has its comma at 2 and gives section 11, row 0; a lone "7" gives section
                // 0, row 7. Both count from 0. The text must start with a number, as `std::stoi`
                // throws otherwise.
                const kit::IndexPath at{
                    comma == std::string::npos ? 0 : std::stoi(place.substr(0, comma)),
                    std::stoi(comma == std::string::npos ? place : place.substr(comma + 1))};
                if (auto table = std::dynamic_pointer_cast<kit::TableView>(list)) {
                    // The section is tested first, so the row count is asked only for a section
                    // that exists. A place beyond the end gives null, which `obstacle` reports as
                    // "not shown" rather than scrolling to a row that isn't there.
                    if (at.section >= table->numberOfSections() || at.row >= table->numberOfRows(at.section))
                        return nullptr;
                    // Looking a row up can therefore leave the list scrolled. The cell is asked
                    // for again below, because the first answer was null; if it is still null, the
                    // loop ends.
                    if (!table->cellForRow(at)) table->scrollRectToVisible(table->rectForRow(at), false);
                    list = table->cellForRow(at);
                } else if (auto grid = std::dynamic_pointer_cast<kit::CollectionView>(list)) {
                    if (at.section >= grid->numberOfSections() || at.row >= grid->numberOfItems(at.section))
                        return nullptr;
                    if (!grid->cellForItem(at)) grid->scrollRectToVisible(grid->frameForItem(at), false);
                    list = grid->cellForItem(at);
                } else {
                    // A "#ROW" on a view that is neither a table nor a collection matches nothing,
                    // rather than falling back to the view itself.
                    list = nullptr;
                }
            }
            scope = list;
            start = slash + 1;
        }
        return nullptr;
    }

    // What keeps the customer from `control` (a path, as `viewOnPath` reads it) on the screen in front,
    // laid out as the driver lays it out before it acts: its reach (the part inside its screen) and the
    // view in front of it, as tap judges them. Empty when nothing does.
    std::string obstacle(const std::string& control) const {
        auto top = window->topMostViewController();
        if (!top) return "no screen";
        // What the layout queues (a table fitted to its rows) is done before the driver acts.
        top->view()->layoutIfNeeded();
        // Layout comes before the wait, and the wait before the lookup: work queued by the layout
        // can move or remake rows, and a view found earlier might no longer be the one on the
        // screen.
        waitUntilSettled(gateway);
        auto view = viewOnPath(top->view(), control);
        if (!view) return "not shown";
        // A control below the fold is no fault as long as scrolling brings it up, so it is
        // scrolled to before it is measured. Though the method is const, it changes the scroll
        // position on the screen under test.
        kit::scrollIntoReach(*view);
        // The rectangle is in the view's own coordinates, to match `reachableBounds`. It starts at
        // the bounds origin, not at 0: a list scrolled down by 200 has bounds starting at y 200.
        const kit::Rect bounds(view->boundsOrigin().x, view->boundsOrigin().y, view->frame().width(),
                               view->frame().height());
        // The whole control has to be reachable, not just a point to tap: a button 44 high with
        // only 40 of it in reach is reported. Cover is looked at only after this passes, so one
        // reason is returned at a time.
        if (view->reachableBounds() != bounds) return "runs past its screen";
        if (auto cover = view->coveringView())
            return "covered by " + cover->kindName() + " #" + cover->identifier();
        return "";
    }

    // The entries below are filled in by position, so a new field belongs at the end with a
    // default, as `camera` has; put elsewhere, it would shift the values of the entries.
    struct Screen {
        const char* name;
        std::vector<std::string> scenarios;
        std::function<void(KorvantaOrder&)> order;
        // Empty when the first step is itself the screen to check, as for "UPI" and "login".
        std::string script;  // from the first step to the screen
        std::vector<std::string> controls;
        bool camera = false;  // the host declares its use of the camera: the card entry offers the scanner
    };

    // Every screen and sheet of the sweep.
    static std::vector<Screen> screens() {
        // These script pieces each end in a newline so that they can be joined with further
        // commands. A piece without it would run its last command into the next one.
        const std::string typeCard =
            "type cardNumberTF 4111111111111111\ntype monthAndYearTF 0530\ntype cvvTF 123\n"
            "type nameOnCardTF Rahul Sharma\n";
        // Stops with the six digits typed and not yet confirmed; entries that go on to the
        // addresses add their own "tap payBtn".
        const std::string otp =
            "tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\ntype fifthTF 5\n"
            "type sixthTF 6\n";
        const auto plain = [](KorvantaOrder&) {};
        const auto withInstruction = [](KorvantaOrder& order) { order.siInfo = twelveMonthInstruction(); };
        const auto gstMerchant = [](KorvantaOrder& order) {
            order.accessCode = gateway::gstInvoicingAccessCode;
        };
        // The billing form filled, the delivery address marked as different and a GST invoice asked for.
        const std::string billing =
            "clear nameTF\ntype nameTF Asha Rao\nclear mobileTF\ntype mobileTF 9123456789\nclear zipCodeTF\n"
            "type zipCodeTF 560001\ntap checkBoxBtn\ntap gstInvoiceBtn\ntap payBtn\n";
        const std::vector<std::string> instructionMerchant = {"emi/plans",
                                                              "emi/optional-standing-instruction"};
        return {
            {"card",
             {"cards/new-card"},
             plain,
             "select tableView 0\n",
             {"cardNumberTF", "monthAndYearTF", "cvvTF", "nameOnCardTF", "payBtn"}},
            {"card with the scanner offered",
             {"cards/new-card"},
             plain,
             "select tableView 0\n",
             {"scanToFillBtn", "cardNumberTF", "payBtn"},
             true},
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
             "select tableView 1\nselect tableView 0\nselect tableView 0 0\nselect tableView 0 2\ntap "
             "payBtn\n",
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
            // In dialog mode the sheet slides up inside the checkout screen rather than over the window, on a
            // spring that takes its time.
            {"offers in dialog mode",
             {"settings/no-addresses", "options/coupon-over-order"},
             [](KorvantaOrder& order) { order.displayDialog = "YES"; },
             "tap selectPromotionBtn\nwait 1\n",
             {"applyBtn"}},
            {"login",
             {"signin/one-click"},
             plain,
             "",
             {"mobileNumberTF", "emailIDTF", "checkBoxBtn", "payBtn"}},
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
            {"billing list with an address added, its e-mail on the contact line",
             {"one-click/saved-addresses"},
             plain,
             otp + "tap payBtn\ntap addBtn\ntype nameTF Meera Iyer\ntype addressTF 21 Temple Street\n"
                   "type zipCodeTF 600001\ntap updateBtn\nwait 1\n",
             {"addBtn", "tableView#0/editBtn", "shippingAddrBtn", "payBtn"}},
            {"billing list of long addresses",
             {"one-click/saved-addresses", "long/addresses"},
             plain,
             otp + "tap payBtn\n",
             {"tableView#3/editBtn", "shippingAddrBtn", "payBtn"}},
            {"shipping list of long addresses",
             {"one-click/saved-addresses", "long/addresses"},
             plain,
             otp + "tap payBtn\ntap shippingAddrBtn\ntap payBtn\n",
             {"shippingTableView#2/editBtn", "addNewBtn", "payBtn"}},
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
    }

    // The UPI schemes of the sixteen apps of "upi/sixteen-apps", to be declared installed.
    static std::vector<std::string> sixteenUPIApps() {
        // Only the list: nothing here declares the apps installed, so a test using
        // `longListScreens` has to do that. One entry there looks for `upiCollectionView#15`, the
        // sixteenth item counting from 0.
        return {"gpay",     "phonepe", "paytmmp", "bhim",  "amazonpay", "mobikwik", "freecharge", "credpay",
                "whatsapp", "jupiter", "fimoney", "slice", "navipay",   "bajajpay", "imobile",    "kotak811"};
    }

    // Lists and contents longer than the step's area, reached with the sixteen UPI apps installed.
    static std::vector<Screen> longListScreens() {
        const auto plain = [](KorvantaOrder&) {};
        // Unlike `otp` in `screens`, this ends with the confirming tap, so an entry's own commands
        // start on the address lists.
        const std::string signIn =
            "tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\ntype fifthTF 5\n"
            "type sixthTF 6\ntap payBtn\n";
        const std::vector<std::string> sixAddresses = {"one-click/saved-addresses",
                                                       "one-click/six-addresses"};
        // Most entries aim at the last row, numbered from 0: row 7 of eight cards, 69 of seventy
        // banks. Among the EMI plans, "11,0" is the twelfth bank's own row, while the fourteen
        // plans of the first bank are rows 1 to 14 of section 0, below its row 0.
        return {
            {"eight saved cards",
             {"settings/no-addresses", "saved-cards/eight-cards"},
             plain,
             "select tableView 0\n",
             {"tableView#7/checkBoxBtn", "tableView#7/deleteBtn", "addNewcardBtn"}},
            {"eight saved cards, the last chosen and its CVV sheet closed",
             {"settings/no-addresses", "saved-cards/eight-cards"},
             plain,
             "select tableView 0\nselect tableView 7\ntap closeBtn\nwait 1\n",
             {"tableView#7/checkBoxBtn", "addNewcardBtn"}},
            {"the CVV sheet of the last of eight saved cards",
             {"settings/no-addresses", "saved-cards/eight-cards"},
             plain,
             "select tableView 0\nselect tableView 7\n",
             {"cvvTF", "closeBtn"}},
            {"the bank list's ten banks",
             {"settings/no-addresses"},
             plain,
             "select tableView 1\ntap bankSelectionView\n",
             {"bankListTableView#9/bankNameLbl"}},
            {"seventy banks",
             {"settings/no-addresses", "options/seventy-banks"},
             plain,
             "select tableView 1\ntap bankSelectionView\n",
             {"bankListTableView#69/bankNameLbl"}},
            {"fourteen wallets",
             {"settings/no-addresses", "options/fourteen-wallets"},
             plain,
             "select tableView 3\nselect walletTableView 13\n",
             {"walletTableView#13/walletNameLbl", "payBtn"}},
            {"a down wallet chosen",
             {"options/wallets", "settings/no-addresses"},
             plain,
             "select tableView 3\nselect walletTableView 2\n",
             {"walletTableView#2/walletNameLbl"}},
            {"seven billing rows",
             sixAddresses,
             plain,
             signIn + "select tableView 6\n",
             {"tableView#6/mobileAndEmailLbl", "tableView#6/editBtn", "shippingAddrBtn", "payBtn"}},
            {"seven shipping rows",
             {"one-click/saved-addresses", "one-click/seven-addresses"},
             plain,
             signIn + "tap shippingAddrBtn\ntap payBtn\n",
             {"shippingTableView#6/editBtn", "shippingTableView#6/nameLbl", "addNewBtn", "payBtn"}},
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
    }

    // Runs on the first step of each screen's checkout, before its script.
    virtual void atFirstStep() {}

    // Reaches each screen in turn, runs `check` on it and takes its checkout down again.
    void forEachScreen(const std::function<void(const Screen&)>& check) { forEachScreen(screens(), check); }
    void forEachScreen(const std::vector<Screen>& list, const std::function<void(const Screen&)>& check) {
        for (const auto& screen : list) {
            SCOPED_TRACE(screen.name);
            // Replies, camera declaration and order must all be in place before `startCheckout`,
            // since the checkout may read them from its first step on.
            for (const auto& scenario : screen.scenarios) useScenario(scenario);
            kit::Application::shared().setDeclaresCameraUsage(screen.camera);
            startCheckout(orderWith(screen.order));
            // A failure here returns from this function, so the screens after it are not visited.
            // `this->` is needed because the loop variable hides the fixture's `screen`.
            ASSERT_TRUE(this->screen && this->screen->timer) << "no first step";
            atFirstStep();
            // An EXPECT, so the check still runs when the script fails part way; its findings then
            // concern whichever screen the script got to.
            EXPECT_EQ(runScript(screen.script), "");
            check(screen);
            if (this->screen) this->screen->paymentWebViewHost().closePaymentWebView();
            endCase();
            kit::Application::shared().setDeclaresCameraUsage(false);
            // The next screen's merchant starts from the gateway's own replies.
            for (const auto& scenario : screen.scenarios) {
                // The scenario is read again only to learn which paths it touches; each of those
                // gets its standard reply back. Otherwise the eight saved cards of one entry would
                // still be served to the next.
                gateway::Scenario laid, standard = gateway::Scenario::standard();
                ASSERT_TRUE(laid.applyFile(gateway::scenarioDocument(scenario), nullptr));
                for (const auto& path : laid.paths())
                    if (auto reply = standard.take(path)) gateway.setDefault(path, *reply);
            }
            // Set apart from the replies by path, so the loop above does not cover them; they are
            // reset even for a screen without scenarios.
            gateway.setPaymentPageSettings({});
        }
    }
};

}  // namespace korvanta::testing
