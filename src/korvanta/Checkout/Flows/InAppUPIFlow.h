// InAppUPIFlow: in-app UPI: binding the device to the customer's mobile number by a text message
// (device creation, the verification sheet, the text, device validation, the NPCI key list and
// token, app registration) and the linked bank accounts (the account sheet, the UPI bank list, adding,
// setting as default and deleting an account).
//
// Threading: main queue only; the UPI service's answers reach the flow there (through the checkout's
// gateway, which drops the answers of an ended checkout).
//
// Ownership: the checkout owns the flow (shared, as the screens and the SMS sender link back to it
// weakly as their delegate); the flow holds its context by reference (see FlowContext.h) and keeps its
// screens in the context's held screens (bhimMobileVC, quivoUPISelectBankVC, quivoUPIBankAccountVC).
// A device-validation run holds the flow weakly and stops without sending once it is gone.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/Result.h"
#include "kit/SensitiveString.h"
#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/InAppUPI/QuivoUPIBankAccountDelegate.h"
#include "korvanta/InAppUPI/QuivoUPIBankListControllerDelegate.h"
#include "korvanta/InAppUPI/QuivoUPIMobileNumberDelegate.h"
#include "korvanta/InAppUPI/UPIDeviceBindingDelegate.h"
#include "korvanta/Models/Account.h"
#include "korvanta/Models/CreateDeviceResponse.h"
#include "korvanta/Models/ListBanksModel.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"
#include "korvanta/Network/APIEndpoint.h"

namespace korvanta {

class FlowContext;

// The user-defaults key of the verified customer's mobile number (the last ten characters).
inline constexpr std::string_view quivoUPIMobileNumberKey = "QUIVO_UPI_MOBILE_NUMBER";

// The virtual number and the text of the device-binding message: among the "sms" entries (channel
// compared lower-cased) the one of lowest priority (compared as integers when both parse, else as
// text; absent counts as "0"; equal priorities keep the answer's order); its default provider's
// number, and the additional content, "<", the provider's content and ">". Absent when there is no
// such entry or it has no default provider.
struct VerificationSMS {
    std::string recipient;
    std::string text;
};
std::optional<VerificationSMS> verificationSMS(const CreateDeviceResponse& response);

// What Pay, Check Balance and Set MPIN build for the UPI service's payment operations. None of those
// operations is open to this app, so nothing of it is sent, stored or shown; it is handed back for
// the caller to drop.
struct UPIActionInputs {
    std::string credAllowed;  // JSON text of makeCredAllowed's record
    std::string trust;        // JSON text of makeTrust's record
    std::string payInfo;      // JSON text of makePayInfo's list
    // The action name, transaction id, app id, mobile number, device id, payer and payee addresses
    // and amount joined by "|", and its credential under the NPCI token.
    std::string trustText;
    kit::SensitiveString trustCredential;
    // {"<action>":"<trust credential>"}, put together as text.
    kit::SensitiveString credential;
    // The kept NPCI key list's data, Base64-decoded; absent without a kept list or a decodable text.
    std::optional<std::string> npciKeysText;
};

// The facts one UPI action is built from.
struct UPIActionFacts {
    std::string deviceId;
    std::string transactionId;
    std::string mobileNumber;
    std::string payerAddress;
    std::string payeeAddress;
    std::string random;
    std::string amount;
};

class BHIMMobileVerificationController;
class QuivoUPIAccountListController;
class QuivoUPIBankListController;

class InAppUPIFlow : public PaymentFlow,
                     public QuivoUPIMobileNumberDelegate,
                     public UPIDeviceBindingDelegate,
                     public QuivoUPIBankListControllerDelegate,
                     public QuivoUPIBankAccountDelegate,
                     public std::enable_shared_from_this<InAppUPIFlow> {
  public:
    // The app's package name and id as the UPI service knows it.
    static constexpr const char* appId = "com.velmont.indiasdk";
    // A validation run: the first request and at most this many repeats, each this long after the
    // previous answer.
    static constexpr int maximumValidationRepeats = 10;
    static constexpr double validationRepeatInterval = 0.3;
    // The UPI service's handle: the payer is the verified mobile number at it, the payee the
    // merchant's id (the settings' regId) at it.
    static constexpr const char* inAppUPIPayerHandle = "@quivo";

    explicit InAppUPIFlow(FlowContext& context);
    ~InAppUPIFlow() override;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<QuivoUPIBankListController> quivoUPISelectBankVC;
    std::shared_ptr<BHIMMobileVerificationController> bhimMobileVC;
    std::shared_ptr<QuivoUPIAccountListController> quivoUPIBankAccountVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;

    // ---- Device registration ----
    // The in-app UPI block was tapped: without a kept NPCI token the device is registered; with one
    // the app is registered (which always fails, so the customer sees its alert).
    void startQuivoUPI();
    void createDevice();
    void handleCreateDevice(bool success, const std::optional<BhimRes>& reply, const std::string& message);
    void showMobileVerification();
    // The last device-creation answer that succeeded; cleared by a failed one and once validation has
    // stored the registration id.
    const std::optional<CreateDeviceResponse>& lastCreateDeviceResponse() const {
        return lastCreateDeviceResponse_;
    }

    // ---- QuivoUPIMobileNumberDelegate ----
    void sendVerificationSMS() override;
    void closeMobileVerification() override;

    // ---- UPIDeviceBindingDelegate ----
    void verificationSMSSent() override;
    void verificationSMSCancelled() override;
    void verificationSMSFailed() override;

    void startDeviceValidation(const kit::SensitiveString& registrationId);
    // After a verified answer: the registration values are kept, then the key list and the token.
    void fetchToken(const kit::SensitiveString& registrationId);
    void listKeys(const kit::SensitiveString& registrationId);
    // The key-list answer on the main queue, its overlay released: hands it to handleListKeys.
    void handleListKeysResult(bool success, const std::optional<BhimRes>& reply);
    // Keeps the answer's key list when it succeeded and decodes without an error; else removes the
    // kept one. Shows nothing.
    void handleListKeys(bool success, const std::optional<BhimRes>& reply);
    // Reads the token answer (the NPCI token or why there is none) and hands it to handleFetchToken.
    // The answer's text goes once read; the token read from it is wiped once stored.
    void decodeFetchTokenResponse(bool success, std::optional<BhimRes> reply, const std::string& message);
    void handleFetchToken(bool success, const kit::SensitiveString& token, const std::string& message);
    // Computes the app credential and answers (false, "App Registration Failed!"): the UPI service's
    // registration is not open to this app, so nothing is sent.
    std::pair<bool, std::string> registerApp(const kit::SensitiveString& npciToken);

    // ---- Linked accounts ----
    // Lists the linked accounts: the account sheet, or without accounts the UPI bank list (the kept
    // one, else fetched).
    void loadLinkedAccounts();
    // The accounts answer: its accounts (empty for none), or the error that the customer is shown.
    void decodeAccountsResponse(bool success, const std::optional<BhimRes>& reply,
                                const std::string& message);
    // What the customer saw before is released first (the account sheet); then the accounts sheet,
    // the alert, or the bank list (kept or fetched).
    void handleAccounts(const kit::Result<std::vector<Account>>& accounts);
    void listBanks();
    // The bank-list answer: kept and handed on when it decodes, else the kept list is removed.
    void decodeListBanksResponse(bool success, const std::optional<BhimRes>& reply);
    void handleListBanks(const std::optional<ListBanksModel>& model);
    // Shows the banks as the step in front, replacing a bank list shown before.
    void showBankList(const std::vector<Bank>& banks);
    void showAccountList(const std::optional<std::vector<Account>>& accounts);
    void showAccountActions(const Account& account);
    void setDefaultAccount(const Account& account);
    void deleteAccount(const Account& account);
    // The answers of Set Default and of a deletion, read alike: an error alert, or the accounts
    // listed again.
    void handleActivateAccount(bool success, const std::optional<BhimRes>& reply, const std::string& message);
    void handleAccountDelete(bool success, const std::optional<BhimRes>& reply, const std::string& message);

    // ---- Pay, Check Balance and Set MPIN ("pay", "reqBalEnq", "setMpin") ----
    UPIActionInputs performUPIAction(const std::string& action, const Account& account);
    nlohmann::json makeCredAllowed(const std::string& action) const;
    nlohmann::json makeTrust(const std::string& action, const UPIActionFacts& facts) const;
    nlohmann::json makePayInfo(const std::string& action, const Account& account,
                               const UPIActionFacts& facts) const;

    // ---- QuivoUPIBankListControllerDelegate: adds a savings account at the chosen bank ----
    void bankSelected(const std::string& iin, const std::string& bankId,
                      const std::string& accountType) override;

    // ---- QuivoUPIBankAccountDelegate ----
    void accountSelected(const Account& account) override;
    void closeAccountList() override;

  private:
    struct ValidationRun;
    void validateDevice(const std::shared_ptr<ValidationRun>& run);
    void handleValidateDevice(const std::shared_ptr<ValidationRun>& run, bool success,
                              const std::optional<BhimRes>& reply, const std::string& message);
    void repeatValidation(const std::shared_ptr<ValidationRun>& run);
    void deviceVerified(const std::string& registrationId, const std::string& customerMobile);
    void handleAddAccount(bool success, const std::optional<BhimRes>& reply, const std::string& message);
    // The error an account change answered, if any.
    std::optional<std::string> accountChangeError(bool success, const std::optional<BhimRes>& reply,
                                                  const std::string& message) const;
    void runAccountRequest(APIEndpoint endpoint, const Account& account, bool makeDefault);
    void removeMobileVerification();
    void errorAlert(const std::string& message);
    void localizedErrorAlert(const std::string& message);

    FlowContext& context_;
    std::optional<CreateDeviceResponse> lastCreateDeviceResponse_;
};

}  // namespace korvanta
