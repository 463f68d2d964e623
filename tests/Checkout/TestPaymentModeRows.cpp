// The test payment mode's rows (its step and its option) and its entry in the checkout's flows.
#include "Checkout/TestPaymentModeRows.h"

#include "Checkout/TestPaymentModeFlow.h"
#include "korvanta/Checkout/CheckoutStep.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/Checkout/Flows/OptionRules.h"

namespace korvanta::testing {

bool addTestPaymentMode() {
    static const bool added = [] {
        // Its step: the pay button reads PROCEED, enabled, when it is in front; removing it releases
        // the flow's screen.
        const bool step =
            addStepRule({.step = testModeStep, .flow = testModeFlowKey, .pay = PayRule::proceedEnabled});
        // Its option: the flow that shows it and the form's payment option and card type.
        const bool option = addOptionRule(
            {.code = testModeCode, .flow = testModeFlowKey, .cardType = "TEST", .payOption = testModeCode});
        // Its flow, made by each checkout over its context.
        const bool flow = CheckoutFlows::addFlow(
            testModeFlowKey, [](FlowContext& context) { return std::make_shared<TestModeFlow>(context); });
        return step && option && flow;
    }();
    return added;
}

}  // namespace korvanta::testing
