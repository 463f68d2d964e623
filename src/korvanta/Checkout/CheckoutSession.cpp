// CheckoutSession: the record a checkout runs on, its state's rules, its module-wide writes and its
// ending.
#include "korvanta/Checkout/CheckoutSession.h"

#include <utility>

#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

// Without an order or its siInfo every text is empty except siAmount, which is formatted all the
// same and becomes "0.00".
StandingInstructionValues CheckoutSession::standingInstructionOf(const std::optional<KorvantaOrder>& order) {
    // Points into `order`, so it is good only during this call; the values returned are copies.
    const SIInfo* si = order && order->siInfo ? &*order->siInfo : nullptr;
    auto fromSI = [&](auto member) { return si ? kit::valueOrEmpty(si->*member) : std::string(); };
    StandingInstructionValues values;
    values.siType = fromSI(&SIInfo::siType);
    // Read leniently, as the platform reads a number out of text: "12abc" is 12, "abc" is 0.
    values.siAmount = kit::formatFixed(kit::doubleValue(fromSI(&SIInfo::siAmount)), 2);
    values.siMerchantRefNo = fromSI(&SIInfo::siMerchantRefNo);
    // Copied as the order wrote it, unlike siAmount, which is brought to two decimals: "1500.5"
    // stays "1500.5" here but would be "1500.50" there.
    values.siSetupAmount = fromSI(&SIInfo::siSetupAmount);
    values.siStartDate = fromSI(&SIInfo::siStartDate);
    values.siEndDate = fromSI(&SIInfo::siEndDate);
    values.siFrequencyType = fromSI(&SIInfo::siFrequencyType);
    values.siFrequencyNo = fromSI(&SIInfo::siFrequencyNo);
    values.siBillCycle = fromSI(&SIInfo::siBillCycle);
    values.siUPIMandate = fromSI(&SIInfo::siUPIMandate);
    values.siUPIDebitRule = fromSI(&SIInfo::siUPIDebitRule);
    return values;
}

bool CheckoutSession::startWith(const std::optional<KorvantaOrder>& order) {
    // The flag is set in the same step that reads it, so only the first call fills the session. A
    // later one returns false and cannot overwrite values the checkout has changed since.
    if (std::exchange(started_, true)) return false;
    auto fromOrder = [&](auto member) { return order ? kit::valueOrEmpty((*order).*member) : std::string(); };
    order_.accessCode = fromOrder(&KorvantaOrder::accessCode);
    order_.currency = fromOrder(&KorvantaOrder::currency);
    order_.amount = fromOrder(&KorvantaOrder::amount);
    standingInstruction_ = standingInstructionOf(order);
    // Only the starting codes: CheckoutCharge replaces or clears them as charge answers arrive.
    offers_.skuCode = fromOrder(&KorvantaOrder::skuCode);
    offers_.promoCode = fromOrder(&KorvantaOrder::promoCode);
    return true;
}

void CheckoutSession::takeCurrencyOfCurrentOrder() {
    const auto& order = currentOrder();
    // An order without a currency leaves the earlier one standing, whereas startWith() would store
    // the empty text.
    if (order && order->currency) order_.currency = *order->currency;
}

bool CheckoutSession::setMerchantValues(const MerchantValues& values) {
    if (std::exchange(merchantSet_, true)) return false;
    // The cast limits the assignment to the MerchantValues part of order_; whatever order_ holds
    // beyond that part is untouched. As with startWith(), only the first call counts.
    static_cast<MerchantValues&>(order_) = values;
    return true;
}

// The figures before any fee is known: gross and net are both the order's amount. The whole map is
// replaced, so discount and surcharge entries of an earlier price go too.
void CheckoutSession::resetViewDetailsDict() {
    viewDetailsDict_ = Figures{
        {"grossAmt", order_.amount},
        {"netAmt", order_.amount},
        {"serviceTax", "0.00"},
        {"transactionFee", "0.00"},
    };
}

bool CheckoutSession::setViewDetailsDict(const Figures& figures) {
    // Figures without a net amount are refused whole and the earlier ones stay. Accepted figures
    // replace the map rather than merge into it, so the caller must pass every entry it wants
    // kept.
    if (!figures.contains("netAmt")) return false;
    viewDetailsDict_ = figures;
    return true;
}

void CheckoutSession::wipeCardData() {
    // The list holds pointers so that the session's own secrets are reset; a list of values would
    // reset copies and leave the originals.
    for (kit::SensitiveString* secret : {&transaction_.cardNumber, &transaction_.cardCVV,
                                         &transaction_.expiryMonth, &transaction_.expiryYear})
        secret->reset();
}

// Like the other module-wide writers below, this hands over the checkout's generation with the
// value and returns the module state's verdict. They are const because nothing in the session
// itself changes.
bool CheckoutSession::setMerchantSettings(std::optional<MerchantSettings> settings) const {
    return korvanta::setMerchantSettings(generation_, std::move(settings));
}

bool CheckoutSession::setUPIOptimFlags(std::vector<std::string> flags) const {
    return korvanta::setUPIOptimFlags(generation_, std::move(flags));
}

bool CheckoutSession::setUPICollectAllowed(std::optional<bool> allowed) const {
    return korvanta::setUPICollectAllowed(generation_, allowed);
}

bool CheckoutSession::setUPIGateway(std::string gatewayId, bool fromMobileVpaList) const {
    return korvanta::setUPIGateway(generation_, std::move(gatewayId), fromMobileVpaList);
}

bool CheckoutSession::setSelectedUPIAppScheme(std::optional<std::string> scheme) const {
    return korvanta::setSelectedUPIAppScheme(generation_, std::move(scheme));
}

bool CheckoutSession::keepOneClickCustomer(std::optional<VerifyOneClickModel> reply) const {
    return korvanta::keepOneClickCustomer(generation_, std::move(reply));
}

bool CheckoutSession::clearOneClickCustomer() const { return korvanta::clearOneClickCustomer(generation_); }

bool CheckoutSession::end() {
    // True is returned to the first caller only, so work that must happen once per ending can hang
    // on the result.
    if (std::exchange(ended_, true)) return false;
    // Whatever ended the checkout, no clear card data outlives it.
    wipeCardData();
    return true;
}

// Kept apart from end(), which wipes the card data but does not touch the module state; an ending
// that should clear both has to call both.
bool CheckoutSession::clearModuleState() const { return endCheckoutState(generation_); }

}  // namespace korvanta
