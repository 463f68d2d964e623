// InAppUPIFlow: device binding by text message, the NPCI token, and the linked accounts.
#include "korvanta/Checkout/Flows/InAppUPIFlow.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "kit/AlertController.h"
#include "kit/Base64.h"
#include "kit/BoundedJSON.h"
#include "kit/Device.h"
#include "kit/Dispatch.h"
#include "kit/PercentEncoding.h"
#include "kit/Strings.h"
#include "kit/UserDefaults.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/InAppUPI/UPIDeviceBindingManager.h"
#include "korvanta/InAppUPI/UPIHelper.h"
#include "korvanta/Models/AccountsModel.h"
#include "korvanta/Models/FetchTokenModel.h"
#include "korvanta/Models/ListKeysModel.h"
#include "korvanta/Models/ValidateDeviceModel.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/InAppUPIStore.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

constexpr const char* kUnableToVerify = "Unable to verify mobile number.";

// The text of a failed record: its message, else its user message, else "failed.".
template <class Record>
std::string failureText(const Record& record) {
    // A message that is present but empty is returned as it is, and the user message is not tried.
    if (record.message) return *record.message;
    if (record.userMessage) return *record.userMessage;
    return "failed.";
}

// The last ten characters of a number (all of it when shorter).
std::string lastTen(const std::string& number) {
    // Twelve characters such as "919876543210" are cut from index 2 to "9876543210", which drops
    // the country prefix. Ten characters or fewer come back whole.
    return number.size() > 10 ? number.substr(number.size() - 10) : number;
}

std::optional<long long> integerOf(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one integer: "10" gives 10, while "10a", " 10", an empty text and a
    // number too large for the type give nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

bool priorityBefore(const std::string& a, const std::string& b) {
    const auto x = integerOf(a);
    const auto y = integerOf(b);
    // Compared by value, "9" comes before "10"; compared as text the two would be the other way
    // round.
    if (x && y) return *x < *y;
    return a < b;
}

std::string deviceId() { return kit::Device::current().identifierForVendor().value_or(""); }

std::string storedMobileNumber() {
    // handleValidateDevice() writes this value, already cut to its last ten characters. It is
    // empty until a device has been validated.
    return kit::UserDefaults::standard()->stringForKey(quivoUPIMobileNumberKey).value_or("");
}

kit::SensitiveString storedRegistrationId() {
    // The id is the one handleValidateDevice() put in the keychain, so the account requests work
    // after a restart without binding the device again. Before any binding it is empty.
    return quivoUPIRegistrationToken().value_or(kit::SensitiveString());
}

// A request whose address, body or reply holds the registration id or the token: the transport's
// copies and the reply are wiped once it is done.
kit::Result<kit::URLRequest> carryingSecrets(kit::Result<kit::URLRequest> request) {
    // A request that could not be built passes through with its error, so callers can hand the
    // result on without testing it first.
    if (request.ok()) request->setCarriesSecrets();
    return request;
}

// A request of an account endpoint with the query "registrationDeviceId=" and the id; "&", "=" and
// "#" inside the id are escaped so that it stays one value, "+" and "/" pass as they are. The address
// is written once into room for its longest form, so no smaller buffer of it is left behind; the
// request wipes it when it goes.
kit::Result<kit::URLRequest> registrationRequest(APIEndpoint endpoint,
                                                 const kit::SensitiveString& registrationId,
                                                 const nlohmann::json& body) {
    auto request = carryingSecrets(ServiceRequest().jsonRequest(endpoint, std::nullopt, body));
    if (!request.ok()) return request;
    // "%" is missing from the set as well, so a percent sign inside the id is escaped too. An id
    // "a&b=c" goes out as "a%26b%3Dc", while "a+b/c" stays unchanged. The set is built once, on
    // the first call.
    static const auto valueAllowed = kit::PercentEncodingSet::of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*+,;:@/?");
    // The fixed part is encoded apart from the id, with the ordinary query set, because its "?"
    // and "=" must keep their meaning.
    const auto prefix = kit::percentEncoded(ServiceRequest::url(endpoint) + "?registrationDeviceId=",
                                            kit::PercentEncodingSet::urlQueryAllowed());
    if (!prefix) return request;
    const std::string& id = registrationId.reveal();
    std::string address;
    // An escaped byte takes three characters, so an id of 36 bytes needs at most 108 after the
    // prefix. With less room the string could move while it grows and leave part of the id in the
    // buffer it gave up.
    address.reserve(prefix->size() + 3 * id.size());
    address += *prefix;
    // The swap gives the request this very buffer and makes no copy. `address` is left with the
    // old address, or with a half-written one if encoding failed, and the wipe below clears it in
    // both cases.
    if (kit::appendPercentEncoded(address, id, valueAllowed)) request->url.swap(address);
    kit::wipeText(address);
    return request;
}

}  // namespace

std::optional<VerificationSMS> verificationSMS(const CreateDeviceResponse& response) {
    // A missing link in the answer's chain gives nullopt, while a missing number or content
    // further down becomes empty text. sendVerificationSMS() therefore tests for both.
    if (!response.registrationToken || !response.registrationToken->smsDetails) return std::nullopt;
    const SMSDetails& details = *response.registrationToken->smsDetails;
    if (!details.multistrategyVMNs) return std::nullopt;
    // The pointers lead into `response`, which must stay unchanged until the result has been
    // built.
    std::vector<const MultiStrategyVMN*> sms;
    for (const auto& entry : *details.multistrategyVMNs)
        if (entry.channel && kit::lowercased(*entry.channel) == "sms") sms.push_back(&entry);
    if (sms.empty()) return std::nullopt;
    // The lowest priority number wins. An entry without one counts as "0", so the priorities "10",
    // "2" and none are ordered none, "2", "10". The stable sort keeps entries of equal priority in
    // the order of the answer.
    std::stable_sort(sms.begin(), sms.end(), [](const MultiStrategyVMN* a, const MultiStrategyVMN* b) {
        return priorityBefore(a->priority.value_or("0"), b->priority.value_or("0"));
    });
    const MultiStrategyVMN& first = *sms.front();
    // Only the front entry is used: if it has no default provider the result is nullopt, and the
    // next entry is not tried.
    if (!first.to || !first.to->defaultProvider) return std::nullopt;
    const Provider& provider = *first.to->defaultProvider;
    // Additional content "VERIFY " and provider content "abc" make the text "VERIFY <abc>". The
    // angle brackets are added whatever the two parts hold.
    return VerificationSMS{provider.number.value_or(""), details.additionalContent.value_or("") + "<" +
                                                             provider.content.value_or("") + ">"};
}

// The state of one validation from its first request to its last repeat. The callbacks and the
// timer share it, so it goes when the last of them is done, and a new run starts with a count of
// its own.
struct InAppUPIFlow::ValidationRun {
    kit::SensitiveString registrationId;
    // Counts the repeats, not the first request.
    int attempts = 0;
};

InAppUPIFlow::InAppUPIFlow(FlowContext& context) : context_(context) {}

InAppUPIFlow::~InAppUPIFlow() = default;

// ---- Device registration ----

void InAppUPIFlow::startQuivoUPI() {
    const auto token = quivoUPINPCIToken();
    // An empty token is treated like none, because handleFetchToken() hands even a blank one to
    // the store. Either way the binding starts from the beginning.
    if (!token || token->empty()) return createDevice();
    const auto [registered, message] = registerApp(*token);
    if (registered) return loadLinkedAccounts();
    errorAlert(message);
}

void InAppUPIFlow::createDevice() {
    const auto& device = kit::Device::current();
    const nlohmann::json body = {{"deviceId", deviceId()},  {"os", "ios"},
                                 {"manufacturer", "apple"}, {"model", device.model()},
                                 {"packageName", appId},    {"osVersion", device.systemVersion()}};
    // The checkout is held strongly so that the answer comes back to hide the overlay this request
    // showed; the flow lives as long as the checkout.
    context_.gateway().send(
        context_.checkoutScreen(),
        carryingSecrets(ServiceRequest().jsonRequest(APIEndpoint::createDevice, std::nullopt, body)),
        &ServiceInterface::handleInAppUPIResponse, {.overlay = true},
        [flow = weak_from_this()](kit::ViewController&, bool success, const std::optional<BhimRes>& reply,
                                  const std::string& message) {
            // The flow is held weakly in this and the other callbacks: an answer that comes after
            // the flow is gone is dropped.
            if (auto self = flow.lock()) self->handleCreateDevice(success, reply, message);
        });
}

void InAppUPIFlow::handleCreateDevice(bool success, const std::optional<BhimRes>& reply,
                                      const std::string& message) {
    // The old answer is cleared before anything can fail, so that sendVerificationSMS() cannot
    // send the text of an earlier registration.
    lastCreateDeviceResponse_.reset();
    if (!success) return errorAlert(message);
    if (!reply || !reply->data) return errorAlert("Data not in proper format");
    auto response = CreateDeviceResponse::decode(reply);
    if (!response.ok()) return errorAlert(response.error().message);
    // `error` is optional, and only a value that is present and true counts as a failure; an
    // answer without the field goes on.
    if (response->error == true) return errorAlert(failureText(*response));
    // The answer is stored before the sheet appears, because sending from the sheet reads it.
    lastCreateDeviceResponse_ = std::move(*response);
    showMobileVerification();
}

void InAppUPIFlow::showMobileVerification() {
    auto& held = bhimMobileVC;
    // The sheet on display is taken down first: replacing the pointer alone would leave its view
    // on the screen. As `held` refers to the member, it is null after this line.
    removeMobileVerification();
    held = instantiateScreen<BHIMMobileVerificationController>();
    if (!held) return;
    held->delegate = weak_from_this();
    context_.stage().embedChildScreen(held->view());
}

void InAppUPIFlow::removeMobileVerification() {
    auto& held = bhimMobileVC;
    if (held) {
        // A view that was never loaded is in no superview, so there is nothing to remove and no
        // reason to load it.
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held.reset();
}

// This closes the sheet only. A validation that is running goes on, which is why its handlers test
// bhimMobileVC before they write to it.
void InAppUPIFlow::closeMobileVerification() { removeMobileVerification(); }

void InAppUPIFlow::sendVerificationSMS() {
    const auto message =
        lastCreateDeviceResponse_ ? verificationSMS(*lastCreateDeviceResponse_) : std::nullopt;
    // Nothing to send leaves the sheet where the customer can try again, never in its sending state.
    if (!message || message->recipient.empty() || message->text.empty()) return verificationSMSFailed();
    auto& sender = UPIDeviceBindingManager::shared();
    // The sender is shared, so the flow names itself as the delegate before each message;
    // otherwise the outcome would go to whoever was set last.
    sender.delegate = weak_from_this();
    sender.sendSMS(message->recipient, message->text);
}

void InAppUPIFlow::verificationSMSSent() {
    std::fprintf(stderr, "SMS sent \u2714\n");
    kit::SensitiveString id;
    // The id is copied and the answer kept until the device is validated, so the customer can send
    // the same text again after a failed attempt. If a part is missing the id stays empty.
    if (lastCreateDeviceResponse_ && lastCreateDeviceResponse_->registrationToken &&
        lastCreateDeviceResponse_->registrationToken->id)
        id = *lastCreateDeviceResponse_->registrationToken->id;
    startDeviceValidation(id);
}

void InAppUPIFlow::verificationSMSCancelled() {
    std::fprintf(stderr, "User cancelled SMS\n");
    // The sheet stays open and lastCreateDeviceResponse_ is untouched, so another attempt can
    // start from here.
    if (const auto& sheet = bhimMobileVC) sheet->showMessage(kUnableToVerify);
}

void InAppUPIFlow::verificationSMSFailed() {
    std::fprintf(stderr, "SMS sending failed\n");
    if (const auto& sheet = bhimMobileVC) sheet->showMessage(kUnableToVerify);
}

void InAppUPIFlow::startDeviceValidation(const kit::SensitiveString& registrationId) {
    if (const auto& sheet = bhimMobileVC) sheet->setMessage("Validating Device...");
    // Each text that is sent gets a new run, so repeats used up by an earlier one do not count
    // against it.
    auto run = std::make_shared<ValidationRun>();
    run->registrationId = registrationId;
    validateDevice(run);
}

void InAppUPIFlow::validateDevice(const std::shared_ptr<ValidationRun>& run) {
    // Not const, because the id inside is wiped below. The request has to be built before that
    // wipe, or it would go out without the id.
    nlohmann::json body = {{"registrationDeviceId", run->registrationId.reveal()}, {"type", "getToken"}};
    auto request =
        carryingSecrets(ServiceRequest().jsonRequest(APIEndpoint::validateDevice, std::nullopt, body));
    // The request's body is the copy that goes out.
    kit::wipeStrings(body);
    context_.gateway().send(
        context_.checkoutScreen(), std::move(request), &ServiceInterface::handleInAppUPIResponse, {},
        [flow = weak_from_this(), run](kit::ViewController&, bool success,
                                       const std::optional<BhimRes>& reply, const std::string& message) {
            if (auto self = flow.lock()) self->handleValidateDevice(run, success, reply, message);
        });
}

// The answers fall into two groups. A missing payload or a device not yet verified is asked for
// again, since the text message may still be on its way. A failed request, an answer that cannot
// be decoded, a reported error or a wrong number ends the run.
void InAppUPIFlow::handleValidateDevice(const std::shared_ptr<ValidationRun>& run, bool success,
                                        const std::optional<BhimRes>& reply, const std::string& message) {
    // A reference to the member, so it reads as null once removeMobileVerification() has run; the
    // branch below that calls it uses an alert instead.
    const auto& sheet = bhimMobileVC;
    if (!success) {
        if (sheet) sheet->showError(message);
        return;
    }
    if (!reply || !reply->data) return repeatValidation(run);
    auto model = ValidateDeviceModel::decode(reply);
    if (!model.ok()) {
        removeMobileVerification();
        return errorAlert(model.error().message);
    }
    if (model->error == true) {
        if (sheet) sheet->showError(failureText(*model));
        return;
    }
    // An absent `verified` counts as not verified, just like false.
    if (!model->registrationToken || model->registrationToken->verified != true) return repeatValidation(run);
    const std::string mobile = model->customer ? model->customer->mobileNumber.value_or("") : "";
    const auto& id = model->registrationToken->id;
    const std::string& billingTel = context_.session().customer().billingTel;
    // The order's number is compared with the last ten characters of the validated one, so
    // "9876543210" matches "919876543210". Without a billing number the check is skipped; with
    // one, an answer without a mobile number is a mismatch. Nothing has been stored yet when this
    // fails.
    if (!billingTel.empty() && billingTel != lastTen(mobile)) {
        if (sheet) sheet->showError("Mobile Number not match");
        return;
    }
    // The id read from the answer lives on only in the keychain store.
    const kit::SensitiveString registrationId = id.value_or(kit::SensitiveString());
    setQuivoUPIRegistrationToken(id);
    // The device's answer carried the same id; the keychain's copy is the one that stays.
    lastCreateDeviceResponse_.reset();
    // Kept in its ten-character form, which performUPIAction() later uses for the payer address.
    kit::UserDefaults::standard()->setString(quivoUPIMobileNumberKey, lastTen(mobile));
    fetchToken(registrationId);
}

void InAppUPIFlow::repeatValidation(const std::shared_ptr<ValidationRun>& run) {
    // The count starts at 0 and grows only when a repeat is planned, so a limit of 3 would mean
    // four requests in all: the first and three repeats.
    if (run->attempts >= maximumValidationRepeats) {
        if (const auto& sheet = bhimMobileVC) sheet->showError("Device Validation failed.");
        return;
    }
    ++run->attempts;
    // The wait starts once an answer has come, so two requests of the same run are not under way
    // together. The timer keeps the run alive but not the flow.
    kit::MainQueue::shared().asyncAfter(validationRepeatInterval, [flow = weak_from_this(), run] {
        if (auto self = flow.lock()) self->validateDevice(run);
    });
}

void InAppUPIFlow::fetchToken(const kit::SensitiveString& registrationId) {
    // The keys are requested along with the token and nothing below waits for them. They serve
    // performUPIAction(), which copes with their absence.
    listKeys(registrationId);
    if (const auto& sheet = bhimMobileVC) sheet->setMessage("fetching token...");
    const nlohmann::json body = {{"type", "initial"},
                                 {"newDeviceId", deviceId()},
                                 {"clVersion", ""},
                                 {"challenge", nlohmann::json::array({""})}};
    context_.gateway().send(
        context_.checkoutScreen(), registrationRequest(APIEndpoint::fetchToken, registrationId, body),
        &ServiceInterface::handleInAppUPIResponse, {},
        [flow = weak_from_this()](kit::ViewController&, bool success, std::optional<BhimRes> reply,
                                  const std::string& message) {
            if (auto self = flow.lock()) self->decodeFetchTokenResponse(success, std::move(reply), message);
        });
}

// The reply is taken by value so that it can be let go here, as soon as the token has been read
// from it.
void InAppUPIFlow::decodeFetchTokenResponse(bool success, std::optional<BhimRes> reply,
                                            const std::string& message) {
    if (!success) return handleFetchToken(false, {}, message);
    // An answer without a payload reads as a record that does not decode.
    auto model = FetchTokenModel::decode(reply);
    // The raw answer still holds the token as text, and from here on only the decoded model is
    // needed.
    reply.reset();
    if (!model.ok()) return handleFetchToken(false, {}, model.error().message);
    if (model->error == true) return handleFetchToken(false, {}, failureText(*model));
    kit::SensitiveString token;
    // An answer without a token is still passed on as a success with an empty one, and
    // handleFetchToken() tells the customer that it is blank.
    if (model->npciToken && model->npciToken->token) token = std::move(*model->npciToken->token);
    handleFetchToken(true, token, "");
}

void InAppUPIFlow::listKeys(const kit::SensitiveString& registrationId) {
    context_.gateway().send(
        context_.checkoutScreen(),
        registrationRequest(APIEndpoint::listKeys, registrationId, {{"clVersion", ""}}),
        &ServiceInterface::handleBHIMResponse, {.overlay = true},
        [flow = weak_from_this()](kit::ViewController&, bool success, const std::optional<BhimRes>& reply) {
            if (auto self = flow.lock()) self->handleListKeysResult(success, reply);
        });
}

void InAppUPIFlow::handleListKeysResult(bool success, const std::optional<BhimRes>& reply) {
    handleListKeys(success, reply);
}

void InAppUPIFlow::handleListKeys(bool success, const std::optional<BhimRes>& reply) {
    // A failure clears the stored keys, so that those of an earlier session are not used with a
    // new token. No alert is shown for it.
    if (!success) return setLastNpciKeys(std::nullopt);
    auto model = ListKeysModel::decode(reply);
    if (!model.ok() || model->error == true) return setLastNpciKeys(std::nullopt);
    setLastNpciKeys(model->npciKeys);
}

void InAppUPIFlow::handleFetchToken(bool success, const kit::SensitiveString& token,
                                    const std::string& message) {
    // On failure the sheet stays open, because it is where the message appears. Only a success
    // takes it down.
    if (!success) {
        if (const auto& sheet = bhimMobileVC) sheet->showError(message);
        return;
    }
    removeMobileVerification();
    // The token is stored before the blank test, so a blank one replaces whatever was there and
    // the next startQuivoUPI() binds the device again.
    setQuivoUPINPCIToken(token);
    if (token.empty()) return context_.showAlert("", std::string("NPCI Token is Blank."), localized("OKAY"));
    const auto [registered, reason] = registerApp(token);
    if (registered) return loadLinkedAccounts();
    errorAlert(reason);
}

std::pair<bool, std::string> InAppUPIFlow::registerApp(const kit::SensitiveString& npciToken) {
    if (!npciToken.empty()) {
        // The credential the UPI service's registration would take; no registration request is open
        // to this app, so it goes nowhere.
        kit::SensitiveString credential(UPIHelper::populateHMACWithAppId(
            appId, storedMobileNumber(), npciToken, deviceId(), UPIHelper::getBase64EncodedRandomString()));
    }
    return {false, "App Registration Failed!"};
}

// ---- Linked accounts ----

void InAppUPIFlow::loadLinkedAccounts() {
    // Used for the first listing and again after an account was changed. The body is an explicit
    // empty object, since a default json value would be written as null.
    context_.gateway().send(
        context_.checkoutScreen(),
        registrationRequest(APIEndpoint::getAllAccounts, storedRegistrationId(), nlohmann::json::object()),
        &ServiceInterface::handleInAppUPIResponse, {.overlay = true},
        [flow = weak_from_this()](kit::ViewController&, bool success, const std::optional<BhimRes>& reply,
                                  const std::string& message) {
            if (auto self = flow.lock()) self->decodeAccountsResponse(success, reply, message);
        });
}

void InAppUPIFlow::decodeAccountsResponse(bool success, const std::optional<BhimRes>& reply,
                                          const std::string& message) {
    // A failed request is no empty list: the customer sees why instead of the bank list.
    if (!success) return handleAccounts(kit::Error(message));
    // A successful answer without a payload means that no account is linked yet, which leads on to
    // the bank list. A missing `accounts` field is read the same way at the end.
    if (!reply || !reply->data) return handleAccounts(std::vector<Account>());
    auto model = AccountsModel::decode(reply);
    if (!model.ok()) return handleAccounts(model.error());
    if (model->error == true) return handleAccounts(kit::Error(failureText(*model)));
    handleAccounts(model->accounts.value_or(std::vector<Account>()));
}

void InAppUPIFlow::handleAccounts(const kit::Result<std::vector<Account>>& accounts) {
    // A reload after a change replaces what the customer saw: the old sheet never stays live under
    // the bank list or an alert.
    closeAccountList();
    if (!accounts.ok()) return errorAlert(accounts.error().message);
    // Linked accounts are shown at once. Without any, the customer picks a bank to add: from the
    // list kept from an earlier answer if there is one, otherwise from a new request.
    if (!accounts->empty()) return showAccountList(*accounts);
    if (const auto kept = lastListBanksModel()) return showBankList(kept->banks);
    listBanks();
}

void InAppUPIFlow::listBanks() {
    // This request holds neither the registration id nor the token, so it is built without
    // carryingSecrets().
    context_.gateway().send(
        context_.checkoutScreen(),
        ServiceRequest().jsonRequest(APIEndpoint::listBanks, std::nullopt, {{"flag", "Banks"}}),
        &ServiceInterface::handleInAppUPIResponse, {.overlay = true},
        [flow = weak_from_this()](kit::ViewController&, bool success, const std::optional<BhimRes>& reply,
                                  const std::string&) {
            if (auto self = flow.lock()) self->decodeListBanksResponse(success, reply);
        });
}

void InAppUPIFlow::decodeListBanksResponse(bool success, const std::optional<BhimRes>& reply) {
    // A failed request is turned into an error result, so that it takes the same way as an answer
    // that cannot be decoded.
    auto model = success ? ListBanksModel::decode(reply) : kit::Result<ListBanksModel>(kit::Error("failed"));
    if (!model.ok()) {
        // With the kept list cleared, the next handleAccounts() without accounts asks for the
        // banks again.
        setLastListBanksModel(std::nullopt);
        return handleListBanks(std::nullopt);
    }
    // Only a list that is usable is kept (the store refuses the others).
    setLastListBanksModel(*model);
    // Moved only now, because the line above still needed the model.
    handleListBanks(std::move(*model));
}

void InAppUPIFlow::handleListBanks(const std::optional<ListBanksModel>& model) {
    if (!model) return;
    // An error record is not shown as a bank list, even if it also carries banks.
    if (model->error == true) return errorAlert(failureText(*model));
    showBankList(model->banks);
}

void InAppUPIFlow::showBankList(const std::vector<Bank>& banks) {
    auto& held = quivoUPISelectBankVC;
    // Shown again (the accounts reloaded after a change), the list replaces the one held.
    releaseHeldScreen(held);
    held = instantiateScreen<QuivoUPIBankListController>();
    if (!held) return;
    held->delegate = weak_from_this();
    // Besides its own delegate this screen gets the checkout's common one; the two child sheets of
    // this flow are linked by their delegate alone.
    held->commonDelegate = context_.commonDelegate();
    // The tag, the header and release() must all name the same step, since the bank list is
    // removed as a checkout step.
    held->view()->setTag(tagOf(CheckoutStep::inAppUPIBankList));
    context_.header().setHeaderOnShow(CheckoutStep::inAppUPIBankList);
    context_.stage().embedStepScreen(held->view());
    held->setBanks(banks);
}

void InAppUPIFlow::bankSelected(const std::string& iin, const std::string& bankId,
                                const std::string& accountType) {
    const nlohmann::json body = {{"iin", iin}, {"bankId", bankId}, {"accType", accountType}};
    context_.gateway().send(
        context_.checkoutScreen(), registrationRequest(APIEndpoint::addAccount, storedRegistrationId(), body),
        &ServiceInterface::handleInAppUPIResponse, {.overlay = true},
        [flow = weak_from_this()](kit::ViewController&, bool success, const std::optional<BhimRes>& reply,
                                  const std::string& message) {
            if (auto self = flow.lock()) self->handleAddAccount(success, reply, message);
        });
}

void InAppUPIFlow::handleAddAccount(bool success, const std::optional<BhimRes>& reply,
                                    const std::string& message) {
    if (!success) return localizedErrorAlert(message);
    // Here a missing payload is an error, unlike in decodeAccountsResponse(): adding an account
    // has to return the accounts.
    if (!reply || !reply->data) return localizedErrorAlert(localized("SOMETHING_WENT_WRONG"));
    auto model = AccountsModel::decode(reply);
    if (!model.ok()) return localizedErrorAlert(model.error().message);
    if (model->error == true) return localizedErrorAlert(failureText(*model));
    showAccountList(model->accounts);
}

void InAppUPIFlow::showAccountList(const std::optional<std::vector<Account>>& accounts) {
    // An absent list leaves the screen as it is, whereas a list that is present but empty would
    // still be shown.
    if (!accounts) return;
    auto& held = quivoUPIBankAccountVC;
    if (held) {
        // The old sheet's view is taken out before the holder is replaced, or it would stay
        // visible under the new one.
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held = instantiateScreen<QuivoUPIAccountListController>();
    if (!held) return;
    held->delegate = weak_from_this();
    context_.stage().embedChildScreen(held->view());
    held->configure(*accounts);
}

void InAppUPIFlow::closeAccountList() {
    auto& held = quivoUPIBankAccountVC;
    // Does nothing when no sheet is held, so handleAccounts() can call it for every answer.
    if (held) {
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held.reset();
}

void InAppUPIFlow::accountSelected(const Account& account) { showAccountActions(account); }

void InAppUPIFlow::showAccountActions(const Account& account) {
    auto alert = std::make_shared<kit::AlertController>("", "", kit::AlertControllerStyle::alert);
    // The actions hold the flow weakly and the account by value: the alert may outlast both the
    // flow and the account list the record came from.
    const auto weakFlow = weak_from_this();
    // Pay, Check Balance and Set MPIN build their inputs; the service's payment operations are not
    // open to this app, so what they build is dropped and the alert only closes.
    const std::pair<const char*, const char*> actions[] = {
        {"Pay", "pay"}, {"Check Balance", "reqBalEnq"}, {"Set MPIN", "setMpin"}};
    // `action` points to a string literal, so the pointer stays valid after the local array is
    // gone.
    for (const auto& [title, action] : actions)
        alert->addAction({title, kit::AlertActionStyle::defaultStyle, [weakFlow, account, action = action] {
                              if (auto self = weakFlow.lock()) (void)self->performUPIAction(action, account);
                          }});
    // An account that does not say whether it is the default counts as not being it, so the choice
    // is offered.
    if (account.accountDefault != true)
        alert->addAction({"Set Default", kit::AlertActionStyle::defaultStyle, [weakFlow, account] {
                              if (auto self = weakFlow.lock()) self->setDefaultAccount(account);
                          }});
    alert->addAction({"Delete", kit::AlertActionStyle::defaultStyle, [weakFlow, account] {
                          if (auto self = weakFlow.lock()) self->deleteAccount(account);
                      }});
    alert->addAction({"Cancel", kit::AlertActionStyle::defaultStyle, {}});
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    // The alert goes over whatever is in front, and over the checkout only when no top-most screen
    // is found.
    if (!presenter) presenter = context_.checkoutScreen();
    presenter->present(alert, false);
}

void InAppUPIFlow::setDefaultAccount(const Account& account) {
    runAccountRequest(APIEndpoint::activateAccount, account, true);
}

void InAppUPIFlow::deleteAccount(const Account& account) {
    runAccountRequest(APIEndpoint::accountDelete, account, false);
}

void InAppUPIFlow::runAccountRequest(APIEndpoint endpoint, const Account& account, bool makeDefault) {
    // The two changes differ by one field: account "7" is sent as {"accountId":"7","default":true}
    // to become the default and as {"accountId":"7","visible":false} to be deleted. An account
    // without an id is sent with empty text.
    nlohmann::json body = {{"accountId", account.id.value_or("")}};
    if (makeDefault)
        body["default"] = true;
    else
        body["visible"] = false;
    context_.gateway().send(context_.checkoutScreen(),
                            registrationRequest(endpoint, storedRegistrationId(), body),
                            &ServiceInterface::handleInAppUPIResponse, {.overlay = true},
                            [flow = weak_from_this(), makeDefault](kit::ViewController&, bool success,
                                                                   const std::optional<BhimRes>& reply,
                                                                   const std::string& message) {
                                auto self = flow.lock();
                                if (!self) return;
                                if (makeDefault)
                                    self->handleActivateAccount(success, reply, message);
                                else
                                    self->handleAccountDelete(success, reply, message);
                            });
}

// Returns the text to show, or nullopt when the change is taken as done. Both handlers below
// reload the accounts on nullopt.
std::optional<std::string> InAppUPIFlow::accountChangeError(bool success, const std::optional<BhimRes>& reply,
                                                            const std::string& message) const {
    if (!success) return message;
    // A successful request without a payload counts as done, and so does a payload that is not a
    // JSON object.
    if (!reply || !reply->data) return std::nullopt;
    const auto answer = kit::parseBoundedJSON(*reply->data);
    if (!answer.is_object()) return std::nullopt;
    const auto error = answer.find("error");
    // Only a boolean true is an error: a missing field, false, or the text "true" all count as
    // done.
    if (error == answer.end() || !error->is_boolean() || !error->get<bool>()) return std::nullopt;
    const auto text = answer.find("userMessage");
    // The user message is used only if it is text; anything else gives the fixed wording.
    return text != answer.end() && text->is_string() ? text->get<std::string>() : "Something went wrong";
}

void InAppUPIFlow::handleActivateAccount(bool success, const std::optional<BhimRes>& reply,
                                         const std::string& message) {
    if (const auto error = accountChangeError(success, reply, message)) return localizedErrorAlert(*error);
    // The change took: the accounts are listed as they are now.
    loadLinkedAccounts();
}

void InAppUPIFlow::handleAccountDelete(bool success, const std::optional<BhimRes>& reply,
                                       const std::string& message) {
    if (const auto error = accountChangeError(success, reply, message)) return localizedErrorAlert(*error);
    // The reload also replaces the sheet that still lists the deleted account. If it was the last
    // one, handleAccounts() goes on to the bank list.
    loadLinkedAccounts();
}

// ---- Pay, Check Balance and Set MPIN ----

UPIActionInputs InAppUPIFlow::performUPIAction(const std::string& action, const Account& account) {
    // The facts are gathered once, so that the trust record, the pay info and the signed text
    // share one transaction id and the credential is made with the same random value as the
    // record.
    UPIActionFacts facts;
    facts.deviceId = deviceId();
    facts.transactionId = UPIHelper::transactionId();
    facts.mobileNumber = storedMobileNumber();
    // A stored number "9876543210" gives that number followed by the handle as the payer address.
    // The payee address is built in the same way from the merchant id.
    facts.payerAddress = lastTen(facts.mobileNumber) + inAppUPIPayerHandle;
    facts.payeeAddress = context_.session().order().merchantId + inAppUPIPayerHandle;
    facts.random = UPIHelper::getBase64EncodedRandomString();
    facts.amount = context_.session().order().amount;
    const auto token = quivoUPINPCIToken().value_or(kit::SensitiveString());

    UPIActionInputs inputs;
    inputs.credAllowed = makeCredAllowed(action).dump();
    inputs.trust = makeTrust(action, facts).dump();
    inputs.payInfo = makePayInfo(action, account, facts).dump();
    // Eight values joined by seven bars: action, transaction, app, mobile number, device, payer,
    // payee and amount. The credential is computed over this exact text, so the order and the
    // separators matter.
    inputs.trustText = action + "|" + facts.transactionId + "|" + appId + "|" + facts.mobileNumber + "|" +
                       facts.deviceId + "|" + facts.payerAddress + "|" + facts.payeeAddress + "|" +
                       facts.amount;
    inputs.trustCredential.assign(
        UPIHelper::generateTrustCredWithTrust(inputs.trustText, token, facts.random));
    // For the action "pay" this gives an object with the single key "pay" and the credential as
    // its value.
    inputs.credential.assign("{\"" + action + "\":\"" + inputs.trustCredential.reveal() + "\"}");
    // The key text stays as it was when listKeys() has stored nothing or the data is not valid
    // Base64; the other inputs do not depend on it.
    if (const auto keys = lastNpciKeys(); keys && keys->data)
        if (const auto bytes = kit::base64Decoded(*keys->data))
            inputs.npciKeysText = std::string(bytes->begin(), bytes->end());
    return inputs;
}

nlohmann::json InAppUPIFlow::makeCredAllowed(const std::string& action) const {
    auto record = [](const char* type, const char* subtype, const char* dType) {
        return nlohmann::json{{"type", type}, {"subtype", subtype}, {"dType", dType}, {"dLength", "6"}};
    };
    nlohmann::json allowed = nlohmann::json::array();
    // Setting a PIN takes two entries, the PIN itself and a code sent by text message. Other
    // actions take the PIN alone, limited to digits. The length is the text "6" in each entry, not
    // a number.
    if (action == "setMpin") {
        allowed.push_back(record("PIN", "MPIN", "NUM | ALPH"));
        allowed.push_back(record("OTP", "SMS", "NUM | ALPH"));
    } else {
        allowed.push_back(record("PIN", "MPIN", "NUM"));
    }
    return {{"CredAllowed", std::move(allowed)}};
}

nlohmann::json InAppUPIFlow::makeTrust(const std::string& action, const UPIActionFacts& facts) const {
    // An unknown action gives an empty object, so a new action has to be added here as well as in
    // makePayInfo().
    if (action != "pay" && action != "reqBalEnq" && action != "setMpin") return nlohmann::json::object();
    nlohmann::json trust = {{"txnId", nlohmann::json::array({facts.transactionId})},
                            {"txnAmount", facts.amount},
                            {"deviceId", facts.deviceId},
                            {"appId", appId},
                            {"mobileNumber", facts.mobileNumber},
                            {"credType", nlohmann::json::array({action})},
                            {"payerAddr", facts.payerAddress},
                            {"payeeAddr", facts.payeeAddress},
                            {"random", facts.random}};
    // A balance enquiry moves no money, so the order's amount is replaced by "0.00" and the payer
    // also stands as the payee.
    if (action == "reqBalEnq") {
        trust["txnAmount"] = "0.00";
        trust["payeeAddr"] = facts.payerAddress;
    } else if (action == "setMpin") {
        // Setting a PIN has neither an amount nor parties. Of the nine fields six remain:
        // transaction, device, app, mobile number, credential type and random value.
        for (const char* key : {"txnAmount", "payeeAddr", "payerAddr"}) trust.erase(key);
    }
    return trust;
}

nlohmann::json InAppUPIFlow::makePayInfo(const std::string& action, const Account& account,
                                         const UPIActionFacts& facts) const {
    const std::string masked = account.maskedAccountNumber.value_or("");
    // A vector of pairs and not a map, so the entries go out in the order they are written here.
    std::vector<std::pair<std::string, std::string>> entries;
    if (action == "pay")
        entries = {{"payeeName", "ABC"},
                   {"account", masked},
                   {"txnAmount", facts.amount},
                   {"note", "Paying"},
                   {"refId", facts.transactionId}};
    else if (action == "reqBalEnq")
        entries = {{"account", masked}, {"note", "Check Balance"}, {"refId", facts.transactionId}};
    else if (action == "setMpin")
        entries = {{"account", masked}};
    else
        return nlohmann::json::array({nlohmann::json::object()});
    nlohmann::json info = nlohmann::json::array();
    // For "setMpin" and a masked number "XX1234" the result is
    // [{"name":"account","value":"XX1234"}].
    for (auto& [name, value] : entries) info.push_back({{"name", name}, {"value", value}});
    return info;
}

void InAppUPIFlow::errorAlert(const std::string& message) {
    // The title is fixed English text; device registration, the account listing and the bank list
    // report through here.
    context_.showAlert("Error", message, localized("OKAY"));
}

// Adding, activating and deleting an account report through here, with a localized title. The
// message itself is shown as it was passed.
void InAppUPIFlow::localizedErrorAlert(const std::string& message) {
    context_.showAlert(localized("ERROR"), message, localized("OKAY"));
}

// ---- Its screens ----

void InAppUPIFlow::registerScreens() {
    // These are the three classes this flow makes with instantiateScreen(); a further one needs
    // its own line.
    registerScreen<QuivoUPIBankListController>();
    registerScreen<BHIMMobileVerificationController>();
    registerScreen<QuivoUPIAccountListController>();
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> InAppUPIFlow::heldScreen(CheckoutStep step) const {
    // Only the bank list is a checkout step. The verification sheet and the account list are child
    // screens, which the flow takes down itself.
    if (step == CheckoutStep::inAppUPIBankList) return quivoUPISelectBankVC;
    return nullptr;
}

void InAppUPIFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::inAppUPIBankList) releaseHeldScreen(quivoUPISelectBankVC);
}

}  // namespace korvanta
