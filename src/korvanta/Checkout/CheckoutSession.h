// CheckoutSession: what one checkout is, apart from its screens: the order and merchant values it
// runs on, its own state (the transaction being built, offers, the customer's choices, the option
// lists), its checkout generation and its one ending.
//
// The record (order()) is made once, from the order when the checkout starts, and gets the
// merchant's values once, when the settings reply is handled; it is read-only otherwise, so a later
// order of the host never changes a running checkout's values. The checkout's own state is reached
// through accessors; values with a rule are changed only through the member that keeps it.
//
// A checkout ends once. end() says whether this call is the ending; only that caller hands a result
// over and clears the module-wide state, and only while that state is still this checkout's own
// generation's (a newer order may have put its own in place since).
//
// Threading: main queue only. Ownership: a member of the checkout screen.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/Models/KorvantaOrder.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

// How the framework's own failures end a checkout.
enum class CheckoutFailure {
    failedRequest = 1,     // status 104
    missingParameter = 2,  // status 105
    invalidParameter = 3,  // status 106
};

class CheckoutSession {
  public:
    using Figures = std::map<std::string, std::string>;

    // A session of `generation` (the module-wide checkout generation current when it was made).
    explicit CheckoutSession(uint64_t generation) : generation_(generation) {}
    // A session started on a record made elsewhere (the merchant's values already in `order`).
    CheckoutSession(uint64_t generation, OrderValues order, StandingInstructionValues standingInstruction)
        : generation_(generation),
          started_(true),
          merchantSet_(true),
          order_(std::move(order)),
          standingInstruction_(std::move(standingInstruction)) {}

    uint64_t generation() const { return generation_; }
    // The embedding controller may name the generation of the order it was made with, before start.
    void setGeneration(uint64_t generation) { generation_ = generation; }

    // ---- The record the checkout runs on ----
    // Takes the order's values and its standing instruction from `order`, the first time only; later
    // calls change nothing and answer false. Amount, access code and currency are empty texts when
    // absent; the instruction's amount is written with two decimals.
    bool startWith(const std::optional<KorvantaOrder>& order);
    bool hasStarted() const { return started_; }
    // The merchant's values of the settings reply, kept the first time only (false afterwards).
    bool setMerchantValues(const MerchantValues& values);
    const OrderValues& order() const { return order_; }
    // The record's currency becomes the host's current order's, when that order names one: a saved
    // card paid through the international-card sheet pays in it.
    void takeCurrencyOfCurrentOrder();
    const StandingInstructionValues& standingInstruction() const { return standingInstruction_; }
    // The standing instruction of `order` as a checkout reads it (see startWith()).
    static StandingInstructionValues standingInstructionOf(const std::optional<KorvantaOrder>& order);

    // ---- The checkout's own state ----
    TransactionValues& transaction() { return transaction_; }
    const TransactionValues& transaction() const { return transaction_; }
    OfferValues& offers() { return offers_; }
    const OfferValues& offers() const { return offers_; }
    CustomerChoices& customer() { return customer_; }
    const CustomerChoices& customer() const { return customer_; }
    OptionLists& optionLists() { return optionLists_; }
    const OptionLists& optionLists() const { return optionLists_; }

    // The order-summary figures ("grossAmt", "netAmt", "serviceTax", "transactionFee", ...).
    const std::optional<Figures>& viewDetailsDict() const { return viewDetailsDict_; }
    // The summary back at the plain order amount, without fees.
    void resetViewDetailsDict();
    // Figures replace the summary only when they hold a "netAmt"; false (nothing changed) otherwise.
    bool setViewDetailsDict(const Figures& figures);
    // Wipes the plaintext card number, CVV and expiry.
    void wipeCardData();

    // ---- The module-wide values of the running checkout ----
    // Each writes only while this session's generation is still the current one and answers
    // whether it did: a checkout a newer order has replaced never overwrites the newer one's.
    bool setMerchantSettings(std::optional<MerchantSettings> settings) const;
    // The UPI values (see ModuleState.h).
    bool setUPIOptimFlags(std::vector<std::string> flags) const;
    bool setUPICollectAllowed(std::optional<bool> allowed) const;
    bool setUPIGateway(std::string gatewayId, bool fromMobileVpaList) const;
    bool setSelectedUPIAppScheme(std::optional<std::string> scheme) const;
    // Keeps a verification reply as the one-click record when it answers code 0 (keepOneClickCustomer).
    bool keepOneClickCustomer(std::optional<VerifyOneClickModel> reply) const;
    bool clearOneClickCustomer() const;

    // ---- The ending ----
    bool hasEnded() const { return ended_; }
    // Marks the checkout ended and wipes the card data: true for the first call alone, which then owes
    // the one hand-over.
    bool end();
    // Clears the module-wide order, merchant settings and one-click record while they still belong
    // to this session's generation; true when they did. Harmless twice.
    bool clearModuleState() const;

  private:
    uint64_t generation_;
    bool ended_ = false;
    bool started_ = false;
    bool merchantSet_ = false;
    OrderValues order_;
    StandingInstructionValues standingInstruction_;
    TransactionValues transaction_;
    OfferValues offers_;
    CustomerChoices customer_;
    OptionLists optionLists_;
    std::optional<Figures> viewDetailsDict_;
};

}  // namespace korvanta
