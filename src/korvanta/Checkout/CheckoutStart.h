// CheckoutStart: how a checkout loads: the checks an order must pass, the merchant's settings, then
// the payment options the order may use, after which the checkout shows its first step. Each failure
// ends the checkout.
//
// It is no payment mode, so it lives beside the checkout rather than among the flows, and its
// context offers what flows must not have: the ending and the first step.
//
// Threading: main queue only; the replies come back there.
//
// Ownership: the checkout owns it (shared, so that replies can find it weakly) and it owns its
// context, which refers back to the checkout. Requests hold the checkout screen weakly: a checkout
// the host has closed lets its screen go, and nobody waits for its settings or options.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/ViewController.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/PaymentOptions.h"

namespace korvanta {

class CheckoutGateway;

class CheckoutStart : public std::enable_shared_from_this<CheckoutStart> {
  public:
    // What loading asks of the checkout it serves.
    class Context {
      public:
        virtual ~Context() = default;

        // The checkout's session: its record gets the merchant's values and its lists the options.
        virtual CheckoutSession& session() = 0;

        virtual CheckoutGateway& gateway() = 0;
        // The checkout screen, which the loading overlay covers.
        virtual std::shared_ptr<kit::ViewController> checkoutScreen() = 0;
        virtual bool hasEnded() const = 0;
        virtual void finishWithError(CheckoutFailure kind, const std::string& message) = 0;

        // The header's merchant parts: the order id, the logo and name, the merchant's parameter.
        virtual void setOrderIdLabel(const std::string& id) = 0;
        virtual void setMerchantLogoAndName() = 0;
        virtual void showMerchantParameter(const std::string& text) = 0;
        // The countdown, then the first step.
        virtual void showFirstStep() = 0;
        // The payment options are on their way: what of the first step needs no reply may be made
        // meanwhile.
        virtual void prepareFirstStep() {}
    };

    explicit CheckoutStart(std::unique_ptr<Context> context);

    // A positive decimal number, read from the trimmed text as a whole (no "inf", "nan" or hex forms).
    static bool isPositiveAmount(std::string_view text);

    // ---- Order checks ----
    // (all present, message): the message names the empty required fields, else it is empty.
    std::pair<bool, std::string> missingParameters() const;
    // (valid, message): checks the standing instruction `si` when it has a known type; sets
    // `saveSiDetails` to "on" when it is complete, "off" when it may be left out (the merchant's
    // `allowNonSiTxns` is not "N").
    static std::pair<bool, std::string> validateSIParameters(const StandingInstructionValues& si,
                                                             const std::string& allowNonSiTxns,
                                                             std::string& saveSiDetails);
    // Each gives the label of its field when the field is faulty, else the empty text.
    static std::string checkSIStartDate(const StandingInstructionValues& si);
    static std::string checkSIFrequency(const StandingInstructionValues& si);
    static std::string checkSIBillCycle(const StandingInstructionValues& si);

    // ---- Merchant settings ----
    // Shows the overlay and asks the gateway for the merchant's settings; the reply comes back
    // through handleMerchantSettings() on the main queue.
    void fetchMerchantSettings();
    void handleMerchantSettings(bool success, const std::optional<MerchantSettings>& settings,
                                const std::string& message);

    // ---- Payment options ----
    // Asks the gateway which payment options the order may use; the reply comes back through
    // handlePaymentOptions() on the main queue, with the option code the request was made for and
    // the UPI letters of a reply that decoded (they become upiOptimFlags unless the checkout ended).
    void fetchPaymentOptions();
    void handlePaymentOptions(bool success, std::vector<UpdatedPaymentOptions> rows,
                              const std::optional<PaymentOptions>& payload, const std::string& selectedCode,
                              const std::string& message,
                              const std::optional<std::vector<std::string>>& upiLetters = std::nullopt);
    // The instruments of the first row with this option code replace `into` (kept when none).
    void loadOptionList(const std::string& code, std::vector<CardNameObjectPOJO>& into) const;
    // The net-banking banks, a bank's retail and corporate entries merged into one.
    void mergeRetailAndCorporateBanks();
    static CorpNBKObjectPOJO corporateEntry(const CardNameObjectPOJO& from);
    // The UPI gateway id and the installed UPI apps as option rows.
    void buildUPIOptions();
    // Turns the installed apps into rows of `into` as the UPI mode letters allow.
    void keepUPIApp(const std::vector<UpiIntentList>& apps,
                    const std::vector<CardNameObjectPOJO>& instruments,
                    std::vector<CardNameObjectPOJO>& into);

  private:
    // Shows the overlay over the checkout on the next turn, unless the checkout has ended by then.
    void showOverlaySoon();

    std::unique_ptr<Context> context_;
};

}  // namespace korvanta
