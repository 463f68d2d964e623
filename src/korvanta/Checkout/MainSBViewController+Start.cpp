// MainSBViewController: the checks an order must pass before the checkout asks the gateway for
// anything, and the checks of its standing instruction.
#include <chrono>

#include "kit/DateFormatter.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

namespace {

// A positive decimal number, read from the trimmed text as a whole (no "inf", "nan" or hex forms).
bool isPositiveAmount(std::string_view text) {
    auto value = kit::parseDecimal(kit::trimmed(text));
    return value && *value > 0;
}

// A whole number above zero, from the trimmed text ("+3" counts, "1.5" does not).
bool isPositiveWholeNumber(std::string_view text) {
    auto value = kit::parseInt64(kit::trimmed(text));
    return value && *value > 0;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out.append(separator);
        out.append(part);
    }
    return out;
}

}  // namespace

void MainSBViewController::start() {
    if (!isPositiveAmount(amount)) {
        buildHeader();
        finishWithError(FailureKind::invalidParameter, "Invalid parameter - Transaction amount.");
        return;
    }
    auto [allPresent, message] = missingParameters();
    if (!allPresent) {
        buildHeader();
        finishWithError(FailureKind::missingParameter, message);
        return;
    }
    // The request first: the fonts and the header (PNG decoding, font files) are built while it is
    // in flight, and its reply is handled on this queue only after them.
    fetchMerchantSettings();
    buildHeader();
}

std::pair<bool, std::string> MainSBViewController::missingParameters() const {
    const auto& order = currentOrder();
    const std::string trackingId = order ? order->trackingId.value_or("") : "";
    const std::string requestHash = order ? order->requestHash.value_or("") : "";
    const std::pair<const std::string*, const char*> checks[] = {
        {&accessCode, " Access code,"}, {&currency, " Currency,"},       {&amount, " Amount,"},
        {&trackingId, " Tracking Id,"}, {&requestHash, " RequestHash,"},
    };
    std::string list;
    for (const auto& [value, piece] : checks)
        if (kit::trimmed(*value).empty()) list += piece;
    if (list.empty()) return {true, ""};
    list.pop_back();  // the last piece's comma
    return {false, "Missing parameter - " + list + "."};
}

std::pair<bool, std::string> MainSBViewController::validateSIParameters() {
    if (siType.empty()) return {true, ""};

    std::vector<std::string> faults;
    if (siType == "FIXED") {
        if (!isPositiveAmount(siAmount)) faults.emplace_back("SI Amount");
        if (auto fault = checkSIStartDate(); !fault.empty()) faults.push_back(fault);
        if (kit::trimmed(siFrequencyType).empty()) faults.emplace_back("SI Frequency Type");
        if (auto fault = checkSIFrequency(); !fault.empty()) faults.push_back(fault);
        if (auto fault = checkSIBillCycle(); !fault.empty()) faults.push_back(fault);
    } else if (siType == "ONDEMAND") {
        if (kit::trimmed(siSetupAmount).empty()) faults.emplace_back("SI Setup Amount");
    } else {
        return {true, ""};
    }

    if (faults.empty()) {
        saveSiDetails = "on";
        return {true, ""};
    }
    if (allowNonSiTxns == "N")
        return {false, "Invalid SI parameter \n Invalid Parameter: " + joined(faults, ", ") + "."};
    // The merchant takes orders without a standing instruction: go on without one.
    saveSiDetails = "off";
    return {true, ""};
}

std::string MainSBViewController::checkSIStartDate() const {
    if (kit::trimmed(siStartDate).empty()) return "SI Start Date";
    auto formatter = kit::DateFormatter::make("dd-MM-yyyy", "IST");
    if (!formatter.ok()) return "Invalid SI Start Date";
    auto start = formatter->parse(siStartDate);
    if (!start) return "Invalid SI Start Date";
    // Today at midnight in India: the current moment written as a day and read back.
    auto today = formatter->parse(formatter->format(std::chrono::system_clock::now()));
    if (today && *start < *today) return "Invalid SI Start Date";
    return "";
}

std::string MainSBViewController::checkSIFrequency() const {
    return isPositiveWholeNumber(siFrequencyNo) ? "" : "SI Frequency";
}

std::string MainSBViewController::checkSIBillCycle() const {
    return isPositiveWholeNumber(siBillCycle) ? "" : "SI Bill Cycle";
}

}  // namespace korvanta
