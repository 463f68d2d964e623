// CardReplies: the local gateway's answers that follow what was asked: card lookups, by the card's
// first digits; EMI-plan requests, by the (decrypted) card number; charges, by the request's amount
// and card; UPI ID verification, by the ID; zip lookups, by the code.
//
//   first digits   brand        number  CVV
//   4              Visa         16      3
//   51-55, 2       MasterCard   16      3
//   34, 37         Amex         15      4
//   30, 36, 38     Diners       14      3
//   35             JCB          16      3
//   60, 65, 8      RuPay        16      3
//   anything else  code 1, "NO DETAILS FOUND"
//
// EMI plans: a card whose first six digits are among the fixture offer's emi_bins gets that offer;
// any other card, or a number that does not decrypt, gets code 1 and no offer. The fixture's plans are
// written for an order of 10000.00: their money figures (emiAmount, total, emiDiscount, cashBackAmt)
// follow the request's amount in proportion, each rounded to the paisa. The plans of a payment-options
// reply, whatever its source, follow the request's amount the same way, from the amount the reply is
// written for (its netAmt, which then reads the request's amount). Every plan offered is remembered.
//
// Charges: the fixture's record with the request's gross amount as gross and net amount (no fee, no
// offer), its currency, access code, payment option, card type and fee setting. A card number that
// decrypts names the brand (cardName) and, when the request named none, the option "OPTCRDC" and
// type "CRDC"; otherwise the request's card name stands. A card number that does not decrypt with the
// pages' card key answers code 1 (undecryptedCardNumberMessage), the declined test cards below code 1
// with their message, an amount that is no number code 1 too, and an "OPTEMI" request without its
// emiPlanId or emiTenureId code 1 ("Choose an EMI plan and tenure"). An "OPTEMI" charge is priced with
// the offered plan of those ids: its net amount is the gross less the plan's no-cost discount (an
// emiDiscount above 0), else less a discount plan's cash back, each for the request's amount; a plan
// never offered answers code 1 ("The EMI plan is not offered"). The GST-invoicing merchant's
// access code below gets "gstInvoice" "Y", every other one the fixture's "N".
//
// UPI ID verification: the ID `invalid@okaxis` answers code 1 ("The UPI ID could not be found");
// every other ID gets the fixture's answer.
//
// Zip lookups: 400001 Mumbai, 110001 New Delhi, 560001 Bengaluru and 600001 Chennai (all in India,
// "IN") answer their place; 999999 answers a place record without any value; any other code answers
// code 1 without data ("No details found for this zip code").
//
// A lookup or EMI request without a "cardNumber" field, a charge without "grossAmt", a verification
// without "virtualAddress", and any path the scenario gives a reply of its own (queued, or laid over
// the fixture) are answered by the scenario instead.
//
// Not thread-safe: the gateway calls it under its own lock.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "gateway/Scenario.h"

namespace korvanta::gateway {

// Turns a card field as the form carries it (escaped Base64) into its clear text.
using CardFieldDecryptor = std::function<std::optional<std::string>(const std::string& escapedBase64)>;

// Card numbers the charge declines ("The card was declined by its bank"): Luhn-valid, known brands.
inline constexpr const char* declinedTestCards[] = {"4000000000000002", "5105105105105100"};
// The charge's answer to a card number that does not decrypt: encrypted with another key than the
// card key this gateway hands out.
inline constexpr const char* undecryptedCardNumberMessage =
    "The card number was not encrypted with this gateway's card key";
inline constexpr const char* failingUPIID = "invalid@okaxis";
inline constexpr const char* emptyPlaceZip = "999999";
// The test merchant whose orders may carry a GST invoice.
inline constexpr const char* gstInvoicingAccessCode = "AVGS00KC00GS11GSTN";

// The EMI plans the gateway has offered, by plan and tenure id, with the order amount they were
// offered for.
class OfferedEMIPlans {
  public:
    struct Plan {
        double amount = 0;  // the order amount the figures below are for
        double emiDiscount = 0;
        double cashBackAmt = 0;
        bool discountPlan = false;  // tenureDiscType "discount", in any case
    };
    // A payment-options reply: its plans' figures rewritten for the request's amount, and remembered.
    // A reply that is no such JSON document, or a request without a readable amount, stays as it is.
    void followOrderAmount(const std::string& requestBody, Reply& reply);
    void remember(const std::string& planId, const std::string& tenureId, Plan plan);
    std::optional<Plan> find(const std::string& planId, const std::string& tenureId) const;

  private:
    std::map<std::pair<std::string, std::string>, Plan> plans_;
};

// The reply for a card lookup, EMI-plan, charge, UPI ID verification or zip lookup request (by path below the
// API base); none for any other path or a body without the field named above. The EMI plans offered
// are remembered in, and instalment charges priced from, `offered` (none: no plan was offered).
std::optional<Reply> answerFromRequest(const std::string& path, const std::string& body,
                                       const CardFieldDecryptor& decrypt, OfferedEMIPlans* offered = nullptr);

}  // namespace korvanta::gateway
