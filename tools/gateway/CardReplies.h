// CardReplies: the local gateway's answers to card lookups, by the card's first digits, and to
// EMI-plan requests, by the (decrypted) card number.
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
// any other card, or a number that does not decrypt, gets code 1 and no offer.
//
// A request without a "cardNumber" field, a queued reply and a default given by Gateway::setDefault
// take precedence over these answers.
//
// Not thread-safe: the gateway calls it under its own lock.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "gateway/Scenario.h"

namespace korvanta::gateway {

// Turns a card field as the form carries it (escaped Base64) into its clear text.
using CardFieldDecryptor = std::function<std::optional<std::string>(const std::string& escapedBase64)>;

// The reply for a card lookup or EMI-plan request (by path below the API base); none for any
// other path or a body without a card number.
std::optional<Reply> answerCardRequest(const std::string& path, const std::string& body,
                                       const CardFieldDecryptor& decrypt);

}  // namespace korvanta::gateway
