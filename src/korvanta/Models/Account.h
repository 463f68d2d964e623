// Account: a bank account linked for in-app UPI, as the UPI service lists it (the accounts answer)
// and as the payment-option list and the linked-account sheet show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvanta {

class KeyedDecodingContainer;

// One credential rule of an account.
struct CredsAllow {
    std::optional<std::string> type;
    std::optional<std::string> subType;
    std::optional<std::string> dType;
    std::optional<std::int64_t> dLength;

    bool operator==(const CredsAllow&) const = default;
};

// A value type. Four keys differ from the field names; mpinLength and balance are text.
struct Account {
    std::optional<std::string> id;
    std::optional<std::string> maskedAccountNumber;
    std::optional<std::string> ifsc;
    std::optional<std::string> mmid;
    std::optional<std::string> status;
    std::optional<bool> mpinSet;
    std::optional<bool> aadharEnabled;
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::optional<std::string> mpinLength;
    std::optional<std::string> mpinType;
    std::optional<std::string> bankCode;
    std::optional<std::string> bankName;
    std::optional<std::string> customerID;  // key "CustomerId"
    std::optional<std::vector<CredsAllow>> credsAllow;
    std::optional<bool> accountDefault;  // key "default"
    std::optional<bool> isVisible;
    std::optional<std::string> bankID;  // key "BankId"
    std::optional<bool> isDelegatePaymentSupported;
    std::optional<bool> isICDSupported;
    std::optional<bool> liteAutopayEnabled;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> balance;
    std::optional<bool> intEnabled;
    std::optional<bool> liteEligible;
    std::optional<std::string> iin;
    std::optional<std::string> totalAmnt;
    std::optional<std::string> avlBAL;  // key "avlBal"

    bool operator==(const Account&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, CredsAllow& out);
void decodeRecord(KeyedDecodingContainer& container, Account& out);

}  // namespace korvanta
