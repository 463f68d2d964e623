// Whole EMI checkouts against the local gateway's EMI scenario, driven by the demo's script runner as a
// customer would: the EMI row of the option list, a group of the chooser, a plan of the plan table, the
// card typed on the EMI card step, and pay; then the plan table opened from the card screen's EMI row
// for the typed card. The transaction form must carry "OPTEMI" with the plan's ids and card fields that
// decrypt at the gateway to what was typed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/PaymentPages.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "kit/Calendar.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

constexpr const char* cardLookupPath = "/TransKorvanta/v4/validateCard";

std::optional<std::string> fieldOf(const std::string& body, const std::string& name) {
    for (const auto& field : gateway::parseFormBody(body))
        if (field.first == name) return field.second;
    return std::nullopt;
}

class EMICheckoutTest : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        keptKey = gatewayPublicKeyPEM();
        setGatewayPublicKeyPEM(gateway.cardPublicKeyPEM());
        // 15 March 2026: "1/27" is in the future.
        kit::setManualDate(std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12));
        gateway::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.applyFile(gateway::scenarioDocument("emi/plans"), &error)) << error;
        for (const auto& path : scenario.paths()) gateway.setDefault(path, *scenario.take(path));
    }
    void TearDown() override {
        if (screen) screen->paymentWebViewHost().closePaymentWebView();
        StartFixture::TearDown();
        kit::setManualDate(std::nullopt);
        setGatewayPublicKeyPEM(keptKey);
    }

    bool waitFor(const std::function<bool()>& predicate) {
        return kit::MainQueue::shared().runUntil(predicate, hangSeconds);
    }
    bool bankPageShown() const {
        const auto& page = screen->paymentWebViewHost().webView();
        return page && page->url() == gateway.origin() + "/transaction/bank" && !page->isLoading();
    }
    int optionRow(const std::string& code) const {
        for (size_t i = 0; i < screen->session().optionLists().paymentOptnsArray.size(); ++i)
            if (screen->session().optionLists().paymentOptnsArray[i].payOpt == code)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> charges() const {
        std::vector<std::string> out;
        for (const auto& request : gateway.requests(chargePath))
            out.push_back(fieldOf(request.body, "paymentOption").value_or("") + " " +
                          fieldOf(request.body, "cardName").value_or("") + " " +
                          fieldOf(request.body, "cardType").value_or("") + " " +
                          fieldOf(request.body, "emiPlanId").value_or("") + "/" +
                          fieldOf(request.body, "emiTenureId").value_or(""));
        return out;
    }
    bool payEnabled() const {
        auto pay = screen->payBtn.lock();
        return pay->isEnabled() && pay->alpha() == 1.0;
    }
    // The bank page's Pay, then the host's one result.
    void payOnTheBankPage() {
        ASSERT_TRUE(waitFor([&] { return bankPageShown(); })) << "no bank page";
        EXPECT_EQ(runScript("tap pay\n"), "");
        ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
        kit::MainQueue::shared().runFor(1);
        waitUntilSettled(gateway);
        EXPECT_TRUE(result().contains("encResp")) << result();
        EXPECT_EQ(host->responses.size(), 1u);
    }

    std::string keptKey;
};

TEST_F(EMICheckoutTest, AGroupsPlanIsPaidWithTheCardTypedOnTheEMICardStep) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    const int emiRow = optionRow("OPTEMI");
    ASSERT_GE(emiRow, 0);
    EXPECT_EQ(runScript("select tableView " + std::to_string(emiRow) + "\n"), "");
    ASSERT_TRUE(screen->emiFlow().emiVC);

    // The groups with banks, in the fixed order; the empty cardless group has no row.
    const std::string month = "/" + localized("MONTH");
    std::vector<std::string> rows;
    for (const auto& row : screen->emiFlow().emiVC->cardTypeArray) rows.push_back(row.message.value_or(""));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        localized("EMI_STARTING_AT") + " \u20B98.99" + month,
                        localized("EMI_STARTING_AT") + " \u20B917.6" + month,
                        localized("EMI_STARTING_AT") + " \u20B933.66" + month,
                        localized("No Cost") + " " + localized("EMI_STARTING_AT") + " \u20B916.67" + month,
                    }));

    EXPECT_EQ(runScript("select tableView 0\n"), "");
    auto plans = screen->emiFlow().emiPlanVC;
    ASSERT_TRUE(plans);
    EXPECT_EQ(screen->titleLbl.lock()->text(), localized("EMI"));
    EXPECT_FALSE(screen->payBtn.lock()->isEnabled());
    EXPECT_EQ(screen->payBtn.lock()->alpha(), 0.3);
    EXPECT_EQ(plans->cardTypeArray.size(), 4u);

    // The discount plan re-prices the order in the summary; a keystroke in the search drops it.
    EXPECT_EQ(runScript("type searchTF AXIS\nselect tableView 0 0\nselect tableView 0 1\n"), "");
    EXPECT_TRUE(payEnabled());
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 98.0");
    EXPECT_EQ(screen->session().viewDetailsDict()->at("grossAmt"), "100.00");
    EXPECT_EQ(runScript("type searchTF x\n"), "");
    EXPECT_FALSE(payEnabled());
    EXPECT_FALSE(plans->selectedEmiPlanDetail);

    // HDFC's six months, then the card step.
    EXPECT_EQ(runScript("clear searchTF\nselect tableView 0 0\nselect tableView 0 2\n"), "");
    ASSERT_TRUE(payEnabled());
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    auto card = screen->emiFlow().emiCardVC;
    ASSERT_TRUE(card);
    EXPECT_FALSE(screen->payBtn.lock()->isEnabled());

    // The BIN first: the lookup answers while the customer types on.
    EXPECT_EQ(runScript("type cardNumberTF 411111\ntype cardNumberTF 1111111111\n"), "");
    EXPECT_EQ(gateway.requests(cardLookupPath).size(), 1u);
    EXPECT_EQ(fieldOf(gateway.requests(cardLookupPath).front().body, "cardNumber"), "411111");
    EXPECT_EQ(charges(), std::vector<std::string>{"OPTEMI Visa CRDC 1301/6"});
    EXPECT_EQ(card->cardNumberErrorLbl.lock()->text(), "");
    EXPECT_EQ(runScript("type monthTF 1/27\ntype cvvTF 123\ntap monthTF\n"), "");
    ASSERT_TRUE(payEnabled());
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_TRUE(waitFor([&] { return bankPageShown(); })) << "no bank page";

    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    const auto& form = transactions.front();
    EXPECT_EQ(form.problem, "");
    EXPECT_EQ(form.cardNumber, "4111111111111111");
    EXPECT_EQ(form.cvv, "123");
    EXPECT_EQ(form.expiryMonth, "1");
    EXPECT_EQ(form.expiryYear, "2027");
    EXPECT_EQ(form.field("payment_option"), "OPTEMI");
    EXPECT_EQ(form.field("emi_plan_id"), "1301");
    EXPECT_EQ(form.field("emi_tenure_id"), "6");
    EXPECT_EQ(form.field("card_type"), "CRDC");
    EXPECT_EQ(form.field("card_name"), "Visa");
    payOnTheBankPage();
}

// The local gateway prices its plans for the order: an order of 1.00 on a no-cost plan costs 0.95, on
// the plan table and in the charge of the card step alike.
TEST_F(EMICheckoutTest, ANoCostPlanOfASmallOrderIsPricedForThatOrder) {
    startCheckout(orderWith([](KorvantaOrder& order) { order.amount = "1.00"; }));
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    const int noCost =
        static_cast<int>(nonEmptyGroups(screen->session().optionLists().emiOptionGroupingList).size()) - 1;
    EXPECT_EQ(runScript("select tableView " + std::to_string(optionRow("OPTEMI")) + "\nselect tableView " +
                        std::to_string(noCost) + "\nselect tableView 0 0\nselect tableView 0 1\n"),
              "");
    ASSERT_TRUE(screen->emiFlow().emiPlanVC && screen->emiFlow().emiPlanVC->selectedEmiPlanDetail);
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 0.95");
    EXPECT_EQ(runScript("tap payBtn\ntype cardNumberTF 411111\ntype cardNumberTF 1111111111\n"), "");
    ASSERT_FALSE(charges().empty());
    EXPECT_EQ(charges().back(), "OPTEMI Visa NoCost 1401/3");
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 0.95");
    EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "0.95");
}

// A plan dropped by a search keystroke, a tab of the plan table or a group tab of the card step takes
// its figures with it: the amount line and the summary read the order's amount again.
TEST_F(EMICheckoutTest, ADroppedPlanReturnsTheAmountLineAndTheSummaryToTheOrdersAmount) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    EXPECT_EQ(runScript("select tableView " + std::to_string(optionRow("OPTEMI")) + "\nselect tableView 0\n"),
              "");
    auto plans = screen->emiFlow().emiPlanVC;
    ASSERT_TRUE(plans);
    const struct {
        const char* name;
        std::function<void()> drop;
    } drops[] = {
        {"search keystroke", [&] { EXPECT_EQ(runScript("type searchTF x\n"), ""); }},
        {"plan table tab",
         [&] {
             ASSERT_TRUE(plans->collectionView.lock()->selectItem(0, 1));
             kit::MainQueue::shared().runUntilIdle();
         }},
        {"card step group",
         [&] {
             EXPECT_EQ(runScript("tap payBtn\n"), "");
             ASSERT_TRUE(screen->emiFlow().emiCardVC);
             EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 98.0");
             ASSERT_TRUE(screen->emiFlow().emiCardVC->collectionView.lock()->selectItem(0, 1));
             kit::MainQueue::shared().runUntilIdle();
         }},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.name);
        // AXIS's six months take a cash back of 2.00 off the order.
        ASSERT_TRUE(plans->collectionView.lock()->selectItem(0, 0));
        EXPECT_EQ(
            runScript("clear searchTF\ntype searchTF AXIS\nselect tableView 0 0\nselect tableView 0 1\n"),
            "");
        ASSERT_TRUE(plans->selectedEmiPlanDetail);
        EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 98.0");
        EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "98.0");

        d.drop();
        EXPECT_FALSE(plans->selectedEmiPlanDetail);
        EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 100.00");
        ASSERT_TRUE(screen->session().viewDetailsDict());
        EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "100.00");
        EXPECT_EQ(screen->session().viewDetailsDict()->at("grossAmt"), "100.00");
    }
}

TEST_F(EMICheckoutTest, TheCardScreensEMIRowPaysTheTypedCardWithTheChosenPlan) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    EXPECT_EQ(runScript("select tableView " + std::to_string(optionRow("OPTCRDC|OPTDBCRD")) + "\n"), "");
    ASSERT_TRUE(screen->cardFlow().cardVC);
    EXPECT_EQ(runScript("type cardNumberTF 4111111111111111\ntype monthAndYearTF 0530\ntype cvvTF 123\n"
                        "type nameOnCardTF Rahul Sharma\n"),
              "");
    ASSERT_TRUE(screen->cardFlow().cardVC->emiOptionModel) << "no EMI offer for the card";
    // The card screen keeps its EMI row hidden, so its action is run as the row would run it.
    screen->cardFlow().cardVC->viewAndApplyEMI();
    auto plans = screen->emiFlow().emiPlanVC;
    ASSERT_TRUE(plans);
    EXPECT_TRUE(plans->isPaymentOptionCard);
    EXPECT_EQ(plans->tableView.lock()->numberOfRows(0), 4) << "the card's bank arrives expanded";

    // The plan is priced with the typed card.
    EXPECT_EQ(runScript("select tableView 0 2\n"), "");
    ASSERT_FALSE(charges().empty());
    EXPECT_EQ(charges().back(), "OPTEMI Visa CRDC 1301/6");
    ASSERT_TRUE(payEnabled());
    EXPECT_EQ(screen->payBtn.lock()->title(kit::ControlState::normal), localized("PAY_NOW"));
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_TRUE(waitFor([&] { return bankPageShown(); })) << "no bank page";

    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    const auto& form = transactions.front();
    EXPECT_EQ(form.problem, "");
    EXPECT_EQ(form.cardNumber, "4111111111111111");
    EXPECT_EQ(form.cvv, "123");
    EXPECT_EQ(form.expiryMonth, "5");
    EXPECT_EQ(form.expiryYear, "2030");
    EXPECT_EQ(form.field("payment_option"), "OPTEMI");
    EXPECT_EQ(form.field("emi_plan_id"), "1301");
    EXPECT_EQ(form.field("emi_tenure_id"), "6");
    EXPECT_EQ(form.field("card_name"), "Visa");
    payOnTheBankPage();
}

// The plan table opened from the card screen shows the standing-instruction consent box for an order
// with an instruction, pre-ticked by the merchant who lets the customer decline it: the customer's
// answer, given by a tap on the box as laid out on the screen, goes with the transaction as it does
// for a card, so a declined mandate reaches the gateway.
TEST_F(EMICheckoutTest, ThePlanTablesConsentAnswerGoesWithTheTransaction) {
    useScenario("emi/optional-standing-instruction");
    const SIInfo fixed = twelveMonthInstruction();
    SIInfo onDemand;
    onDemand.siType = "ONDEMAND";
    onDemand.siAmount = "100";
    onDemand.siSetupAmount = "1";
    onDemand.siFrequencyType = "MONTH";
    onDemand.siBillCycle = "1";
    const struct {
        const char* name;
        SIInfo si;
        int taps;  // on the box, which starts ticked
        std::string consent;
    } answers[] = {{"on demand, unticked", onDemand, 1, "N"},
                   {"fixed, left ticked", fixed, 0, "Y"},
                   {"fixed, unticked and ticked again", fixed, 2, "Y"}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        host = std::make_shared<RecordingHost>();
        startCheckout(orderWith([&](KorvantaOrder& order) { order.siInfo = answer.si; }));
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        EXPECT_EQ(runScript("select tableView " + std::to_string(optionRow("OPTCRDC|OPTDBCRD")) + "\n"), "");
        ASSERT_TRUE(screen->cardFlow().cardVC);
        EXPECT_EQ(
            runScript("type cardNumberTF 4111111111111111\ntype monthAndYearTF 0530\ntype cvvTF 123\n"
                      "type nameOnCardTF Rahul Sharma\nreveal viewAndApplyEMIView\ntap viewAndApplyEMIBtn\n"
                      "select tableView 0 2\n"),
            "");
        auto plans = screen->emiFlow().emiPlanVC;
        ASSERT_TRUE(plans && plans->isPaymentOptionCard);
        ASSERT_FALSE(plans->siHolderV.lock()->isHidden()) << "no consent box on the plan table";
        for (int tap = 0; tap < answer.taps; ++tap) EXPECT_EQ(runScript("tap siBtn\n"), "");
        EXPECT_EQ(runScript("tap payBtn\n"), "");
        ASSERT_TRUE(waitFor([&] { return bankPageShown(); })) << "no bank page";

        const auto transactions = gateway.transactions();
        ASSERT_FALSE(transactions.empty());
        const auto& form = transactions.back();
        EXPECT_EQ(form.problem, "");
        EXPECT_EQ(form.field("payment_option"), "OPTEMI");
        EXPECT_EQ(form.field("saveSiDetails"), answer.consent);
        EXPECT_EQ(form.field("si_type"), answer.si.siType);
        EXPECT_EQ(form.field("non_si_transaction"), "Y");
        payOnTheBankPage();
        endCase();
    }
}

}  // namespace
}  // namespace korvanta::testing
