// The EMI flow against a fake checkout: its screens placed and linked to it, and its pay routines,
// which post nothing while the card form or the standing-instruction consent refuses, and otherwise
// carry "OPTEMI" with the plan's ids and the card into the transaction.
#include <gtest/gtest.h>

#include <chrono>

#include "Checkout/FakeFlowContext.h"
#include "EMI/EMIFixtures.h"
#include "kit/Calendar.h"
#include "kit/Dispatch.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta::testing {
namespace {

// Each test drives a real card flow and EMI flow over one fake context, then reads the outcome
// back from that context: payments opened, the transaction, the charges asked for, alerts, removed
// steps and fee resets. Members are initialised in the order declared, so the context has to stand
// before the card flow built from it, and the card flow before the EMI flow.
class EMIFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useManualClock();
        resetModuleState();
        setenv("TZ", "UTC", 1);
        // Noon UTC on 15 March 2026. With the date pinned, the expiry 12/30 typed below stays in
        // the future whenever the tests run; TearDown lifts the pin for the tests that follow.
        kit::setManualDate(std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12));
        window->addSubview(context.checkout->view());
        window->makeKeyAndVisible();
        context.setUpOrder([](OrderValues& order) { order.amount = "100.00"; });
        EmiOptionGroupingList groups;
        // One bank with two plans. Its "1301" comes back below as the transaction's plan id, and
        // the "3" or "6" of the chosen plan as the tenure id.
        groups.CRDC = {bank("HDFC Bank", "1301", {plan(34, "3"), plan(17, "6")})};
        context.lists.emiOptionGroupingList = groups;
    }
    void TearDown() override { kit::setManualDate(std::nullopt); }

    // Types as a user would: focus, text, then loss of focus, so the field's handling of the end
    // of editing is part of the test. The text is added to what the field already holds. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void typeAndEnd(const std::weak_ptr<UITextFieldX>& outlet, const std::string& text) {
        auto field = outlet.lock();
        ASSERT_TRUE(field->becomeFirstResponder());
        field->type(text);
        field->resignFirstResponder();
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    FakeFlowContext context;
    std::shared_ptr<CardFlow> cards = std::make_shared<CardFlow>(context, context.cardLinks());
    std::shared_ptr<EMIFlow> flow = std::make_shared<EMIFlow>(context, *cards);
};

// Walks from bank to plan to card, then tries to pay three times: with a one-digit number, with a
// whole number but a two-digit CVV, and with both complete. Only the last attempt may open a
// payment.
TEST_F(EMIFlowTest, TheEMICardPaysOnlyAWholeCardWithItsPlan) {
    flow->showEMI();
    auto chooser = flow->emiVC;
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->delegate.lock().get(), static_cast<EMIViewControllerDelegate*>(flow.get()));
    ASSERT_TRUE(chooser->tableView.lock()->selectRow(0, 0));
    auto plans = flow->emiPlanVC;
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->view()->tag(), 211);
    ASSERT_TRUE(plans->tableView.lock()->selectRow(0, 0));
    // Row 0 is the bank itself and its plans follow, so row 2 is the second plan, tenure "6"; row
    // 1 would give "3".
    ASSERT_TRUE(plans->tableView.lock()->selectRow(0, 2));
    flow->proceedFromPlans();
    auto card = flow->emiCardVC;
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bankNameLbl.lock()->text(), "HDFC Bank");

    // One digit, then a short CVV: nothing is posted.
    typeAndEnd(card->monthTF, "12/30");
    typeAndEnd(card->cvvTF, "123");
    typeAndEnd(card->cardNumberTF, "4");
    flow->payWithEMICard();
    EXPECT_EQ(context.paymentsOpened, 0);
    auto number = card->cardNumberTF.lock();
    ASSERT_TRUE(number->becomeFirstResponder());
    number->clear();
    // The number is typed in two parts, 6 + 10 = 16 digits. The brand and the length of 16 are
    // handed over between them, as a reply to the first six digits would, so the rest is typed
    // with the expected length known.
    number->type("411111");
    CardDetails visa;
    visa.cardBrand = "VISA";
    visa.cardLength = 16;
    card->handleValidateCardResponse({std::nullopt, std::nullopt, ValidateCardDataClass{visa}, 0});
    number->type("1111111111");
    ASSERT_TRUE(card->cvvTF.lock()->becomeFirstResponder());
    // Takes "123" down to "12", leaving the CVV as the only incomplete part of the card.
    card->cvvTF.lock()->deleteBackward();
    card->cvvTF.lock()->resignFirstResponder();
    flow->payWithEMICard();
    EXPECT_EQ(context.paymentsOpened, 0);
    // A refusal comes before the card is copied, so no number is left in the transaction.
    EXPECT_TRUE(context.transaction.cardNumber.empty());

    // Appended to the "12" still in the field, which makes "123" again.
    typeAndEnd(card->cvvTF, "3");
    flow->payWithEMICard();
    EXPECT_EQ(context.paymentsOpened, 1);
    const TransactionValues& t = context.transaction;
    EXPECT_EQ(t.payOption, "OPTEMI");
    EXPECT_EQ(t.selectedPaymentOptn, "OPTEMI");
    EXPECT_EQ(t.emiPlanId, "1301");
    EXPECT_EQ(t.emiTenureId, "6");
    EXPECT_EQ(t.cardType, "CRDC");
    // The brand arrived as "VISA" but the transaction carries the display name "Visa". The expiry
    // changes form too: the typed 12/30 becomes month 12 and year 2030.
    EXPECT_EQ(t.cardName, "Visa");
    EXPECT_EQ(t.cardNumber.reveal(), "4111111111111111");
    EXPECT_EQ(t.cardCVV.reveal(), "123");
    EXPECT_EQ(t.expiryMonth.reveal() + "/" + t.expiryYear.reveal(), "12/2030");
    // The charge of the whole number carried the plan.
    ASSERT_FALSE(context.charges.empty());
    EXPECT_EQ(context.charges.back(), (AskedCharge{"Visa", "CRDC", "OPTEMI", false}));
}

// Choosing another group's tab on the card step has to undo that step: it is removed, the fee is
// reset, and the plan table comes back on the new group with no plan chosen.
TEST_F(EMIFlowTest, AnotherTabOnTheCardStepShowsThePlanTableOnThatGroup) {
    // The second group is what gives the card step a second tab; the bank differs in name so that
    // the filtered table shows which group it came from.
    context.lists.emiOptionGroupingList->NoCost = {bank("HDFC No Cost", "1401", {plan(33, "3", 4.5)})};
    flow->showEMIPlans(std::nullopt, false, emiCardType::CRDC);
    auto plans = flow->emiPlanVC;
    ASSERT_TRUE(plans->tableView.lock()->selectRow(0, 0));
    ASSERT_TRUE(plans->tableView.lock()->selectRow(0, 1));
    flow->proceedFromPlans();
    auto card = flow->emiCardVC;
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cardTypeArray, (std::vector<emiCardType>{emiCardType::CRDC, emiCardType::NOCOST}));
    // Counted just before the tap, because the steps up to here may have reset the fee as well;
    // only the increase matters.
    const int resets = context.feeResets;
    card->collectionView.lock()->selectItem(0, 1);
    EXPECT_EQ(context.removedSteps, std::vector<CheckoutStep>{CheckoutStep::emiCard});
    EXPECT_GT(context.feeResets, resets);
    EXPECT_EQ(plans->selectedCardTypeIndex, 1);
    EXPECT_EQ(plans->filterEMICardDataArray->front().gtwName, "HDFC No Cost");
    // The plan picked under the first group must not survive the switch, or it could be paid under
    // a tab it does not belong to.
    EXPECT_FALSE(plans->selectedEmiPlanDetail);
}

// Here the plan table itself pays, without the EMI card step. With "on" and "N" in the order, the
// consent box decides whether payment may go on, unless the instruction's frequency hides the box.
TEST_F(EMIFlowTest, APlanForTheTypedCardPaysOnlyWithTheConsentItNeeds) {
    context.setUpOrder([](OrderValues& order) {
        order.saveSiDetails = "on";
        order.allowNonSiTxns = "N";
    });
    context.setUpStandingInstruction(
        [](StandingInstructionValues& instruction) { instruction.siFrequencyType = "Monthly"; });
    flow->showEMIPlans(bank("HDFC Bank", "1301", {plan(34, "3")}), true, std::nullopt);
    auto plans = flow->emiPlanVC;
    ASSERT_TRUE(plans && plans->isPaymentOptionCard);
    ASSERT_TRUE(plans->tableView.lock()->selectRow(0, 1));
    // Choosing the plan is enough to ask for the charge. No card number was typed in this test, so
    // the card name in it is empty.
    EXPECT_EQ(context.charges.back(), (AskedCharge{"", "CRDC", "OPTEMI", false}));
    EXPECT_EQ(context.transaction.emiTenureId, "3");

    // The box starts cleared: the gate refuses with its alert and nothing is posted.
    flow->proceedFromPlans();
    EXPECT_EQ(context.paymentsOpened, 0);
    EXPECT_EQ(context.alerts.size(), 1u);
    ASSERT_TRUE(plans->siBtn.lock()->tap());
    flow->proceedFromPlans();
    EXPECT_EQ(context.paymentsOpened, 1);
    EXPECT_EQ(context.transaction.payOption, "OPTEMI");
    EXPECT_EQ(context.transaction.emiPlanId, "1301");
    EXPECT_EQ(context.transaction.siCardCheckFlag, "Y");

    // A frequency that hides the box lets the plan be paid.
    context.setUpStandingInstruction(
        [](StandingInstructionValues& instruction) { instruction.siFrequencyType = "ONETIME"; });
    // The plans are shown again after the frequency changes, and the screen is read from the flow
    // anew, since the earlier variable still holds the first one. The count of 2 at the end
    // includes the payment already opened above.
    flow->showEMIPlans(bank("HDFC Bank", "1301", {plan(34, "3")}), true, std::nullopt);
    ASSERT_TRUE(flow->emiPlanVC->tableView.lock()->selectRow(0, 1));
    flow->proceedFromPlans();
    EXPECT_EQ(context.paymentsOpened, 2);
}

}  // namespace
}  // namespace korvanta::testing
