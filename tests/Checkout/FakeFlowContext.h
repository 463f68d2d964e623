// A stand-in for the checkout as its flows see it: it holds the values, places screens in views of
// its own, sends through a gateway of its own and records what it is asked.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/View.h"
#include "kit/ViewController.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta::testing {

// What the context is asked to price.
struct AskedCharge {
    // getChargeToCustomer fills these by position, so their order is part of the contract:
    // swapping two of the strings would still compile and record the values under the wrong names.
    std::string cardName, cardType, paymentOption;
    bool removePromotion = false;
    // Memberwise equality lets a test compare a whole list of recorded charges with the expected
    // one.
    bool operator==(const AskedCharge&) const = default;
};

// One object plays the context and three of the parts a flow asks it for: pricing(), stage() and
// header() each return *this, so calls through them reach the same fields a test reads. Links made
// here and the gateway capture this, so the context must stay at its address and outlive the flows
// that use them.
class FakeFlowContext : public FlowContext, public CheckoutHeader, public StepStage, public CheckoutPricing {
  public:
    struct Common : CommonDelegate {};

    FakeFlowContext() {
        // The views are declared further down but already exist here, since member initialisers
        // run before the constructor's body.
        common->payBtn = payButton;
        // Step screens go into this container and child screens straight into the checkout's view,
        // so both end up in one tree.
        checkout->view()->addSubview(container);
    }

    // The session of the current checkout generation, so its module-wide writes land.
    CheckoutSession& session() override {
        // Stamped on each call, because the generation may have moved on since session_ was built.
        // Access through the public references below skips this step.
        session_.setGeneration(checkoutGeneration());
        return session_;
    }
    CheckoutGateway& gateway() override { return gateway_; }
    CheckoutPricing& pricing() override { return *this; }
    StepStage& stage() override { return *this; }
    CheckoutHeader& header() override { return *this; }
    std::shared_ptr<kit::ViewController> checkoutScreen() override { return checkout; }
    std::weak_ptr<CommonDelegate> commonDelegate() override { return common; }
    void setPayButtonEnabled(bool enabled) override { common->setPayButtonEnabled(enabled); }
    void setPayButtonTitle(PayButtonTitleKind) override {}
    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string&) override {
        // A missing message is recorded like an empty one: the title "Error" with no message gives
        // "Error: ", separator included. The last argument is not kept.
        alerts.push_back(title + ": " + message.value_or(""));
    }
    void showToast(const std::optional<std::string>&, ToastPosition) override {}
    void openPaymentWebView() override { ++paymentsOpened; }

    void getChargeToCustomer(const kit::SensitiveString&, const std::string& cardName,
                             const std::string& cardType, const std::string&, const std::string&,
                             const std::string& paymentOption, bool removePromotion) override {
        // Only the request is recorded. No fee or amount is worked out, so a test that needs a
        // priced state sets it itself.
        charges.push_back({cardName, cardType, paymentOption, removePromotion});
    }
    void resetFees() override { ++feeResets; }
    void setNetAmount(const std::map<std::string, std::string>&) override {}

    void embedStepScreen(const std::shared_ptr<kit::View>& view) override { container->addSubview(view); }
    // The step is noted but its view stays in the container, so a test checks removal through
    // removedSteps and not through the view tree.
    void removeStep(CheckoutStep step) override { removedSteps.push_back(step); }
    void embedChildScreen(const std::shared_ptr<kit::View>& view) override {
        checkout->view()->addSubview(view);
    }
    void embedChildScreenBelowSafeArea(const std::shared_ptr<kit::View>& view) override {
        checkout->view()->addSubview(view);
    }
    void removeAllChildScreens() override {}

    void setHeaderOnShow(CheckoutStep) override {}
    void showFormHeader() override {}
    void setHeaderOpaque(bool opaque) override { headerOpaque = opaque; }
    void setBannerHidden(bool hidden) override { bannerHidden = hidden; }
    void setBannerText(const std::string& text) override { bannerText = text; }
    void setBannerEnd(End end) override { bannerEnd = end; }

    bool isSaveCardAllowed() const { return true; }

    // What the flows ask of each other and of the checkout screen, recorded here (see each flow's Links).
    OffersFlow::Links offersLinks() {
        // Links are filled by position. The second one records the names before it answers, so a
        // list that is answered with false is recorded too; the last writes the chosen code into
        // the session's transaction, where the flows read it.
        return {[this](bool removePromotion) { pricedAgain.push_back(removePromotion); },
                [this](const std::vector<std::string>& names) {
                    offeredNames.push_back(names);
                    return offeredInstrumentListed;
                },
                [] {}, [this](const std::string& code) { transaction.selectedPaymentOptn = code; }};
    }
    CardFlow::Links cardLinks() {
        return {[] {},
                [](const kit::SensitiveString&, auto) {},
                [](const std::optional<EMIOptionCardNamePOJO>&, bool, const std::optional<std::string>&) {},
                {},
                [this] { return isSaveCardAllowed(); }};
    }
    CustomerDetailsFlow::Links customerDetailsLinks() {
        // inLoginFlow is read when the flow asks, so a test can change it after handing out the
        // links. routedToPayment is shared with the address list's and sign-in's links: one route
        // from each of two flows gives 2, without telling which flow asked.
        return {[this] { return inLoginFlow; }, [this] { ++routedToPayment; }};
    }
    AddressListFlow::Links addressListLinks() {
        // Nothing answers the lookup here. The completion is moved into zipLookups, and the flow
        // gets no reply until the test calls it, which lets a test choose the moment and order of
        // the replies.
        return {[this](const std::string& zipCode, ZipLookupCompletion completion) {
                    zipLookups.push_back({zipCode, std::move(completion)});
                },
                [this] { ++routedToPayment; }};
    }
    SignInFlow::Links signInLinks() {
        // The first three links append to one list, so shownSteps also keeps the order in which
        // the forms were asked for.
        return {[this] { shownSteps.push_back(CheckoutStep::billingForm); },
                [this] { shownSteps.push_back(CheckoutStep::shippingForm); },
                [this] { shownSteps.push_back(CheckoutStep::billingAddressList); },
                [this] { return inLoginFlow; },
                [this] { ++routedToPayment; },
                [] { return kit::WebViewConfiguration{}; }};
    }

    // The session's record as the test set it up; the rest of its values, written in place.
    void setUpOrder(const std::function<void(OrderValues&)>& change) {
        // The change runs on a copy because the record is replaced as a whole by restart. The copy
        // starts from the current values, so a second call keeps what the first one set.
        OrderValues changed = session_.order();
        change(changed);
        restart(std::move(changed), session_.standingInstruction());
    }
    void setUpStandingInstruction(const std::function<void(StandingInstructionValues&)>& change) {
        StandingInstructionValues changed = session_.standingInstruction();
        change(changed);
        restart(session_.order(), std::move(changed));
    }

  private:
    // Must stay declared above the public references: members are initialised in declaration
    // order, and those references bind to what this session's accessors return.
    CheckoutSession session_{checkoutGeneration()};

    // Starts the session again on another record, its own state kept.
    void restart(OrderValues order, StandingInstructionValues standingInstruction) {
        // The record is given at construction, while the four parts copied below are the state
        // that survives. A further mutable part of the session would be lost here unless it is
        // copied as well.
        CheckoutSession started(checkoutGeneration(), std::move(order), std::move(standingInstruction));
        started.transaction() = session_.transaction();
        started.offers() = session_.offers();
        started.customer() = session_.customer();
        started.optionLists() = session_.optionLists();
        // Assigned into the existing object, not put in its place, because the public references
        // were bound once and cannot be pointed at another session.
        session_ = std::move(started);
    }

  public:
    // These are references into session_, not copies: a write through transaction is seen by a
    // flow that uses session(), and the reverse. The two record values are const here and change
    // through the setUp methods.
    const OrderValues& order = session_.order();
    const StandingInstructionValues& standingInstruction = session_.standingInstruction();
    TransactionValues& transaction = session_.transaction();
    OfferValues& offers = session_.offers();
    CustomerChoices& choices = session_.customer();
    OptionLists& lists = session_.optionLists();
    std::shared_ptr<Common> common = std::make_shared<Common>();
    std::shared_ptr<kit::Button> payButton = std::make_shared<kit::Button>();
    std::shared_ptr<kit::ViewController> checkout = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::View> container = std::make_shared<kit::View>();

    std::vector<AskedCharge> charges;
    int paymentsOpened = 0;
    std::vector<std::string> alerts;
    std::vector<CheckoutStep> removedSteps;
    std::vector<bool> pricedAgain;  // priceSelectedModeAgain's flags
    std::vector<std::vector<std::string>> offeredNames;
    bool offeredInstrumentListed = false;  // selectOfferedInstrument's answer
    int feeResets = 0;
    // The address sheet's zip lookups, with the completions a test answers.
    std::vector<std::pair<std::string, ZipLookupCompletion>> zipLookups;
    bool bannerHidden = false;
    std::vector<CheckoutStep> shownSteps;  // the sign-in flow's next steps
    bool headerOpaque = false;
    std::string bannerText;
    // Empty until setBannerEnd is called, which tells an end that was never set from one that was.
    std::optional<End> bannerEnd;
    bool inLoginFlow = false;
    int routedToPayment = 0;

  private:
    // The gateway gets callables, so checkout is read at the time of the call. The form is built
    // anew on each call with a fixed currency and amount, so setUpOrder does not change them.
    CheckoutGateway gateway_{[] { return false; },
                             [] {
                                 FormBody body;
                                 body.add("currency", "INR").add("amount", "100.00");
                                 return body;
                             },
                             [this] { return checkout; }};
};

}  // namespace korvanta::testing
