// FetchTokenModel: the in-app UPI service's answer to the token request, carrying the NPCI token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"
#include "kit/SensitiveString.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

class KeyedDecodingContainer;

struct Token {
    std::optional<kit::SensitiveString> token;  // the NPCI token; kept in the keychain, never logged

    bool operator==(const Token&) const = default;
};

struct FetchTokenModel {
    std::optional<bool> error;
    std::optional<bool> timeout;
    std::optional<std::string> errorCode;
    std::optional<std::string> userMessage;
    std::optional<std::string> message;
    std::optional<Token> npciToken;

    // The answer read out of the envelope's payload (see CreateDeviceResponse::decode).
    static kit::Result<FetchTokenModel> decode(const std::optional<BhimRes>& reply);
    static kit::Result<FetchTokenModel> decode(std::string_view bytes);

    bool operator==(const FetchTokenModel&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, Token& out);
void decodeRecord(KeyedDecodingContainer& container, FetchTokenModel& out);

}  // namespace korvanta
