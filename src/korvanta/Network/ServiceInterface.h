// ServiceInterface: the one shared object whose handlers read the gateway's replies, one handler
// per operation.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kit/Bytes.h"
#include "korvanta/Models/CardEMIOptionModel.h"
#include "korvanta/Models/ChargeToCustomerModel.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"
#include "korvanta/Models/ValidateCardModel.h"
#include "korvanta/Models/ValidateCustomerModel.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Network/ListKeysResult.h"

namespace korvanta {

// Stateless: the handlers write no module-wide value and complete on the thread they are called on.
class ServiceInterface {
  public:
    // Created once, on first use, from any thread.
    static const std::shared_ptr<ServiceInterface>& shared();

    ServiceInterface() = default;
    ServiceInterface(const ServiceInterface&) = delete;
    ServiceInterface& operator=(const ServiceInterface&) = delete;

    // ---- Replies of the checkout screen's own requests: VPA, zip lookup, abort and status ----
    // Each reads the gateway client's outcome (success flag, JSON, bytes) and completes once, on the
    // calling thread. A failed transport is never a success.

    // (verified, message): verified only for a successful reply whose "code" is the integer 0.
    using VerifyVPACompletion = std::function<void(bool verified, std::string message)>;
    void handleVerifyVPAResponse(bool success, const nlohmann::json& json,
                                 const std::optional<kit::Bytes>& data, VerifyVPACompletion completion) const;
    // The strictly decoded reply of a successful transport, or nothing.
    using ZipDetailsCompletion = std::function<void(bool success, std::optional<ZipDetails> details)>;
    void handleZipDetailsResponse(bool success, const nlohmann::json& json,
                                  const std::optional<kit::Bytes>& data,
                                  ZipDetailsCompletion completion) const;
    // The object the checkout ends with: the reply when it is a JSON object; code 104 with the not-JSON
    // text when it is other JSON (null, a list, a text); when the request failed, code 104 with the
    // failure's message.
    using InitiateAbortCompletion = std::function<void(nlohmann::json reply)>;
    void handleInitiateAbortResponse(bool success, const nlohmann::json& json,
                                     const std::optional<kit::Bytes>& data,
                                     InitiateAbortCompletion completion) const;

    // ---- Loading: merchant settings and payment options ----
    // Reads the merchant-settings reply (the gateway client's success flag, JSON and bytes) and
    // completes once, on the calling thread, with the settings (absent on failure or when the
    // reply carries none), success and the failure's message.
    using MerchantSettingCompletion =
        std::function<void(std::optional<MerchantSettings> settings, bool success, std::string message)>;
    void handleMerchantSettingResponse(bool success, const nlohmann::json& json,
                                       const std::optional<kit::Bytes>& data,
                                       MerchantSettingCompletion completion) const;

    // Reads the payment-options reply and completes once, on the calling thread, with the option
    // rows, the payload (absent on failure; the instruments of the rows' families are moved out of its
    // payOptionMap into the rows), success, the message and, for every reply that decodes,
    // the account_upiqr letters of its UPI instruments ("Q" added after a "B"), which the caller
    // makes the module-wide upiOptimFlags while its checkout still runs.
    using PaymentOptionsCompletion = std::function<void(
        std::vector<UpdatedPaymentOptions> rows, std::optional<PaymentOptions> payload, bool success,
        std::string message, std::optional<std::vector<std::string>> upiLetters)>;
    void handlePaymentOptionsResponse(bool success, const nlohmann::json& json,
                                      const std::optional<kit::Bytes>& data,
                                      PaymentOptionsCompletion completion) const;

    // ---- The charge to the customer ----
    // Reads the charge reply and completes once, on the calling thread, with the priced record (every
    // field absent when the reply carries none or fails), ok and the message: the reply's `message`
    // ("Success") for code 0, its `messageDesc` (empty) for any other code, the decoder's error for
    // a reply that does not decode, else the failure's `messageDesc` or a fixed text.
    using ChargeToCustomerCompletion =
        std::function<void(ChargeToCustomer charge, bool ok, std::string message)>;
    void handleChargeToCustomerResponse(bool success, const nlohmann::json& json,
                                        const std::optional<kit::Bytes>& data,
                                        ChargeToCustomerCompletion completion) const;
    // ---- Card requests: lookup, EMI plans, CVV-less check and saved-card deletion ----
    // Each reads the gateway client's outcome and completes once, on the calling thread.

    // (true, the decoded reply) for a successful transport whose reply decodes; else (false, the
    // model with every field absent). The reply's code is left to the card screens.
    using ValidateCardCompletion = std::function<void(bool success, ValidateCardModel model)>;
    void handleValidateCardResponse(bool success, const nlohmann::json& json,
                                    const std::optional<kit::Bytes>& data,
                                    ValidateCardCompletion completion) const;
    // (true, the reply's offer, which may be absent) for a reply with code 0; else (false, none).
    using EmiPlansCompletion = std::function<void(bool success, std::optional<EMIOptionCardNamePOJO> offer)>;
    void handleEmiPlansResponse(bool success, const nlohmann::json& json,
                                const std::optional<kit::Bytes>& data, EmiPlansCompletion completion) const;
    // (true, "isCvvLessMidAllocated" when it is a text, else "N") for a reply with code 0 whose data
    // holds that key; else (false, "N").
    using CvvLessMidCompletion = std::function<void(bool success, std::string cvvLessMid)>;
    void handleCvvLessMidResponse(bool success, const nlohmann::json& json,
                                  const std::optional<kit::Bytes>& data,
                                  CvvLessMidCompletion completion) const;
    // (code is the integer 0, the reply's messageDesc or the fixed success or failure text).
    using DeleteCardCompletion = std::function<void(bool success, std::string message)>;
    void handleDeleteCardResponse(bool success, const nlohmann::json& json,
                                  const std::optional<kit::Bytes>& data,
                                  DeleteCardCompletion completion) const;

    // ---- One-click sign-in: customer validation, OTP verification and resend ----
    // Each reads the gateway client's outcome and completes once, on the calling thread.

    // (true, the decoded reply) when the reply decodes and its code is 0; (false, the decoded reply)
    // for any other code; (false, a model with every field absent) for a failed transport, a reply
    // without data or one that does not decode.
    using ValidateCustomerCompletion = std::function<void(bool success, ValidateCustomerModel model)>;
    void handleValidateCustomerResponse(bool success, const nlohmann::json& json,
                                        const std::optional<kit::Bytes>& data,
                                        ValidateCustomerCompletion completion) const;
    // The same rules for the three verifications.
    using VerifyOneClickCompletion = std::function<void(bool success, VerifyOneClickModel model)>;
    void handleVerifyOneClickResponse(bool success, const nlohmann::json& json,
                                      const std::optional<kit::Bytes>& data,
                                      VerifyOneClickCompletion completion) const;
    // (true, "") for a successful transport whose reply is an object with "code" the integer 0; else
    // (false, the reply's "messageDesc" when it is a text, else "Something went wrong"). A failed
    // transport carries the client's own text there.
    using SendOtpCompletion = std::function<void(bool success, std::string message)>;
    void handleSendOtpResponse(bool success, const nlohmann::json& json,
                               const std::optional<kit::Bytes>& data, SendOtpCompletion completion) const;

    // ---- In-app UPI: the envelope of every answer of the UPI service ----
    // (success, the envelope's data.bhimRes, message). Success only for an envelope whose "code" is
    // the integer 0; the payload is handed on also when the code is not 0. The message: empty on
    // success; the failure's messageDesc text or "Invalid Response" for a failed transport or a
    // reply without data; the decoder's error for an envelope that does not decode; the envelope's
    // messageDesc or "something went wrong" for any other code. Runs the continuation once, on the
    // calling thread; the continuation hops to the main queue before it touches any state.
    using InAppUPICompletion =
        std::function<void(bool success, std::optional<BhimRes> reply, std::string message)>;
    void handleInAppUPIResponse(bool success, const nlohmann::json& json,
                                const std::optional<kit::Bytes>& data, InAppUPICompletion completion) const;
    // The key-list answer: the same flag and payload, no message, handed to
    // dispatchListKeysResult() (ListKeysResult.h) once, which moves it on to the main queue through
    // `continuation`.
    void handleBHIMResponse(bool success, const nlohmann::json& json, const std::optional<kit::Bytes>& data,
                            ListKeysContinuation continuation) const;
};

}  // namespace korvanta
