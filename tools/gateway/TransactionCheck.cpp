// The transaction operation's check of the form it receives: every field the checkout always sends,
// in its order, then the tail of the payment's mode in its order, and card fields that decrypt.
#include <algorithm>
#include <array>
#include <string_view>

#include "gateway/PaymentPages.h"

namespace korvanta::gateway {

namespace {

// Checks a submitted transaction form field by field and names the first thing wrong.
// transactionFormProblem() moves one index through the fields: the keys here must all come first,
// in exactly this order, then either the "isIOS" marker or the two expiry fields, then any
// selection of the tail keys in their order. Values that never vary are compared once the head is
// known to be complete, and undecryptedCardField() has the last word on the card fields. Changing
// the order of an array here changes which forms are accepted.
constexpr std::array<std::string_view, 44> headKeys = {"merchant_id",
                                                       "redirect_url",
                                                       "cancel_url",
                                                       "language",
                                                       "billing_name",
                                                       "billing_address",
                                                       "billing_city",
                                                       "billing_state",
                                                       "billing_zip",
                                                       "billing_country",
                                                       "billing_tel",
                                                       "billing_email",
                                                       "delivery_name",
                                                       "delivery_address",
                                                       "delivery_city",
                                                       "delivery_state",
                                                       "delivery_zip",
                                                       "delivery_country",
                                                       "delivery_tel",
                                                       "payment_option",
                                                       "card_type",
                                                       "card_name",
                                                       "data_accept",
                                                       "issuing_bank",
                                                       "access_code",
                                                       "emi_plan_id",
                                                       "emi_tenure_id",
                                                       "virtualAddress",
                                                       "card_number",
                                                       "cvv_number",
                                                       "customer_identifier",
                                                       "amount",
                                                       "currency",
                                                       "response_type",
                                                       "integration_type",
                                                       "request_hash",
                                                       "tracking_id",
                                                       "display_promo",
                                                       "sdk",
                                                       "promo_code",
                                                       "sku_promo_code",
                                                       "discountCoupon",
                                                       "card_holder_name",
                                                       "customer_id"};

// The keys a mode may add after the expiry (or the UPI marker), in the order they come.
constexpr std::array<std::string_view, 27> tailKeys = {"account_upi",
                                                       "saveCard",
                                                       "gstId",
                                                       "gstEntityName",
                                                       "gstEntityAddress",
                                                       "gstEmail",
                                                       "saveSiDetails",
                                                       "saveUpiMandateDetails",
                                                       "si_type",
                                                       "si_bill_cycle",
                                                       "si_frequency",
                                                       "si_is_setup_amt",
                                                       "si_mer_ref_no",
                                                       "si_amount",
                                                       "si_start_date",
                                                       "si_end_date",
                                                       "si_frequency_type",
                                                       "non_si_transaction",
                                                       "SI_UpIMandateExecute",
                                                       "SI_UpiDebitRule",
                                                       "account_otp",
                                                       "color_depth",
                                                       "java_enabled",
                                                       "screen_height",
                                                       "screen_width",
                                                       "timezone",
                                                       "browser"};

struct FixedValue {
    std::string_view key, value;
};
// These keys are all in headKeys as well, so by the time the values are compared each field is
// known to be there.
constexpr std::array<FixedValue, 5> fixedValues = {{{"cancel_url", ""},
                                                    {"language", "EN"},
                                                    {"response_type", "JSON"},
                                                    {"integration_type", "payload"},
                                                    {"sdk", "Y"}}};

}  // namespace

// Returns an empty string for a form in order, else one message about the first problem. Later
// stages rely on the earlier ones having passed, so their order matters.
std::string transactionFormProblem(const TransactionRecord& record) {
    const auto& fields = record.fields;
    // Index of the next field not yet accounted for. It carries on through all the stages, so no
    // field can be skipped unnoticed.
    size_t at = 0;
    for (std::string_view key : headKeys) {
        // The bound is tested first, so a form that ends early is reported by the key that should
        // have come next. A form without "language" has "billing_name" at index 3 and gives:
        // expected "language".
        if (at >= fields.size() || fields[at].first != key) return "expected \"" + std::string(key) + "\"";
        ++at;
    }
    for (const FixedValue& fixed : fixedValues)
        if (record.field(fixed.key) != fixed.value)
            return "\"" + std::string(fixed.key) + "\" is not as fixed";
    // Here `at` is 44, just past the head. The marker stands in place of the expiry fields: a form
    // with both fails in the tail loop, where "expiry_month" is not a known key.
    if (at < fields.size() && fields[at].first == "isIOS") {
        if (fields[at].second != "Y") return "\"isIOS\" is not Y";
        ++at;
    } else {
        // Both are required by name and in this order, but may be empty as far as this loop goes.
        // A form that ends after the head fails here, asking for "expiry_month".
        for (std::string_view key : {std::string_view("expiry_month"), std::string_view("expiry_year")}) {
            if (at >= fields.size() || fields[at].first != key)
                return "expected \"" + std::string(key) + "\"";
            ++at;
        }
    }
    // First position in tailKeys that may still be matched. It only grows, which is what enforces
    // the order while letting keys be left out; a form with no tail at all passes.
    size_t next = 0;
    for (; at < fields.size(); ++at) {
        // Searching from `next` instead of the start rejects repeats and swaps. "saveCard" at 1
        // sets `next` to 2, "si_type" at 8 sets it to 9, and a "gstId" after that, at 2, is no
        // longer found. After "browser", the last key, the range is empty and any further field
        // fails.
        auto found = std::find(tailKeys.begin() + long(next), tailKeys.end(), fields[at].first);
        // An unknown key, a repeated one and one out of order all end here with the same message.
        if (found == tailKeys.end()) return "unexpected \"" + fields[at].first + "\"";
        next = size_t(found - tailKeys.begin()) + 1;
    }
    // Comes last, so a misplaced field is reported as such before any trouble with decryption.
    const std::string undecrypted = undecryptedCardField(record);
    if (!undecrypted.empty()) return "\"" + undecrypted + "\" does not decrypt";
    return {};
}

// Returns the name of the first card field that was sent with a value but has no decrypted
// counterpart in the record, or an empty string. Nothing is decrypted here; the record already
// holds the results.
std::string undecryptedCardField(const TransactionRecord& record) {
    // Pairs each form key with the record's decrypted value, by pointer to spare copies. The order
    // decides which name is returned when several fail.
    const std::pair<std::string_view, const std::optional<std::string>*> cardFields[] = {
        {"card_number", &record.cardNumber},
        {"cvv_number", &record.cvv},
        {"expiry_month", &record.expiryMonth},
        {"expiry_year", &record.expiryYear}};
    // A field that is absent or empty is passed over, so forms without card data, or with the
    // marker in place of the expiry, are not refused. `!*decrypted` tests whether there is a value
    // at all: one that decrypted to an empty string still counts as decrypted.
    for (const auto& [key, decrypted] : cardFields)
        if (!record.field(key).value_or("").empty() && !*decrypted) return std::string(key);
    return {};
}

}  // namespace korvanta::gateway
