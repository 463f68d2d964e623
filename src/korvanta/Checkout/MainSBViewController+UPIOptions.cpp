// MainSBViewController: the UPI side of the payment options: which gateway checks typed addresses,
// which installed UPI apps are offered, and whether paying by a typed address is open.
#include <algorithm>

#include "kit/Application.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Whether an app for the scheme is installed: tested trimmed, kept as stored by the caller.
bool canOpen(const std::optional<std::string>& scheme) {
    if (!scheme) return false;
    std::string url = kit::trimmed(*scheme);
    return !url.empty() && kit::Application::shared().canOpenURL(url);
}

// Number order of the apps' priorities; absent or unreadable priorities count as 0.
void sortByPriority(std::vector<UpiIntentList>& apps) {
    std::stable_sort(apps.begin(), apps.end(), [](const UpiIntentList& a, const UpiIntentList& b) {
        return kit::doubleValue(a.priority.value_or("0")) < kit::doubleValue(b.priority.value_or("0"));
    });
}

// The gateway's default UPI apps that are installed, numbered 1, 2, ... in their order.
std::vector<UpiIntentList> defaultUPIApps() {
    std::vector<UpiIntentList> apps;
    const auto& settings = currentMerchantSettings;
    if (!settings || !settings->iosUpiIntentList || !settings->iosUpiIntentList->upi) return apps;
    for (const auto& entry : *settings->iosUpiIntentList->upi) {
        if (!canOpen(entry.schemeURL)) continue;
        apps.push_back(
            UpiIntentList{entry.appName, entry.appName, entry.schemeURL, std::to_string(apps.size() + 1)});
    }
    sortByPriority(apps);
    return apps;
}

// The installed UPI apps: the merchant's own in priority order, then the defaults, each scheme once.
std::vector<UpiIntentList> availableUPIApps() {
    const auto& settings = currentMerchantSettings;
    if (!settings || !settings->upiIntentList || settings->upiIntentList->empty()) return defaultUPIApps();
    std::vector<UpiIntentList> merchantApps = *settings->upiIntentList;
    sortByPriority(merchantApps);
    std::vector<UpiIntentList> combined;
    for (auto& app : merchantApps)
        if (canOpen(app.schemeUrl)) combined.push_back(std::move(app));
    for (auto& app : defaultUPIApps()) combined.push_back(std::move(app));

    std::vector<UpiIntentList> apps;
    std::vector<std::string> seen;
    for (auto& app : combined) {
        std::string scheme = kit::uppercased(app.schemeUrl.value_or(""));
        if (contains(seen, scheme)) continue;
        seen.push_back(std::move(scheme));
        apps.push_back(std::move(app));
    }
    return apps;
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

    keepUPIApp(availableUPIApps(), instruments, upiOptionArray);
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
