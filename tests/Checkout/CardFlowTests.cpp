// The card flow alone, against a recording context: which pay routines refuse to pay and leave the
// transaction alone, how a saved card is named when it pays, and what a deleted card leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/FakeFlowContext.h"
#include "kit/AlertController.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta::testing {
namespace {

// The checkout screen as the card screens and alerts see it: a root view and a pay button.
class FakeCheckout : public kit::ViewController, public CommonDelegate {
  public:
    // The button's initializer has already run when this body does, so the inherited payBtn gets a
    // real button.
    FakeCheckout() { payBtn = button; }
    std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>();
};

// Records what the flow asks of the checkout, in order; the card screens and alerts see FakeCheckout.
class RecordingContext final : public FakeFlowContext {
  public:
    // Hides the base context's member of the same name, so commonDelegate and checkoutScreen are
    // overridden below to hand out this one.
    std::shared_ptr<FakeCheckout> checkout = std::make_shared<FakeCheckout>();
    std::vector<std::string> calls;  // the checkout's verbs, in order
    // Kept apart from calls, so that asking for a price does not disturb the exact comparisons of
    // calls. An entry is the card number, a space and the CVV-less merchant argument.
    std::vector<std::string> charges;

    std::weak_ptr<CommonDelegate> commonDelegate() override { return checkout; }
    std::shared_ptr<kit::ViewController> checkoutScreen() override { return checkout; }
    void removeStep(CheckoutStep step) override {
        calls.push_back("removeStep " + std::to_string(static_cast<int>(step)));
    }
    // Passed on to the button and not recorded: tests read the button's state instead.
    void setPayButtonEnabled(bool enabled) override { checkout->setPayButtonEnabled(enabled); }
    void showAlert(const std::string& title, const std::optional<std::string>&, const std::string&) override {
        calls.push_back("alert " + title);
    }
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string&, const std::string&,
                             const std::string&, const std::string& cvvLessMid, const std::string&,
                             bool) override {
        charges.push_back(cardNumber.reveal() + " " + cvvLessMid);
    }
    void openPaymentWebView() override { calls.push_back("pay"); }
    // Really adds the view, so the sheet joins the checkout's view tree, and records the step as
    // well.
    void embedChildScreen(const std::shared_ptr<kit::View>& view) override {
        checkout->view()->addSubview(view);
        calls.push_back("sheet");
    }
    void resetFees() override { calls.push_back("resetFees"); }
    // Keeps the base's links and replaces just the banner refresh, so that it shows up in calls.
    // The lambda holds this context by plain pointer, so the context must outlive the flow that is
    // given the links.
    CardFlow::Links cardLinks() {
        CardFlow::Links links = FakeFlowContext::cardLinks();
        links.refreshPromotionBanner = [this] { calls.push_back("refreshPromotionBanner"); };
        return links;
    }
};

// A card form whose check refuses it.
struct RefusedCardForm : CardViewController {
    bool validateCardDetails() override { return false; }
    // Carries a full number although the check refuses: a flow that copied the details before
    // checking would replace the transaction's 6011 number with this one and be noticed.
    CardDetails cardDetails() const override {
        CardDetails details;
        details.number.assign("5555555555554444");
        return details;
    }
};

// Builds a saved credit card whose token follows from its id, so "C1" gives "tok-C1". The payment
// option set here is the one expected in the transaction after paying.
VaultSettingList savedCard(const std::string& id, const std::string& number) {
    VaultSettingList card;
    card.customer_card_id = id;
    card.customer_card_no = number;
    card.customer_card_name = "visa";
    card.customer_card_type = "CRDC";
    card.customer_pay_opt_type = "OPTCRDC";
    card.customer_token = "tok-" + id;
    return card;
}

class CardFlowTest : public CheckoutFixture {
  protected:
    // The checkout becomes the window's root and its view is loaded before a test starts, so that
    // alerts can be presented on it and sheets added to it.
    void SetUp() override {
        CheckoutFixture::SetUp();
        mainSBStoryboard();  // registers the card screens
        window->setRootViewController(context.checkout);
        window->makeKeyAndVisible();
        context.checkout->loadViewIfNeeded();
    }

    // A saved-card list holding `cards`, with `row` chosen as the card `chosenId` (CVV-less or not).
    std::shared_ptr<SavedCardViewController> listWithChoice(std::vector<VaultSettingList> cards, int row,
                                                            const std::string& chosenId, bool cvvLess) {
        auto list = std::make_shared<SavedCardViewController>();
        list->savedCardArray = std::move(cards);
        // The row and the chosen id are set independently, so a test can make them disagree, as
        // when the list has changed since the choice.
        list->selectedIndexPath = kit::IndexPath{0, row};
        SavedCardViewController::SelectedSavedCell cell;
        cell.cardId = chosenId;
        cell.cvvLess = cvvLess;
        list->selectedSavedCell = cell;
        return list;
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    // Declared before the flow, so it is destroyed after it: the flow is built on this context and
    // on links that point back to it.
    RecordingContext context;
    std::shared_ptr<CardFlow> flow = std::make_shared<CardFlow>(context, context.cardLinks());
};

TEST_F(CardFlowTest, APayRoutineWhoseCheckFailsPaysNothingAndLeavesTheTransactionAsItWas) {
    struct Case {
        const char* name;
        // Run inside the loop after the screens are reset, so a case starts from no screens and
        // adds just what it needs.
        std::function<void()> arrange;
        // A member pointer lets one loop drive all three pay routines.
        void (CardFlow::*pay)();
    };
    const Case cases[] = {
        {"no card form", [] {}, &CardFlow::payWithCard},
        {"a refused card form", [&] { flow->cardVC = std::make_shared<RefusedCardForm>(); },
         &CardFlow::payWithCard},
        {"no saved cards", [] {}, &CardFlow::payWithSavedCard},
        {"no saved card chosen",
         [&] {
             flow->savedCardVC = std::make_shared<SavedCardViewController>();
             flow->savedCardVC->savedCardArray = {savedCard("C1", "4111111111111111")};
         },
         &CardFlow::payWithSavedCard},
        {"the chosen card is no longer listed",
         [&] { flow->savedCardVC = listWithChoice({savedCard("C1", "4111111111111111")}, 0, "C9", true); },
         &CardFlow::payWithSavedCard},
        {"no CVV sheet", [] {}, &CardFlow::payWithInternationalCard},
        {"a CVV sheet without its card",
         [&] { flow->internationalVC = std::make_shared<InternationalCardViewController>(); },
         &CardFlow::payWithInternationalCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what an earlier case arranged; otherwise a form or list left behind could decide
        // the outcome of a later case.
        flow->cardVC.reset();
        flow->savedCardVC.reset();
        flow->internationalVC.reset();
        context.calls.clear();
        context.transaction = TransactionValues{};
        // These values match nothing the cases' cards or forms carry, so a partial write before
        // the refusal shows up as a difference.
        context.transaction.cardNumber.assign("6011000990139424");
        context.transaction.cardCVV.assign("999");
        context.transaction.payOption = "OPTNBK";
        context.transaction.cardType = "NBK";
        context.transaction.cardName = "AXIS";
        context.transaction.nameOnCard = "Earlier Name";
        // Paying through the CVV sheet can change the order's currency, so it is watched too.
        context.setUpOrder([](OrderValues& order) { order.currency = "USD"; });
        c.arrange();

        ((*flow).*c.pay)();

        // Empty means more than no payment: no alert, sheet, step removal or fee reset was asked
        // for either.
        EXPECT_TRUE(context.calls.empty()) << ::testing::PrintToString(context.calls);
        EXPECT_EQ(context.transaction.cardNumber.reveal(), "6011000990139424");
        EXPECT_EQ(context.transaction.cardCVV.reveal(), "999");
        EXPECT_EQ(context.transaction.payOption, "OPTNBK");
        EXPECT_EQ(context.transaction.cardType, "NBK");
        EXPECT_EQ(context.transaction.cardName, "AXIS");
        EXPECT_EQ(context.transaction.nameOnCard, "Earlier Name");
        EXPECT_EQ(context.order.currency, "USD");
    }
}

TEST_F(CardFlowTest, TheChosenSavedCardIsTheOneItsIdNamesAndPaysByItsLastFourDigits) {
    // The INR expected at the end comes from this order; the context's own order is set to USD
    // before the sheet pays, so INR cannot be a leftover.
    setCurrentOrder(sampleOrder());
    const std::vector<VaultSettingList> cards = {savedCard("C1", "4111111111111111"),
                                                 savedCard("C2", "5555555555554444")};
    // The list moved since the choice: row 0 now shows C1, but C2 was chosen.
    flow->savedCardVC = listWithChoice(cards, 0, "C2", true);
    flow->payWithSavedCard();
    EXPECT_EQ(context.calls, std::vector<std::string>{"pay"});
    // The last four digits of C2's 5555555555554444. Going by row 0 would have given C1's 1111.
    EXPECT_EQ(context.transaction.cardNumber.reveal(), "4444");
    // The choice is CVV-less, so payment goes ahead at once with no CVV.
    EXPECT_TRUE(context.transaction.cardCVV.empty());

    // A card that needs its CVV opens the sheet; the sheet pays in the order's currency.
    context.calls.clear();
    context.setUpOrder([](OrderValues& order) { order.currency = "USD"; });
    // The same choice of C2 with row 0, now needing a CVV.
    flow->savedCardVC = listWithChoice(cards, 0, "C2", false);
    flow->payWithSavedCard();
    // Opening the sheet must not pay yet; payment waits for payWithInternationalCard.
    EXPECT_EQ(context.calls, std::vector<std::string>{"sheet"});
    auto sheet = flow->internationalVC;
    ASSERT_TRUE(sheet);
    // The sheet gets the whole entry of the card named by the id, at index 1, not the one at the
    // selected row.
    EXPECT_EQ(sheet->savedCardData, cards[1]);
    EXPECT_EQ(sheet->delegate.lock().get(), static_cast<InternationalCardDelegate*>(flow.get()));
    // Entered before paying, since the CVV expected in the transaction is the one typed into the
    // sheet.
    sheet->cvvTF.lock()->type("123");
    flow->payWithInternationalCard();
    EXPECT_EQ(context.calls, (std::vector<std::string>{"sheet", "pay"}));
    EXPECT_EQ(context.transaction.cardNumber.reveal(), "4444");
    EXPECT_EQ(context.transaction.cardCVV.reveal(), "123");
    EXPECT_EQ(context.transaction.payOption, "OPTCRDC");
    EXPECT_EQ(context.order.currency, "INR");
}

// Deletions go in stages over three cards: C1 fails, C1 succeeds with no list shown, C2 succeeds
// under a shown list, and C3 empties it. The stages build on each other, so their order matters.
TEST_F(CardFlowTest, ADeletedCardLeavesTheCheckoutsCardsAndTheLastOneLeadsToCardEntry) {
    context.setUpOrder([](OrderValues& order) { order.isVaultEnabled = "Y"; });
    context.lists.saveCardArray = {savedCard("C1", "4111111111111111"), savedCard("C2", "5555555555554444"),
                                   savedCard("C3", "378282246310005")};

    // A failure keeps the card and tells the customer.
    flow->deleteCardDidComplete(false, "C1", "Unable to delete the Customer card.");
    // The cast gives null when nothing, or some other screen, is presented, and the assertion then
    // stops the test before the alert is used.
    auto alert = std::dynamic_pointer_cast<kit::AlertController>(context.checkout->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Unable to delete the Customer card.");
    EXPECT_EQ(context.lists.saveCardArray.size(), 3u);
    // The alert is dismissed and the main queue drained, so that it is gone before the next stage.
    alert->dismiss(false);
    kit::MainQueue::shared().runUntilIdle();

    // Without a list on show the card still leaves the checkout's cards, and nothing is shown.
    flow->deleteCardDidComplete(true, "C1", "");
    ASSERT_EQ(context.lists.saveCardArray.size(), 2u);
    EXPECT_EQ(context.lists.saveCardArray[0].customer_card_id, "C2");
    // Two cards are left, so there is no reason to fall back to card entry.
    EXPECT_FALSE(flow->cardVC);

    // A shown list follows; the last card gone, card entry takes its place without the way back.
    flow->showCards();
    auto list = flow->savedCardVC;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->delegate.lock().get(), static_cast<SavedCardVCDelegate*>(flow.get()));
    flow->deleteCardDidComplete(true, "C2", "");
    // Both now hold C3 alone: the shown list is updated along with the checkout's cards.
    EXPECT_EQ(list->savedCardArray, context.lists.saveCardArray);
    // Enabled by hand so that the check below proves the flow disabled it for the empty form,
    // whatever state it had before.
    context.checkout->button->setEnabled(true);
    flow->deleteCardDidComplete(true, "C3", "");
    EXPECT_TRUE(context.lists.saveCardArray.empty());
    // The list's view is gone while its controller is still held by the flow, so the two are
    // checked separately.
    EXPECT_EQ(list->viewIfLoaded(), nullptr);
    EXPECT_EQ(flow->savedCardVC, list) << "the list's screen stays held";
    auto entry = flow->cardVC;
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->view()->superview(), context.container);
    EXPECT_EQ(entry->delegate.lock().get(), static_cast<CardViewControllerDelegate*>(flow.get()));
    // With no saved cards left there is nothing to go back to, so the link to them is hidden.
    EXPECT_TRUE(entry->useSavedCardHolderV.lock()->isHidden());
    EXPECT_FALSE(context.checkout->button->isEnabled());
    // calls was never cleared here, so this covers the whole test: one fee reset and then one
    // banner refresh. It also shows that the failure alert was presented on the checkout screen
    // directly and not through showAlert, which would have added an entry.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"resetFees", "refreshPromotionBanner"}));
}

}  // namespace
}  // namespace korvanta::testing
