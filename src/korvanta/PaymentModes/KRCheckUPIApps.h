// KRCheckUPIApps: which UPI apps on this device can take a UPI intent: the merchant's own list and
// the gateway's default list, kept only where the system says the app's scheme can be opened.
//
// Threading: main queue (the checkout screen builds its UPI options there). The type keeps no state;
// every call is handed the merchant's two lists (`upiIntentList` and `iosUpiIntentList` of its
// settings, absent without them) and asks the platform afresh.
#pragma once

#include <optional>
#include <vector>

#include "kit/NoDestructor.h"
#include "korvanta/Models/MerchantSettings.h"

namespace korvanta {

class KRCheckUPIApps {
  public:
    static KRCheckUPIApps& shared();

    // The merchant's `upiIntentList` in priority order, then defaultUPIApps(), of those the apps
    // that can be opened, each scheme once (compared upper-cased, as stored): the first entry of a
    // scheme wins, so the merchant's entry beats a default one. Without a merchant list it is
    // defaultUPIApps() as returned. The caller turns the apps into its UPI options.
    std::vector<UpiIntentList> availableUPIApps(const std::optional<std::vector<UpiIntentList>>& merchantList,
                                                const std::optional<IosUpiIntentList>& defaults) const;

    // The entries of the default "UPI" list that can be opened, in their order, numbered 1, 2, ...
    // as their priorities (name and name2 both the app's name).
    std::vector<UpiIntentList> defaultUPIApps(const std::optional<IosUpiIntentList>& defaults) const;

    // The priority read as a decimal number (absent as "0", anything else that is not a number
    // as 0); a goes first when its value is smaller. For std::stable_sort.
    static bool priorityAscending(const UpiIntentList& a, const UpiIntentList& b);

    KRCheckUPIApps(const KRCheckUPIApps&) = delete;
    KRCheckUPIApps& operator=(const KRCheckUPIApps&) = delete;

  private:
    friend class kit::NoDestructor<KRCheckUPIApps>;  // the one instance
    KRCheckUPIApps() = default;
};

}  // namespace korvanta
