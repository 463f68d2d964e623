// CheckoutFlows: the flows added beside the built-in ones.
#include "korvanta/Checkout/Flows/CheckoutFlows.h"

#include "kit/NoDestructor.h"

namespace korvanta {

namespace {

// A function-local static is built on first use, so addFlow works even when it is called while
// other files' statics are still being initialized.
std::vector<std::pair<StepFlow, CheckoutFlows::FlowMaker>>& flowMakers() {
    static kit::NoDestructor<std::vector<std::pair<StepFlow, CheckoutFlows::FlowMaker>>> makers;
    return *makers;
}

}  // namespace

bool CheckoutFlows::addFlow(StepFlow flow, FlowMaker make) {
    // Built-in keys index byKey_, and flow() looks there first, so an entry added under one would
    // not be reached. An empty maker would throw when makeAddedFlows calls it.
    if (key(flow) < static_cast<size_t>(stepFlowCount) || !make) return false;
    auto& makers = flowMakers();
    for (const auto& [addedKey, maker] : makers)
        if (addedKey == flow) return false;
    makers.emplace_back(flow, std::move(make));
    return true;
}

void CheckoutFlows::makeAddedFlows(FlowContext& context) {
    // A maker that returns null leaves no entry, so flow() gives null for its key.
    for (const auto& [addedKey, make] : flowMakers())
        if (auto made = make(context)) added_.emplace_back(addedKey, std::move(made));
}

}  // namespace korvanta
