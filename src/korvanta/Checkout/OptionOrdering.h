// OptionOrdering: how the checkout screen orders the lists of the payment-options reply, merges the
// credit and debit rows into one card row, and the small texts and tests around that request.
//
// The orderings are "less than" predicates for std::stable_sort: entries whose keys compare equal
// keep their order. Texts compare by Unicode scalar value (UTF-8 byte order), so display orders held
// as texts compare as texts ("10" before "9"). All functions are pure, except that
// sdkVersionText() reads the framework bundle; call
// them on the main queue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "korvanta/Models/KorvantaOrder.h"
#include "korvanta/Models/PaymentOptions.h"

namespace korvanta {

// By `card_name`; an absent name counts as the empty text. The bank list.
bool byCardName(const CardNameObjectPOJO& a, const CardNameObjectPOJO& b);
// By `pay_opt_disp_order` as text. Banks, wallets, pay-later services.
bool byOptionDisplayOrder(const CardNameObjectPOJO& a, const CardNameObjectPOJO& b);
// By `card_disp_order` as text. The UPI apps and the entries of the other modes.
bool byEntryDisplayOrder(const CardNameObjectPOJO& a, const CardNameObjectPOJO& b);
// The two text orderings put entries without the key after every entry with one: the gateway is
// expected to send both keys, and an entry without one must not disturb the others.

// By `payOptDisplayOrder`, absent counting as 0. The credit and debit rows before they are merged.
bool byCardRowOrder(const UpdatedPaymentOptions& a, const UpdatedPaymentOptions& b);
// By `payOptDisplayOrder`, absent counting as the largest integer. The option rows after the merge.
bool byOptionRowOrder(const UpdatedPaymentOptions& a, const UpdatedPaymentOptions& b);

// The rows other than the credit and debit rows, in their order, followed by one "OPTCRDC|OPTDBCRD"
// row holding every card entry (the credit and debit rows in card-row order), their summed offers,
// the first entry's title (else "Card") and its display order read as an integer (else 901). With
// no card entry at all there is no card row.
std::vector<UpdatedPaymentOptions> mergeCardOptionRows(std::vector<UpdatedPaymentOptions> rows);

// The order's `ignorePaymentType` as option codes joined by "|": each name between bars is
// trimmed, cleared of blanks and lower-cased first; a name without a code gives an empty part.
// Empty without an order or without the field.
std::string excludedOptionCodes(const std::optional<KorvantaOrder>& order);

// "iOS-" and the framework bundle's short version ("iOS-" alone without one).
std::string sdkVersionText();

// Both absent, or both present and equal.
bool isEqualOptionalText(const std::optional<std::string>& a, const std::optional<std::string>& b);

}  // namespace korvanta
