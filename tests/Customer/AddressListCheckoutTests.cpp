// A whole one-click checkout against the local gateway, driven by the demo's script runner: the
// customer signs in, adds a billing address in the sheet, picks a saved delivery address without a
// phone or country and pays; the transaction form carries the chosen rows' values exactly.
#include <gtest/gtest.h>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "TextFit.h"
#include "gateway/SignInReplies.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Customer/EditOneClickAddrController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta::testing {
namespace {

class AddressListCheckoutTest : public StartFixture {};

TEST_F(AddressListCheckoutTest, SignInAddAnAddressPickBothAndPay) {
    useScenario("one-click/saved-addresses");
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->signInFlow().loginVC)
        << "no login step: " << (screen ? screen->stepHost().currentStep() : -1) << " "
        << (host->responses.empty() ? std::string("") : result().dump());
    EXPECT_EQ(runScript("tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\n"
                        "type fifthTF 5\ntype sixthTF 6\ntap payBtn\n"),
              "");
    ASSERT_TRUE(screen->addressListFlow().billingAddressListVC)
        << "no billing address list after the sign-in";
    // The profile (without an e-mail) and three saved addresses.
    EXPECT_EQ(screen->addressListFlow().billingAddressListVC->billingAddressList.size(), 4u);

    // A new billing address: the zip lookup fills city and state.
    EXPECT_EQ(runScript("tap addBtn\ntype nameTF Meera Iyer\ntype addressTF 21 Temple Street\n"
                        "type zipCodeTF 600001\ntap updateBtn\n"),
              "");
    EXPECT_EQ(runScript("tap shippingAddrBtn\ntap payBtn\n"), "");
    EXPECT_FALSE(screen->addressListFlow().editAddressVC);
    ASSERT_TRUE(screen->addressListFlow().shippingAddressListVC) << "no shipping address list";
    EXPECT_TRUE(screen->addressListFlow().shippingAddressListVC->isShippingEditable);
    ASSERT_TRUE(screen->session().customer().selectedBillingDTO);
    EXPECT_EQ(screen->session().customer().selectedBillingDTO->customerName, "Meera Iyer");
    EXPECT_EQ(screen->session().customer().selectedBillingDTO->customerCity, "Chennai");

    // Back: the billing list is in front again with its rows and choice; PROCEED shows a fresh list.
    EXPECT_EQ(runScript("select shippingTableView 1\ntap backBtn\n"), "");
    EXPECT_FALSE(screen->addressListFlow().shippingAddressListVC);
    EXPECT_FALSE(screen->session().customer().selectedShippingDTO);
    ASSERT_TRUE(screen->addressListFlow().billingAddressListVC);
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::billingAddressList));
    EXPECT_EQ(screen->addressListFlow().billingAddressListVC->billingAddressList.size(), 5u);
    EXPECT_EQ(screen->addressListFlow().billingAddressListVC->selectedIndex, 0);
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_TRUE(screen->addressListFlow().shippingAddressListVC);
    EXPECT_EQ(screen->addressListFlow().shippingAddressListVC->selectedIndex, 0);

    // The third saved address: no phone and no country.
    EXPECT_EQ(runScript("select shippingTableView 2\ntap payBtn\n"), "");
    EXPECT_FALSE(screen->addressListFlow().billingAddressListVC ||
                 screen->addressListFlow().shippingAddressListVC);
    ASSERT_TRUE(screen->session().customer().selectedShippingDTO);
    EXPECT_EQ(screen->session().customer().selectedShippingDTO->addrID, 303);

    EXPECT_EQ(runScript("select tableView 1\nselect bankCollectionView 2\ntap payBtn\ntap pay\n"), "");
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
    kit::MainQueue::shared().runFor(1);
    waitUntilSettled(gateway);
    EXPECT_EQ(host->responses.size(), 1u);

    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    const auto& t = transactions[0];
    EXPECT_EQ(t.problem, "");
    const std::pair<const char*, const char*> expected[] = {
        {"billing_name", "Meera Iyer"},
        {"billing_address", "21 Temple Street"},
        {"billing_city", "Chennai"},
        {"billing_state", "Tamil Nadu"},
        {"billing_zip", "600001"},
        {"billing_country", "India"},
        {"billing_tel", "9820012345"},
        {"billing_email", "rahul.sharma@example.com"},
        {"delivery_name", "Priya Sharma"},
        {"delivery_address", "7 Lake View, Sector 4"},
        {"delivery_city", "Pune"},
        {"delivery_state", "Maharashtra"},
        {"delivery_zip", "411001"},
        {"delivery_country", ""},
        {"delivery_tel", ""},
        {"card_name", "ICICI Bank"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(t.field(key), value) << key;
}

// A customer who gives other contacts at login than the merchant's: every billing row the lists make
// or the sheet saves carries his, the order's own row among them.
TEST_F(AddressListCheckoutTest, BillingRowsCarryTheContactsGivenAtLogin) {
    useScenario("one-click/saved-addresses");
    // A profile without an address or saved addresses: row 0 is made of the checkout's billing values.
    gateway.enqueue("/TransKorvanta/v4/verifyCustomerOneClick",
                    gateway::Reply::json(R"({"code": 0, "message": "SUCCESS", "messageDesc": "OTP verified",
                        "customerDTO": {"customer_id": 88213, "customer_name": "Asha Rao",
                        "customer_mobile_verified": "Y", "customer_email_verified": "Y"},
                        "customerAddressList": []})"));
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->signInFlow().loginVC) << "no login step";
    EXPECT_EQ(runScript("clear mobileNumberTF\ntype mobileNumberTF 9820054321\nclear emailIDTF\n"
                        "type emailIDTF asha.rao@example.com\ntap payBtn\n"
                        "type firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\n"
                        "type fifthTF 5\ntype sixthTF 6\ntap payBtn\n"),
              "");
    const auto list = screen->addressListFlow().billingAddressListVC;
    ASSERT_TRUE(list) << "no billing address list after the sign-in";
    const auto contact = [](const CustomerDTO& row) {
        return std::pair(row.customerMobile.value_or("<none>"), row.customerEmail.value_or("<none>"));
    };
    const std::pair<std::string, std::string> typed{"9820054321", "asha.rao@example.com"};
    ASSERT_EQ(list->billingAddressList.size(), 2u);
    EXPECT_EQ(list->billingAddressList[0].customerName, "Rahul Sharma");
    EXPECT_EQ(contact(list->billingAddressList[0]), typed) << "the order's row";

    EXPECT_EQ(runScript("tap addBtn\ntype nameTF Asha Rao\ntype addressTF 9 Hill Road\n"
                        "type zipCodeTF 600001\ntap updateBtn\n"),
              "");
    ASSERT_EQ(list->billingAddressList.size(), 3u);
    EXPECT_EQ(list->billingAddressList[0].customerName, "Asha Rao");
    EXPECT_EQ(contact(list->billingAddressList[0]), typed) << "the added row";
    EXPECT_EQ(list->billingAddressList[1].customerEmail, "");

    EXPECT_EQ(runScript("tap tableView#0/editBtn\nclear addressTF\ntype addressTF 10 Hill Road\n"
                        "tap updateBtn\n"),
              "");
    ASSERT_EQ(list->billingAddressList.size(), 3u);
    EXPECT_EQ(list->billingAddressList[0].customerAddress, "10 Hill Road");
    EXPECT_EQ(contact(list->billingAddressList[0]), typed) << "row 0 after UPDATE";

    // A row's sheet opened while the last sheet still slides away stays: that slide's end takes
    // only its own sheet, whose view is gone at once.
    EXPECT_EQ(
        runScript("tap addBtn\ntype nameTF Asha Rao\ntype addressTF 11 Hill Road\ntype zipCodeTF 600001\n"),
        "");
    auto& flow = screen->addressListFlow();
    const auto adding = flow.editAddressVC;
    ASSERT_TRUE(adding);
    ASSERT_TRUE(adding->updateBtn.lock()->tap());
    flow.showEditAddress(AddressType::editBilling, list->billingAddressList[1], std::nullopt);
    kit::MainQueue::shared().runFor(1);
    const auto sheet = flow.editAddressVC;
    ASSERT_TRUE(sheet) << "the last sheet's slide took the new one";
    EXPECT_NE(sheet, adding);
    EXPECT_TRUE(sheet->view()->superview());
    EXPECT_FALSE(adding->view()->superview());
}

// Long saved addresses on the checkout's billing list: each row shows its whole address, the table takes
// their heights, and the step's scrolling content grows with it, so that the box under the list is
// reached and ticked.
TEST_F(AddressListCheckoutTest, LongSavedAddressesGrowTheListAndTheStepScrollsToTheBoxUnderIt) {
    useScenario("one-click/saved-addresses");
    std::string saved;
    for (int id = 401; id <= 405; ++id) {
        if (!saved.empty()) saved += ",";
        saved +=
            R"({"customer_id": 77120, "addr_id": )" + std::to_string(id) +
            R"(, "addr_customer_name": "Rahul Sharma", "addr_address": "Flat )" + std::to_string(id) +
            R"(, 12th Floor, Tower B, Lodha Palava City Phase 2, Kalyan Shilphata Road, opposite Xperia Mall",
                    "addr_city": "Dombivli East", "addr_state": "Maharashtra", "addr_zip": "421204",
                    "addr_country": "India", "addr_phone": "9820012345"})";
    }
    gateway.enqueue("/TransKorvanta/v4/verifyCustomerOneClick",
                    gateway::Reply::json(R"({"code": 0, "message": "SUCCESS", "messageDesc": "OTP verified",
                        "customerDTO": {"customer_id": 77120, "customer_name": "Rahul Sharma",
                        "customer_mobile_verified": "Y", "customer_email_verified": "Y"},
                        "customerAddressList": [)" +
                                         saved + "]}"));
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->signInFlow().loginVC) << "no login step";
    EXPECT_EQ(runScript("tap payBtn\ntype firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\n"
                        "type fifthTF 5\ntype sixthTF 6\ntap payBtn\n"),
              "");
    const auto list = screen->addressListFlow().billingAddressListVC;
    ASSERT_TRUE(list) << "no billing address list after the sign-in";
    ASSERT_EQ(list->billingAddressList.size(), 6u);
    EXPECT_EQ(runScript("tap shippingAddrBtn\n"), "");
    EXPECT_TRUE(list->isShippingDifferent());

    auto table = list->tableView.lock();
    double rows = 0;
    for (int r = 0; r < table->numberOfRows(0); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        auto cell = std::dynamic_pointer_cast<AddressTableViewCell>(table->cellForRow({0, r}));
        ASSERT_TRUE(cell);
        auto address = cell->addressLbl.lock();
        EXPECT_TRUE(showsWholeText(*address)) << address->text() << " " << frameText(address->frame());
        rows += cell->frame().height();
    }
    EXPECT_GT(rows, 6 * 120.0) << "the saved rows' addresses take more than two lines";
    EXPECT_EQ(table->contentSize().height, rows);
    // The step's scrolling content holds the box under the table.
    auto box = list->shippingAddressDiffView.lock();
    auto scroll =
        std::dynamic_pointer_cast<kit::ScrollView>(list->view()->viewWithIdentifier("stepScrollView"));
    ASSERT_TRUE(scroll);
    const kit::Point boxEnd = box->convert(kit::Point{0, box->bounds().height()}, scroll.get());
    EXPECT_GE(box->frame().minY(), table->frame().minY() + rows);
    EXPECT_LE(boxEnd.y, scroll->contentSize().height + 0.5);
}

}  // namespace
}  // namespace korvanta::testing
