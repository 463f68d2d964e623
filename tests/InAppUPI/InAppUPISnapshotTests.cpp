// What the in-app UPI sheets show, compared with golden snapshots: the verification sheet before and
// while its text goes, the UPI bank list and the linked-account sheet, each filled with the local
// gateway's own answers (its banks, and the account it links for its verified customer).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Checkout/CheckoutFixture.h"
#include "Golden.h"
#include "gateway/Gateway.h"
#include "gateway/Scenario.h"
#include "kit/Describe.h"
#include "kit/UserDefaults.h"
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/Models/AccountsModel.h"
#include "korvanta/Models/ListBanksModel.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {
namespace {

// The payload of the shipped fixture answer to the in-app UPI operation `operation`.
std::optional<BhimRes> gatewayFixturePayload(const std::string& operation) {
    auto scenario = gateway::Scenario::standard();
    const auto reply = scenario.take(std::string(gateway::Gateway::bhimBase) + operation);
    if (!reply) return std::nullopt;
    auto envelope = QuivoUPIBHIMModel::decode(reply->body);
    if (!envelope.ok() || !envelope->data) return std::nullopt;
    return envelope->data->bhimRes;
}

class InAppUPISnapshotTest : public testing::CheckoutFixture {};

TEST_F(InAppUPISnapshotTest, EachSheetShowsItsGoldenSnapshot) {
    // The number the service verified, as the flow keeps it.
    kit::UserDefaults::standard()->setString("QUIVO_UPI_MOBILE_NUMBER", "9820012345");
    const auto accounts = AccountsModel::decode(gatewayFixturePayload("/getAllAccounts"));
    ASSERT_TRUE(accounts.ok() && accounts->accounts && !accounts->accounts->empty());
    const auto banks = ListBanksModel::decode(gatewayFixturePayload("/listBanks"));
    ASSERT_TRUE(banks.ok() && !banks->banks.empty());

    struct Case {
        const char* golden;
        std::function<std::shared_ptr<kit::ViewController>()> make;
    };
    const Case cases[] = {
        {"inapp-upi-verification",
         [] {
             auto sheet = std::make_shared<BHIMMobileVerificationController>();
             sheet->loadViewIfNeeded();
             return sheet;
         }},
        {"inapp-upi-verification-sending",
         [] {
             auto sheet = std::make_shared<BHIMMobileVerificationController>();
             sheet->loadViewIfNeeded();
             sheet->sendSMSBtn.lock()->tap();
             return sheet;
         }},
        {"inapp-upi-bank-list",
         [&] {
             auto list = std::make_shared<QuivoUPIBankListController>();
             list->loadViewIfNeeded();
             list->setBanks(banks->banks);
             return list;
         }},
        {"inapp-upi-linked-accounts",
         [&] {
             auto sheet = std::make_shared<QuivoUPIAccountListController>();
             sheet->loadViewIfNeeded();
             sheet->configure(*accounts->accounts);
             return sheet;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        auto shown = c.make();
        auto root = shown->view();
        root->layoutIfNeeded();
        EXPECT_TRUE(testing::matchesGolden(c.golden, kit::describe(root)));
    }
}

}  // namespace
}  // namespace korvanta
