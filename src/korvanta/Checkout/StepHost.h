// StepHost: the step screens of the checkout screen's container, the step in front and the header
// parts that follow it.
//
// A step screen's root view is tagged 200 + its step (1...22, or an added one) and lies in the
// container; the last one is the step in front. Each step's rules are its row (see stepRule). Sheets
// and the payment web view lie elsewhere and are no step.
//
// Threading: main queue only. Ownership: the checkout screen owns its host; the host holds the
// container and the header parts weakly (they are outlets of the checkout screen's view) and owns its
// context; the flows hold the step screens.
#pragma once

#include <memory>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/View.h"
#include "korvanta/Checkout/StepKeys.h"

namespace korvanta {

struct StepRule;
enum class BackRule;
enum class PayRule;

class StepHost {
  public:
    // What the host asks of the checkout it serves.
    class Context {
      public:
        virtual ~Context() = default;
        // Whether the customer can go back to a choice of payment modes at all.
        virtual bool offersModeChoice() const = 0;
        // Whether the one-click login flow runs.
        virtual bool inLoginFlow() const = 0;
        // Whether the merchant asks for a billing address.
        virtual bool billingAddressOn() const = 0;
        // The step came to the front again and the header followed its row; the flow owning it is told.
        virtual void stepCameToFront(const StepRule& rule) = 0;
        // Whether the card entry form is complete (the card step's pay button follows it).
        virtual bool cardFormComplete() const = 0;
        // Removing step 0: everything goes and the first step after login shows again.
        virtual void startOver() = 0;
        // A removed address list (billingAddressList or shippingAddressList) forgets its choice.
        virtual void forgetAddressChoice(CheckoutStep list) = 0;
        // The screen of a removed step goes as the flow that holds it says.
        virtual void releaseStep(CheckoutStep step) = 0;
        // A step of a paying mode (cards, EMI, net banking, UPI, wallets and pay later) was placed.
        virtual void payingStepShown() {}
    };

    // The header parts the step table sets.
    struct Header {
        std::weak_ptr<kit::Label> titleLbl;
        std::weak_ptr<kit::View> backBtnV;
        std::weak_ptr<kit::View> accountBtnV;
        std::weak_ptr<kit::ImageView> upiTitleImageV;
        std::weak_ptr<kit::Button> payBtn;
    };

    explicit StepHost(std::unique_ptr<Context> context);

    // Once the checkout screen's view is built: where steps go and the header they set.
    void attach(std::weak_ptr<kit::View> container, Header header);

    // The step of a view tag: tag - 200 when that step has a row, else 0 (no step).
    static int stepForTag(int tag);
    // The step of the last view in the container; 0 when it is empty or has no step tag.
    int currentStep() const;

    // Places a step screen's view as the last view of the container, pinned to its four edges; its
    // content scrolls above its footer when it has no scroll view of its own (scrollStepScreenContent).
    void embedStepScreen(const std::shared_ptr<kit::View>& view);

    // Removes the screen of one step as its row says; step 0 starts over (see Context).
    // Any other number changes nothing. The screens below are left alone.
    void removeStep(int step);
    // Removes every step screen in the container, front to back as they lie.
    void removeAllSteps();
    void removeCardScreen();
    void removeUPIScreen();
    // The back action: removes the step in front, then the header follows the step uncovered.
    void goBack();

    // The header for the step in front, as its row says for coming to the front again.
    void updateHeaderForCurrentStep();
    // The title, back and account buttons and pay button a step's showing routine sets.
    void setHeaderOnShow(CheckoutStep step);

  private:
    void applyBackRule(BackRule rule);
    void applyPayRule(PayRule rule);

    std::unique_ptr<Context> context_;
    std::weak_ptr<kit::View> container_;
    Header header_;
};

}  // namespace korvanta
