// Every control a screen offers lies where the customer can reach it once the screen is laid out:
// wholly inside its screen and under no other view, as the customer's driver finds a view to tap. Each
// screen and sheet is reached as a customer reaches it, with orders and merchants that show the
// optional boxes (standing instruction, GST, offers, one-click sign-in).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Checkout/ReachScreens.h"
#include "kit/Application.h"
#include "kit/CollectionView.h"
#include "kit/TableView.h"

namespace korvanta::testing {
namespace {

TEST_F(ReachTest, EveryControlOfEachScreenLiesInsideItAndUncovered) {
    forEachScreen([&](const Screen& screen) {
        for (const auto& control : screen.controls) EXPECT_EQ(obstacle(control), "") << control;
    });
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
