// The country picker through whole checkouts against the local gateway, driven by the demo's script
// runner: on the billing form, the shipping form, the login screen and the address sheet the customer
// opens the picker, it is in front of the window, a pick closes it, and the picked country reaches
// the gateway.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/PaymentPages.h"
#include "korvanta/Toolkit/CountryListViewController.h"

namespace korvanta::testing {
namespace {

constexpr const char* pickerPayByNetBanking =
    "select tableView 1\nselect bankCollectionView 2\ntap payBtn\ntap pay\n";
constexpr const char* pickerSignInWithOTP =
    "tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\n"
    "type fifthTF 5\ntype sixthTF 6\ntap payBtn\n";

class CountryPickerCheckoutTest : public StartFixture {
  protected:
    std::shared_ptr<CountryListViewController> pickerInFront() const {
        return std::dynamic_pointer_cast<CountryListViewController>(window->topMostViewController());
    }

    // The value of `key`, as sent, in the body of the last request on `path` that reached the
    // gateway. Sign-in bodies carry the dialling code's "+" as it is, so the value is not decoded.
    std::optional<std::string> lastSentValue(const std::string& path, const std::string& key) const {
        const auto requests = gateway.requests(path);
        if (requests.empty()) return std::nullopt;
        const std::string body = "&" + requests.back().body;
        const std::string mark = "&" + key + "=";
        const size_t at = body.find(mark);
        if (at == std::string::npos) return std::nullopt;
        const size_t start = at + mark.size();
        return body.substr(start, body.find('&', start) - start);
    }
};

TEST_F(CountryPickerCheckoutTest, APickOnEachScreenReachesTheGateway) {
    // The scenarios list India, Singapore, United Arab Emirates, United Kingdom and United States, in
    // that order once sorted by name; every merchant's own country is India.
    struct Case {
        const char* screen;
        const char* scenario;
        const char* before;  // the lines that bring the screen up
        const char* button;  // the control that opens the picker
        int row;
        const char* after;  // the lines that take the pick to the gateway
        const char* path;
        const char* key;
        const char* expected;
    };
    const std::string initTrans = transactionPath;
    const Case cases[] = {
        {"billing form", "settings/billing-only", "", "countrySelectionBtn", 1, "tap payBtn\n",
         transactionPath, "billing_country", "Singapore"},
        {"shipping form", "settings/billing-and-shipping", "tap checkBoxBtn\ntap payBtn\n",
         "countrySelectionBtn", 3, "tap payBtn\n", transactionPath, "delivery_country", "United Kingdom"},
        {"login screen", "signin/one-click", "", "countryCodeBtn", 2, "tap payBtn\n",
         "/TransKorvanta/v4/validateCustomer", "countryIsdCode", "+971"},
        {"address sheet", "one-click/saved-addresses",
         "tap addBtn\ntype nameTF Meera Iyer\ntype addressTF 21 Temple Street\ntype zipCodeTF 600001\n",
         "countryDropDownBtn", 4, "tap updateBtn\ntap shippingAddrBtn\ntap payBtn\ntap payBtn\n",
         transactionPath, "billing_country", "United States"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        useScenario(c.scenario);
        startCheckout(baseOrder());
        ASSERT_TRUE(screen) << "the checkout did not start";
        // The address sheet is reached from the address list, after a sign-in.
        if (std::string(c.scenario).starts_with("one-click/")) {
            EXPECT_EQ(runScript(pickerSignInWithOTP), "");
        }
        EXPECT_EQ(runScript(c.before), "");

        EXPECT_EQ(runScript(std::string("tap ") + c.button + "\n"), "");
        auto picker = pickerInFront();
        ASSERT_TRUE(picker) << "no picker in front of the window";
        EXPECT_EQ(runScript("select countryTableView " + std::to_string(c.row) + "\n"), "");
        // The picker leaves with an animation, which takes clock time.
        kit::MainQueue::shared().runFor(1);
        EXPECT_FALSE(pickerInFront()) << "the pick left the picker open";

        EXPECT_EQ(runScript(c.after), "");
        if (c.path == initTrans) {
            // The gateway keeps every case's transactions: this case's is the last one.
            const size_t earlier = gateway.transactions().size();
            EXPECT_EQ(runScript(pickerPayByNetBanking), "");
            EXPECT_TRUE(
                kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
            waitUntilSettled(gateway);
            const auto transactions = gateway.transactions();
            ASSERT_EQ(transactions.size(), earlier + 1);
            EXPECT_EQ(transactions.back().problem, "");
            EXPECT_EQ(transactions.back().field(c.key), c.expected);
        } else {
            EXPECT_EQ(lastSentValue(c.path, c.key), c.expected);
        }
        endCase();
    }
}

}  // namespace
}  // namespace korvanta::testing
