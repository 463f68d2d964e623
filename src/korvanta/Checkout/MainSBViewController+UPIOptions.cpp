// MainSBViewController: the UPI side of the payment options: which gateway checks typed addresses,
// which installed UPI apps are offered, and whether paying by a typed address is open.
#include <algorithm>

#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/PaymentModes/KRCheckUPIApps.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The first instrument whose gateway id passes `listed`; an empty id never does.
template <typename Test>
const CardNameObjectPOJO* firstListed(const std::vector<CardNameObjectPOJO>& instruments, Test listed) {
    for (const auto& instrument : instruments) {
        std::string id = instrument.gtw_id.value_or("");
        if (!id.empty() && listed(id)) return &instrument;
    }
    return nullptr;
}

}  // namespace

void MainSBViewController::buildUPIOptions() {
    auto row = std::find_if(paymentOptnsArray.begin(), paymentOptnsArray.end(),
                            [](const UpdatedPaymentOptions& r) { return r.payOpt == optionCode::upi; });
    if (row == paymentOptnsArray.end() || !row->cardsList || row->cardsList->empty()) return;
    const std::vector<CardNameObjectPOJO> instruments = *row->cardsList;

    // Both settings are lists of gateway ids separated by ","; an id must be one of them, not part of one.
    auto firstIn = [&](const std::optional<std::string>& list) -> const CardNameObjectPOJO* {
        if (!list) return nullptr;
        std::vector<std::string> ids;
        for (const auto& entry : kit::split(*list, ",")) ids.push_back(kit::trimmed(entry));
        return firstListed(instruments, [&](const std::string& id) { return contains(ids, id); });
    };
    const CardNameObjectPOJO* primary =
        currentMerchantSettings ? firstIn(currentMerchantSettings->allowMobileVpa) : nullptr;
    const CardNameObjectPOJO* secondary =
        currentMerchantSettings ? firstIn(currentMerchantSettings->allowVerifyVPAs) : nullptr;
    if (primary) {
        upiGatewayId = primary->gtw_id.value_or("");
        upiGatewayFromMobileVpaList = true;
    } else if (secondary) {
        upiGatewayId = secondary->gtw_id.value_or("");
        upiGatewayFromMobileVpaList = false;
    } else {
        upiGatewayId.clear();
        upiGatewayFromMobileVpaList = false;
    }

    keepUPIApp(KRCheckUPIApps::shared().availableUPIApps(), instruments, upiOptionArray);
}

void MainSBViewController::keepUPIApp(const std::vector<UpiIntentList>& apps,
                                      const std::vector<CardNameObjectPOJO>& instruments,
                                      std::vector<CardNameObjectPOJO>& into) {
    std::vector<CardNameObjectPOJO> rows;
    if (!instruments.empty()) {
        for (const auto& app : apps) {
            CardNameObjectPOJO row = instruments.front();
            row.card_name = app.name;
            row.card_display_short_name = app.name2.value_or("");
            row.schemeUrl = app.schemeUrl.value_or("");
            rows.push_back(std::move(row));
        }
    }

    upiCollectAllowed = currentMerchantSettings && currentMerchantSettings->settingAllowVpa &&
                        kit::uppercased(*currentMerchantSettings->settingAllowVpa) == "Y";
    if (!contains(upiOptimFlags, "N")) upiCollectAllowed = false;

    const bool intentOpen = contains(upiOptimFlags, "I") || contains(upiOptimFlags, "B");
    if (upiOptimFlags.size() == 1) {
        if (!intentOpen) rows.clear();
    } else if (!intentOpen) {
        // Only a typed address can pay, if anything.
        if (!contains(upiOptimFlags, "N")) return;
        const bool hadQ = contains(upiOptimFlags, "Q");
        upiOptimFlags = {upiCollectAllowed.value_or(true) ? "N" : (hadQ ? "Q" : "N")};
        rows.clear();
    }
    into = std::move(rows);
}

}  // namespace korvanta
