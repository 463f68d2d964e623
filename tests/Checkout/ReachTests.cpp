// Every control a screen offers lies where the customer can reach it once the screen is laid out:
// wholly inside its screen and under no other view, as the customer's driver finds a view to tap. Each
// screen and sheet is reached as a customer reaches it, with orders and merchants that show the
// optional boxes (standing instruction, GST, offers, one-click sign-in), and with lists longer than
// the step's area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Checkout/ReachScreens.h"
#include "kit/Application.h"

namespace korvanta::testing {
namespace {

TEST_F(ReachTest, EveryControlOfEachScreenLiesInsideItAndUncovered) {
    forEachScreen([&](const Screen& screen) {
        for (const auto& control : screen.controls) EXPECT_EQ(obstacle(control), "") << control;
    });
}

// Lists and contents longer than the step's area: the screen scrolls, so that the last row, the
// controls of a chosen row and what stands below the list stay within reach above the footer.
TEST_F(ReachTest, LongListsStayWithinReach) {
    const auto plain = [](KorvantaOrder&) {};
    const std::string signIn =
        "tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\ntype fifthTF 5\n"
        "type sixthTF 6\ntap payBtn\n";
    const std::vector<std::string> sixAddresses = {"one-click/saved-addresses", "one-click/six-addresses"};
    // The sixteen apps of the UPI merchant, all installed.
    const std::vector<std::string> upiApps = {
        "gpay",     "phonepe", "paytmmp", "bhim",  "amazonpay", "mobikwik", "freecharge", "credpay",
        "whatsapp", "jupiter", "fimoney", "slice", "navipay",   "bajajpay", "imobile",    "kotak811"};
    for (const auto& scheme : upiApps) kit::Application::shared().declareScheme(scheme, true);
    const std::vector<Screen> screens = {
        {"eight saved cards",
         {"settings/no-addresses", "saved-cards/eight-cards"},
         plain,
         "select tableView 0\n",
         {"tableView#7/checkBoxBtn", "tableView#7/deleteBtn", "addNewcardBtn"}},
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
    forEachScreen(screens, [&](const Screen& screen) {
        for (const auto& control : screen.controls) EXPECT_EQ(obstacle(control), "") << control;
    });
    for (const auto& scheme : upiApps) kit::Application::shared().declareScheme(scheme, false);
}

}  // namespace
}  // namespace korvanta::testing
