// ModuleState: every module-wide value of the framework in one place: the current order and its
// checkout generation, the merchant settings, the one-click customer, the UPI values and the base
// addresses of the gateway.
//
// Threading: main queue only, except the base addresses, which requests read from any thread (they
// are guarded by a lock).
//
// Generations: each order a host hands over starts a new checkout generation. A checkout clears the
// order, the merchant settings and the one-click customer only while they still belong to its own
// generation (endCheckoutState()), so a late ending of an earlier checkout never empties a newer
// one. The UPI values outlive a checkout; the base addresses last until the next checkout sets them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvanta/Models/KorvantaOrder.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

// ---- The current order ----
// Written when a host creates a KorvantaViewController with an order (replacing any earlier one)
// and cleared when that checkout ends.
const std::optional<KorvantaOrder>& currentOrder();
// Replaces the current order and starts a new checkout generation.
void setCurrentOrder(KorvantaOrder order);
// Clears the current order; the generation stays.
void clearCurrentOrder();
// Moves on each time setCurrentOrder() installs an order; 0 before the first.
uint64_t checkoutGeneration();

// Every value below lives until the process ends, never destroyed: a reply handled during exit may
// still read or clear it.

// ---- Values of the running checkout ----
// The merchant settings: empty until the settings reply is handled. The billing and delivery fields
// are the checkout's working store of the customer's details and are written in place by the forms.
extern std::optional<MerchantSettings>& currentMerchantSettings;
// Whether the merchant settings hold "Y", in any case, in `field`; false when there are none.
bool merchantSettingIsY(const std::optional<std::string> MerchantSettings::*field);
// The one-click record: the latest verification reply of the running checkout that answered code 0.
extern std::optional<VerifyOneClickModel>& oneClickCustomer;
// The checkout's writes of these values name the checkout generation they come from and are refused
// (false, nothing changed) unless it is still the current one: a checkout whose order a newer one
// has replaced never overwrites the newer checkout's values.
// The merchant settings of the settings reply.
bool setMerchantSettings(uint64_t generation, std::optional<MerchantSettings> settings);
// Stores a verification reply as the one-click record when it answers code 0. Any other reply, or
// none (a failed request), leaves the record as it was: a failed attempt at a later stage still
// has the customer id of the first, successful one. True when the record was written.
bool keepOneClickCustomer(uint64_t generation, std::optional<VerifyOneClickModel> reply);
// Drops the one-click record (a logout).
bool clearOneClickCustomer(uint64_t generation);

// Clears the current order, the merchant settings and the one-click customer when `generation` is
// still the current one; true when it was. Endings of checkouts call it; harmless twice.
bool endCheckoutState(uint64_t generation);

// ---- The UPI values (they outlive a checkout) ----
// Read here; written only through the setters below, which refuse (false, nothing changed) a
// checkout whose order a newer one has replaced.
// The account_upiqr letters of the UPI instruments of the latest payment-options reply.
extern const std::vector<std::string>& upiOptimFlags;
// Whether paying by a typed virtual address is open; absent until the first UPI options are built.
extern const std::optional<bool>& upiCollectAllowed;
// The gateway whose address checks the UPI screen uses, and whether it came from allowMobileVpa.
extern const std::string& upiGatewayId;
extern const bool& upiGatewayFromMobileVpaList;
// The URL scheme of the UPI app the customer pays with; none for a payment by address. The payment
// web view hands a UPI payment link to that app.
extern const std::optional<std::string>& selectedUPIAppScheme;
bool setUPIOptimFlags(uint64_t generation, std::vector<std::string> flags);
bool setUPICollectAllowed(uint64_t generation, std::optional<bool> allowed);
bool setUPIGateway(uint64_t generation, std::string gatewayId, bool fromMobileVpaList);
bool setSelectedUPIAppScheme(uint64_t generation, std::optional<std::string> scheme);

// ---- The base addresses of the gateway, any thread ----
// Empty until a checkout configures its environment (configureEnvironment()).
std::string transactionBaseURL();  // origin + "/transaction"
std::string apiBaseURL();          // origin + "/TransKorvanta/v4"
std::string bhimBaseURL();         // origin + "/TransKorvanta/bhim"
// The three base addresses from one origin.
void setBaseURLs(const std::string& origin);

// Every value above back to its start, for tests. The generation keeps counting.
void resetModuleState();

}  // namespace korvanta
