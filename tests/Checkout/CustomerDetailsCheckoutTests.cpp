// Whole checkouts through the billing, shipping and GST forms against the local gateway, driven by the
// demo's script runner: zip lookups fill the place, the forms' values reach the transaction form
// exactly (the telephone the customer typed included), and the GST values only for a merchant whose
// charge answers allow a GST invoice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/CardReplies.h"
#include "gateway/PaymentPages.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"

namespace korvanta::testing {
namespace {

// Both tests take the same path through the forms and differ only in the order's access code, so a
// difference in the GST fields can come only from the merchant's setting.
class CustomerDetailsCheckoutTest : public StartFixture {
  protected:
    // Billing with a new name and zip, a different shipping address, the GST box ticked, the four GST
    // values, then net banking with ICICI paid on the bank page.
    void fillFormsAndPay() {
        // An ASSERT in this helper ends the helper alone. The calling test goes on, and its own
        // check for exactly one transaction stops it when no payment was made.
        ASSERT_TRUE(screen && screen->customerDetailsFlow().billingVC) << "the billing form comes first";
        // An empty string from runScript means that every step ran. Here payBtn is the forms'
        // PROCEED as well as the later pay button, so the same tap moves from form to form. The
        // curly apostrophe in the name makes the transaction check cover text outside ASCII.
        EXPECT_EQ(runScript("clear nameTF\ntype nameTF Asha O\u2019Brien\nclear mobileTF\ntype mobileTF "
                            "9123456789\nclear zipCodeTF\ntype zipCodeTF 560001\n"
                            "tap checkBoxBtn\ntap gstInvoiceBtn\ntap payBtn\n"),
                  "");
        ASSERT_TRUE(screen->customerDetailsFlow().shippingVC) << "the billing form did not pass";
        // The script never types a city, so "Bengaluru" can only have come from the lookup of
        // 560001.
        EXPECT_EQ(screen->customerDetailsFlow().billingVC->cityTF.lock()->text(), "Bengaluru");
        EXPECT_EQ(
            runScript(
                "clear nameTF\ntype nameTF Ravi Kumar\nclear addressTF\n"
                "type addressTF Flat 4-B, Rose Lane\nclear zipCodeTF\ntype zipCodeTF 110001\ntap payBtn\n"),
            "");
        ASSERT_TRUE(screen->customerDetailsFlow().gstDetailsVC) << "the shipping form did not pass";
        // The "#", "/" and comma in the address must survive both the script runner and the form
        // encoding, as the transaction is later compared with "#4/2, MG Road".
        EXPECT_EQ(runScript("type gstNumberTF 22ABCDE1234F1Z5\ntype legalEntityNameTF Rao Traders\n"
                            "type businessAddressTF #4/2, MG Road\ntype emailIDTF accounts@rao.in\n"
                            "tap gstNumberTF\ntap payBtn\n"),
                  "");
        // Once the last form passes, the flow lets go of all three, not just the GST form.
        ASSERT_FALSE(screen->customerDetailsFlow().gstDetailsVC) << "the GST form did not pass";
        EXPECT_FALSE(screen->customerDetailsFlow().billingVC);
        EXPECT_FALSE(screen->customerDetailsFlow().shippingVC);
        EXPECT_EQ(runScript("select tableView 1\nselect bankCollectionView 2\ntap payBtn\ntap pay\n"), "");
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
        // The extra second and the settling give a second result time to arrive, so the count of
        // one means more than that the first has come.
        kit::MainQueue::shared().runFor(1);
        waitUntilSettled(gateway);
        EXPECT_EQ(host->responses.size(), 1u);
    }

    // Returns each lookup's body from "&zipCode=" to its end, so the expected values match only
    // while the zip is the last field. A body without that field makes substr throw, which fails
    // the test.
    std::vector<std::string> zipLookups() const {
        std::vector<std::string> zips;
        for (const auto& request : gateway.requests("/TransKorvanta/v4/fetchZipDetails")) {
            const std::string body = request.body;
            zips.push_back(body.substr(body.find("&zipCode=")));
        }
        return zips;
    }
};

TEST_F(CustomerDetailsCheckoutTest, FormValuesAndTheGSTInvoiceReachTheGatewayExactly) {
    startCheckout(orderWith([](KorvantaOrder& o) { o.accessCode = gateway::gstInvoicingAccessCode; }));
    fillFormsAndPay();

    // One lookup for each zip, in the order of the forms: typing six digits must not send one
    // request per digit, nor the shipping form look up the billing zip again.
    EXPECT_EQ(zipLookups(), (std::vector<std::string>{"&zipCode=560001", "&zipCode=110001"}));
    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    const auto& t = transactions[0];
    EXPECT_EQ(t.problem, "");
    // The values come from different sources. The billing address and email are left as the form
    // showed them, the cities and states follow from the typed zips, and the rest was typed or
    // chosen in the script.
    const std::pair<const char*, const char*> expected[] = {
        {"billing_name", "Asha O\u2019Brien"},
        {"billing_address", "12 MG Road"},
        {"billing_city", "Bengaluru"},
        {"billing_state", "Karnataka"},
        {"billing_zip", "560001"},
        {"billing_country", "India"},
        {"billing_tel", "9123456789"},
        {"billing_email", "rahul.sharma@example.com"},
        {"delivery_name", "Ravi Kumar"},
        {"delivery_address", "Flat 4-B, Rose Lane"},
        {"delivery_city", "New Delhi"},
        {"delivery_state", "Delhi"},
        {"delivery_zip", "110001"},
        {"delivery_country", "India"},
        {"gstId", "22ABCDE1234F1Z5"},
        {"gstEntityName", "Rao Traders"},
        {"gstEntityAddress", "#4/2, MG Road"},
        {"gstEmail", "accounts@rao.in"},
        {"card_name", "ICICI Bank"},
    };
    // A field missing from the transaction is an empty optional, which equals no expected text, so
    // it fails here just as a wrong value does.
    for (const auto& [key, value] : expected) EXPECT_EQ(t.field(key), value) << key;
}

// The customer still ticks the box and fills in the GST form; only the merchant's permission is
// missing. The delivery name is checked too, to show that the other forms' values still go out.
TEST_F(CustomerDetailsCheckoutTest, WithoutTheMerchantsGSTInvoiceTheValuesStayBehind) {
    startCheckout(baseOrder());
    fillFormsAndPay();
    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0].problem, "");
    EXPECT_EQ(transactions[0].field("delivery_name"), "Ravi Kumar");
    // The field must be absent altogether; one sent with an empty value would fail.
    EXPECT_EQ(transactions[0].field("gstId"), std::nullopt);
}

}  // namespace
}  // namespace korvanta::testing
