// Account: a bank account linked for in-app UPI, as the payment-option list shows it.
#pragma once

#include <optional>
#include <string>

namespace korvanta {

// A value type; the fields the option list reads.
struct Account {
    std::optional<std::string> bankName;
    std::optional<std::string> maskedAccountNumber;

    bool operator==(const Account&) const = default;
};

}  // namespace korvanta
