// AccountsModel: the in-app UPI service's answer listing the customer's linked bank accounts (the
// answer of fetching all accounts and of adding one).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Result.h"
#include "korvanta/Models/Account.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

struct AccountsModel {
    std::optional<std::vector<Account>> accounts;
    std::optional<bool> error;
    std::optional<bool> timeout;
    std::optional<std::string> errorCode;
    std::optional<std::string> userMessage;
    std::optional<std::string> message;

    // The answer read out of the envelope's payload (see CreateDeviceResponse::decode).
    static kit::Result<AccountsModel> decode(const std::optional<BhimRes>& reply);
    static kit::Result<AccountsModel> decode(std::string_view bytes);

    bool operator==(const AccountsModel&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, AccountsModel& out);

}  // namespace korvanta
