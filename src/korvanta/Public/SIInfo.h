// SIInfo: the standing-instruction (recurring mandate) data a host may attach to an order.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace korvanta {

// A value type; every field is optional text, set once by the initialiser.
struct SIInfo {
    std::optional<std::string> siType;  // "FIXED" or "ONDEMAND"
    std::optional<std::string> siAmount;
    std::optional<std::string> siMerchantRefNo;
    std::optional<std::string> siSetupAmount;
    std::optional<std::string> siBillCycle;
    std::optional<std::string> siFrequencyNo;
    std::optional<std::string> siFrequencyType;
    std::optional<std::string> siUPIMandate;
    std::optional<std::string> siUPIDebitRule;
    std::optional<std::string> siStartDate;  // "dd-MM-yyyy"
    std::optional<std::string> siEndDate;

    SIInfo() = default;
    // The host's initialiser. Its argument order is not the storage order: frequency type comes
    // before frequency number, and the dates before the UPI mandate fields.
    SIInfo(std::optional<std::string> siType, std::optional<std::string> siAmount,
           std::optional<std::string> siMerchantRefNo, std::optional<std::string> siSetupAmount,
           std::optional<std::string> siBillCycle, std::optional<std::string> siFrequencyType,
           std::optional<std::string> siFrequencyNo, std::optional<std::string> siStartDate,
           std::optional<std::string> siEndDate, std::optional<std::string> siUPIMandate,
           std::optional<std::string> siUPIDebitRule)
        : siType(std::move(siType)),
          siAmount(std::move(siAmount)),
          siMerchantRefNo(std::move(siMerchantRefNo)),
          siSetupAmount(std::move(siSetupAmount)),
          siBillCycle(std::move(siBillCycle)),
          siFrequencyNo(std::move(siFrequencyNo)),
          siFrequencyType(std::move(siFrequencyType)),
          siUPIMandate(std::move(siUPIMandate)),
          siUPIDebitRule(std::move(siUPIDebitRule)),
          siStartDate(std::move(siStartDate)),
          siEndDate(std::move(siEndDate)) {}

    bool operator==(const SIInfo&) const = default;
};

}  // namespace korvanta
