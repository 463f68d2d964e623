// The result a checkout hands to the host (KorvantaDelegate::onTransactionResponse): a JSON object
// whose keys are texts. What it holds, for each way a checkout ends:
//
// - Paid: the payment page reached the return marker.
//     "encResp"        text: the encrypted response read from the gateway's final page, unchanged.
//                      No other key.
// - A status check after the payment page finished, or an abort (the close button, the countdown):
//     "statusCode"     the gateway's `code` as received (an integer), or "" when it sent none.
//     "statusMessage"  text: the gateway's `messageDesc` ("" when absent); left out when the code is
//                      the integer 0.
//     "data"           the gateway's `data` as received (object, list or text), or "".
// - That status check or abort failed in the client (no network, no reply, a reply not JSON):
//     "statusCode"     104; "statusMessage" the client's failure text; "data" "".
// - The framework's own failures, at once or after the merchant settings or payment options:
//     "statusCode"     an integer, KorvantaStatus: 104 merchant settings or payment options not
//                      received; 105 a required order value missing; 106 an order value invalid,
//                      the amount outside the merchant's limits, a standing-instruction rule broken
//                      or no payment option open to the order's payment type.
//     "statusMessage"  text: the failure, such as "Invalid parameter - Transaction amount."
//                      No other key.
//
// Telling them apart: a result with "encResp" is a payment that reached the return marker (the
// host's server decrypts it to learn the outcome). A result with a "data" key came from the
// gateway's status check or abort: its "data" object says what became of the payment (the gateway's
// `order_status`, such as "Success", "Failure" or "Aborted"); a "statusCode" of 104 with "data" ""
// means that request failed in the client, so the payment's state is unknown and the host asks its
// server. A result without "encResp" or "data" is the framework's own failure before any payment
// (104, 105, 106): nothing was charged.
#pragma once

namespace korvanta {

// The "statusCode" of the framework's own failures.
enum class KorvantaStatus : int {
    // Merchant settings or payment options not received; or a status check or abort that failed.
    failedRequest = 104,
    // A required order value is missing.
    missingParameter = 105,
    // An order value is invalid, or the merchant's rules refuse the order.
    invalidParameter = 106,
};

}  // namespace korvanta
