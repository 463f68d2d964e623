// The in-app UPI flow against the local gateway: device binding by text message (creation, the text,
// validation polling, the NPCI token, app registration) and the linked accounts, with the exact bodies
// at the gateway.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CheckoutFixture.h"
#include "FakeFlowContext.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/AlertController.h"
#include "kit/Application.h"
#include "kit/Device.h"
#include "kit/Dispatch.h"
#include "kit/MessageComposer.h"
#include "kit/UserDefaults.h"
#include "korvanta/Checkout/Flows/InAppUPIFlow.h"
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/InAppUPI/UPIDeviceBindingManager.h"
#include "korvanta/Models/GatewayAddress.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/State/InAppUPIStore.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Reply;
using nlohmann::json;

// Builds the path that the tests use both to set replies and to look up requests. The operation
// has to bring its own leading slash, as in "/createDevice", because the two parts are joined with
// nothing between them.
std::string bhim(std::string_view operation) {
    return std::string(Gateway::bhimBase) + std::string(operation);
}

// An envelope of code 0 carrying `inner` as the payload's text.
Reply answer(const json& inner) {
    // The payload is JSON held as text inside JSON: `inner` is dumped first, then stored as a
    // string at data.bhimRes.data, so the client has to parse twice. For {{"error", true}} that
    // string is {"error":true}. Tests of a broken or refused envelope build their reply by hand
    // instead.
    return Reply::json(json{{"code", 0},
                            {"message", "SUCCESS"},
                            {"messageDesc", ""},
                            {"data", {{"bhimRes", {{"data", inner.dump()}}}}}}
                           .dump());
}

// Makes the payload of a validation that succeeded. Passing nullopt as `id` leaves the member out
// of the token altogether, which is not the same as sending a null or an empty id.
json verified(const std::string& mobile, std::optional<std::string> id = "RT-55120") {
    json token = {{"verified", true}};
    if (id) token["id"] = *id;
    return {{"error", false}, {"customer", {{"mobileNumber", mobile}}}, {"registrationToken", token}};
}

class InAppUPIFlowTest : public testing::CheckoutFixture {
  protected:
    // The base fixture goes first, then the gateway is started before its origin and certificate
    // file are read. A failed ASSERT here is fatal to the set-up, and googletest then skips the
    // test body.
    void SetUp() override {
        CheckoutFixture::SetUp();
        ASSERT_TRUE(gateway.start()) << gateway.error();
        // Each of the three environments is pointed at the local gateway, so the requests stay on
        // this machine whichever of them the configuration selects.
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
        configureEnvironment("uat");
        // These values are fixed because the tests compare whole bodies: the identifier comes back
        // as deviceId and newDeviceId, the other two as model and osVersion.
        kit::Device::current().setIdentifierForVendor("DEV-ID-1");
        kit::Device::current().setModel("iPhone");
        kit::Device::current().setSystemVersion("17.0");
        // The composer, the tokens and the bank list live outside the flow object, so they outlast
        // a test. A leftover registration token would make startQuivoUPI skip device creation, and
        // a leftover bank list would suppress the /listBanks request that a later test counts.
        kit::MessageComposer::shared().reset();
        setQuivoUPINPCIToken(std::nullopt);
        setQuivoUPIRegistrationToken(std::nullopt);
        setLastListBanksModel(std::nullopt);
    }
    void TearDown() override {
        // Waiting comes before the clean-up, so that a reply still on its way is not handled while
        // the shared state is being reset, when it could put back an overlay or a value.
        testing::waitUntilSettled(gateway);
        LoadingOverlay::shared().hideOverlay();
        kit::MessageComposer::shared().reset();
        kit::Device::current().reset();
        setGatewayCAFile("");
        CheckoutFixture::TearDown();
    }

    // The ASSERT leaves this helper alone: after a timeout the failure is recorded, but the
    // calling test goes on with its next line.
    void settle() { ASSERT_TRUE(testing::waitUntilSettled(gateway)); }

    // Starts in-app UPI without a token and taps Send SMS on the sheet.
    void startAndSend() {
        // The sheet exists once the device creation has been answered, hence the first wait. The
        // second covers what the tap sets off: with a sender that reports the text as sent, the
        // first validation and, if that succeeds, the token requests too. Use this helper just
        // where creation succeeds, since it asserts that there is a sheet.
        flow->startQuivoUPI();
        settle();
        ASSERT_TRUE(flow->bhimMobileVC);
        flow->bhimMobileVC->sendSMSBtn.lock()->tap();
        settle();
    }

    // Runs the validation repeats on the platform clock until the run has nothing more to do.
    void runValidation() {
        // Each round first lets the pending answer in, because the next repeat is timed from that
        // answer, and then runs the queue for one interval. Twenty rounds are more than the ten
        // repeats that can follow a first poll, so a poll beyond the limit would show up in the
        // counts.
        for (int i = 0; i < 20; ++i) {
            settle();
            kit::MainQueue::shared().runFor(InAppUPIFlow::validationRepeatInterval);
        }
        settle();
    }

    // Follows the sheet and its label without checking either, so it may be called just while the
    // sheet is up.
    std::string sheetMessage() const { return flow->bhimMobileVC->messageLbl.lock()->text(); }

    Gateway gateway;
    // Has to stay declared above `flow`, which is constructed with it: members are initialised in
    // order of declaration and destroyed in reverse, so the context is there for the flow's whole
    // life.
    testing::FakeFlowContext context;
    std::shared_ptr<InAppUPIFlow> flow = std::make_shared<InAppUPIFlow>(context);
    std::vector<kit::MessageComposeRequest> composed;
};

TEST_F(InAppUPIFlowTest, ACreatedDeviceIsBoundByTheComposedTextValidatedAndGetsItsToken) {
    // The sender takes the place of the message screen. It records the message and calls `finish`
    // before it returns, so a single tap carries the run through validation to the token without
    // further input.
    kit::MessageComposer::shared().setSender([this](const kit::MessageComposeRequest& message, auto finish) {
        composed.push_back(message);
        finish(kit::MessageComposeResult::sent);
    });
    // The validated number is held against this one, and a match is needed before anything is
    // stored. The test with another verified number covers the mismatch.
    context.choices.billingTel = "9820012345";
    startAndSend();

    const auto created = gateway.requests(bhim("/createDevice"));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(json::parse(created[0].body), (json{{"deviceId", "DEV-ID-1"},
                                                  {"os", "ios"},
                                                  {"manufacturer", "apple"},
                                                  {"model", "iPhone"},
                                                  {"packageName", "com.velmont.indiasdk"},
                                                  {"osVersion", "17.0"}}));
    EXPECT_EQ(created[0].query, "");
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_EQ(composed[0].recipients, std::vector<std::string>{"9223000000"});
    EXPECT_EQ(composed[0].body, "<KORVUPI a91f0c7e2d>");

    const auto validations = gateway.requests(bhim("/validateDevice"));
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(json::parse(validations[0].body),
              (json{{"registrationDeviceId", "RT-55120"}, {"type", "getToken"}}));
    // The registration id travels differently by request: in the body for /validateDevice, in the
    // query for /listKeys. The body of /fetchToken names the device by its vendor identifier
    // instead.
    const auto keys = gateway.requests(bhim("/listKeys"));
    const auto token = gateway.requests(bhim("/fetchToken"));
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(keys[0].query, "registrationDeviceId=RT-55120");
    EXPECT_EQ(json::parse(keys[0].body), (json{{"clVersion", ""}}));
    EXPECT_EQ(json::parse(token[0].body), (json{{"type", "initial"},
                                                {"newDeviceId", "DEV-ID-1"},
                                                {"clVersion", ""},
                                                {"challenge", json::array({""})}}));

    // Success leaves three things behind: the registration token, the mobile number and the NPCI
    // token. The id is compared through reveal() because the store holds it as a sensitive string.
    ASSERT_TRUE(quivoUPIRegistrationToken());
    EXPECT_EQ(quivoUPIRegistrationToken()->reveal(), "RT-55120");
    // The device's answer held the same id: gone once the keychain has it.
    EXPECT_FALSE(flow->lastCreateDeviceResponse());
    EXPECT_EQ(kit::UserDefaults::standard()->stringForKey("QUIVO_UPI_MOBILE_NUMBER"), "9820012345");
    ASSERT_TRUE(quivoUPINPCIToken());
    EXPECT_FALSE(quivoUPINPCIToken()->empty());
    EXPECT_FALSE(flow->bhimMobileVC);
    EXPECT_EQ(context.alerts, std::vector<std::string>{"Error: App Registration Failed!"});

    // With the token kept, the next tap sends nothing and meets the same alert.
    gateway.clearRequests();
    flow->startQuivoUPI();
    settle();
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_EQ(context.alerts.size(), 2u);
    EXPECT_EQ(context.alerts.back(), "Error: App Registration Failed!");
}

TEST_F(InAppUPIFlowTest, AnErrorAnswerToDeviceCreationShowsItsMessage) {
    gateway.setDefault(bhim("/createDevice"), answer({{"error", true}, {"message", "Device limit reached"}}));
    // Calls the flow directly rather than through startAndSend, which would fail on its own
    // assertion: a refused creation ends in an alert and brings up no sheet to tap.
    flow->startQuivoUPI();
    settle();
    EXPECT_FALSE(flow->bhimMobileVC);
    EXPECT_EQ(context.alerts, std::vector<std::string>{"Error: Device limit reached"});
    EXPECT_FALSE(flow->lastCreateDeviceResponse());
}

TEST_F(InAppUPIFlowTest, ACancelledOrFailedTextLetsTheCustomerSendAgain) {
    for (auto outcome : {kit::MessageComposeResult::cancelled, kit::MessageComposeResult::failed}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // `outcome` is captured by value because the composer keeps the sender beyond this
        // statement. Both outcomes run on the same flow, so the second pass also shows that in-app
        // UPI can be started again after a text that was not sent.
        kit::MessageComposer::shared().setSender([outcome](const auto&, auto finish) { finish(outcome); });
        gateway.clearRequests();
        startAndSend();
        const auto& sheet = flow->bhimMobileVC;
        EXPECT_EQ(sheetMessage(), "Unable to verify mobile number.");
        EXPECT_FALSE(sheet->sendSMSBtn.lock()->isHidden());
        EXPECT_FALSE(sheet->closeBtn.lock()->isHidden());
        EXPECT_EQ(sheet->titleLbl.lock()->text(), "Verify Mobile Number");
        // Validation waits for a text reported as sent; here the customer gets the button back and
        // the gateway hears nothing.
        EXPECT_TRUE(gateway.requests(bhim("/validateDevice")).empty());
    }
}

TEST_F(InAppUPIFlowTest, WithoutAComposerTheLinkIsOpenedAndValidationStarts) {
    // No sender is set after the reset in SetUp, so the flow falls back to an sms: link. In its
    // body "<", the space and ">" become %3C, %20 and %3E. The link reports no outcome, so
    // validation starts without one.
    startAndSend();
    EXPECT_EQ(kit::Application::shared().openedURLs(),
              std::vector<std::string>{"sms:9223000000?body=%3CKORVUPI%20a91f0c7e2d%3E"});
    EXPECT_EQ(gateway.requests(bhim("/validateDevice")).size(), 1u);
}

TEST_F(InAppUPIFlowTest, ValidationPollsElevenTimesAtMostEachAfterTheAnswerAndTheInterval) {
    kit::MessageComposer::shared().setSender(
        [](const auto&, auto finish) { finish(kit::MessageComposeResult::sent); });
    // Set as the default reply, not queued, so that however many polls go out each gets "not
    // verified yet" and the flow's own limit is what stops them.
    gateway.setDefault(bhim("/validateDevice"),
                       answer({{"error", false}, {"registrationToken", {{"verified", false}}}}));
    startAndSend();
    EXPECT_EQ(sheetMessage(), "Validating Device...");
    // Before the interval has passed on the clock, no repeat goes out.
    kit::MainQueue::shared().runFor(InAppUPIFlow::validationRepeatInterval / 2);
    settle();
    EXPECT_EQ(gateway.requests(bhim("/validateDevice")).size(), 1u);
    runValidation();
    // The first poll follows the text at once and ten repeats come after it, 1 + 10 = 11. Once the
    // limit is reached the send button stays hidden, unlike after a cancelled text, where it is
    // offered again.
    EXPECT_EQ(gateway.requests(bhim("/validateDevice")).size(), 11u);
    EXPECT_EQ(sheetMessage(), "Device Validation failed.");
    EXPECT_TRUE(flow->bhimMobileVC->sendSMSBtn.lock()->isHidden());
    EXPECT_TRUE(gateway.requests(bhim("/fetchToken")).empty());
}

TEST_F(InAppUPIFlowTest, AVerifiedDeviceIsAcceptedOnTheLastPollAndAnotherNumberStoresNothing) {
    kit::MessageComposer::shared().setSender(
        [](const auto&, auto finish) { finish(kit::MessageComposeResult::sent); });
    const Reply pending = answer({{"error", false}, {"registrationToken", {{"verified", false}}}});
    // Queued replies are used up before the default one: polls 1 to 10 get `pending`, and poll 11,
    // the last allowed, gets the verified answer. The count of 11 below shows that this final
    // answer is still read.
    for (int i = 0; i < 10; ++i) gateway.enqueue(bhim("/validateDevice"), pending);
    // The mismatch does not hang on the country prefix: without its leading 91 the number is
    // 9811100000, still different from 9820012345. Being verified is therefore not enough, and
    // neither the id nor the number may be kept.
    gateway.setDefault(bhim("/validateDevice"), answer(verified("919811100000")));
    context.choices.billingTel = "9820012345";
    startAndSend();
    runValidation();
    EXPECT_EQ(gateway.requests(bhim("/validateDevice")).size(), 11u);
    EXPECT_EQ(sheetMessage(), "Mobile Number not match");
    EXPECT_FALSE(quivoUPIRegistrationToken());
    EXPECT_FALSE(kit::UserDefaults::standard()->stringForKey("QUIVO_UPI_MOBILE_NUMBER"));
    EXPECT_TRUE(gateway.requests(bhim("/fetchToken")).empty());
}

TEST_F(InAppUPIFlowTest, TheValidationsFailuresEndTheRunOnTheSheet) {
    kit::MessageComposer::shared().setSender(
        [](const auto&, auto finish) { finish(kit::MessageComposeResult::sent); });
    gateway.setDefault(bhim("/validateDevice"), answer({{"error", true}, {"userMessage", "Blocked device"}}));
    startAndSend();
    runValidation();
    // runValidation gave the flow time for many repeats, so a count of one shows that an error
    // answer stops the polling instead of being taken as "not verified yet".
    EXPECT_EQ(gateway.requests(bhim("/validateDevice")).size(), 1u);
    EXPECT_EQ(sheetMessage(), "Blocked device");
    EXPECT_EQ(flow->bhimMobileVC->titleLbl.lock()->text(), "");
}

TEST_F(InAppUPIFlowTest, ATokenAnswerWithoutPayloadFailsOnTheSheet) {
    kit::MessageComposer::shared().setSender(
        [](const auto&, auto finish) { finish(kit::MessageComposeResult::sent); });
    // The envelope reports success but has no bhimRes, so the failure comes from the missing
    // payload and not from the code. Validation has succeeded by then, which is why the sheet is
    // past its polling texts.
    gateway.setDefault(
        bhim("/fetchToken"),
        Reply::json(json{{"code", 0}, {"message", "SUCCESS"}, {"data", json::object()}}.dump()));
    startAndSend();
    ASSERT_TRUE(flow->bhimMobileVC);
    // Checks that the progress text was replaced, without fixing the wording of the failure.
    EXPECT_NE(sheetMessage(), "fetching token...");
    EXPECT_TRUE(flow->bhimMobileVC->sendSMSBtn.lock()->isHidden());
    EXPECT_FALSE(quivoUPINPCIToken());
}

// The key list travels the one path (the answer's reader, the gateway's hop, the flow) and releases
// its overlay whatever it answered.
TEST_F(InAppUPIFlowTest, TheKeyListIsKeptOnlyWhenItsAnswerSucceedsWithoutAnError) {
    const json good{{"error", false}, {"npciKeys", {{"data", "PHhtbD4="}, {"keysLiteX", ""}}}};
    // The middle field is nullopt because `good` has no member for it, while the empty text of
    // keysLiteX is kept as an empty text: absent and empty stay distinct.
    const NpciKeys kept{"PHhtbD4=", std::nullopt, ""};
    gateway.setDefault(bhim("/listKeys"), answer(good));
    flow->listKeys(kit::SensitiveString("RID-1"));
    settle();
    EXPECT_EQ(lastNpciKeys(), kept);
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);

    // Each reply spoils one thing. "error true" still carries the good keys and "code 1" the whole
    // good payload, so it is the flag or the code alone that has to turn them down.
    struct Case {
        const char* name;
        Reply reply;
    } removals[] = {
        {"error true", answer({{"error", true}, {"npciKeys", good["npciKeys"]}})},
        {"no key list", answer({{"error", false}})},
        {"code 1", Reply::json(json{{"code", 1}, {"data", {{"bhimRes", {{"data", good.dump()}}}}}}.dump())},
        {"an answer that does not decode", answer({{"error", "no"}})},
        {"no payload", Reply::json(R"({"code":0,"data":{}})")},
        {"a payload without text", Reply::json(R"({"code":0,"data":{"bhimRes":{}}})")},
        {"not an envelope", Reply::json("[1,2]")},
    };
    for (const auto& c : removals) {
        SCOPED_TRACE(c.name);
        // The good list is put back before each case. An empty result then means that the bad
        // answer removed it, and not merely that nothing new was stored.
        setLastNpciKeys(kept);
        gateway.setDefault(bhim("/listKeys"), c.reply);
        flow->listKeys(kit::SensitiveString("RID-1"));
        settle();
        EXPECT_FALSE(lastNpciKeys());
        EXPECT_FALSE(kit::UserDefaults::standard()->hasKey(lastNpciKeysKey));
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    }
}

// ---- Linked accounts ----

class InAppUPIAccountsTest : public InAppUPIFlowTest {
  protected:
    // The token is set after the base set-up, which clears it. Its characters are picked for the
    // query: a raw "&" or "=" would split the parameter, so they have to arrive as %26 and %3D,
    // while "+" and "/" are expected unchanged.
    void SetUp() override {
        InAppUPIFlowTest::SetUp();
        setQuivoUPIRegistrationToken(kit::SensitiveString("RT+1/a&b=c"));
    }
    // Gives null when nothing is presented or when what is presented is no alert, so callers
    // assert on it before tapping.
    std::shared_ptr<kit::AlertController> actionAlert() {
        return std::dynamic_pointer_cast<kit::AlertController>(context.checkout->presentedViewController());
    }
    const std::string query = "registrationDeviceId=RT+1/a%26b%3Dc";
};

TEST_F(InAppUPIAccountsTest, LinkedAccountsShowInTheSheetAndTheirActionsSendTheirBodiesAndReload) {
    flow->loadLinkedAccounts();
    settle();
    const auto all = gateway.requests(bhim("/getAllAccounts"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].query, query);
    EXPECT_EQ(json::parse(all[0].body), json::object());
    ASSERT_TRUE(flow->quivoUPIBankAccountVC);
    // Taken as a copy, because the reloads below replace the sheet and its list while the cases
    // still need the first account.
    const auto accounts = flow->quivoUPIBankAccountVC->accountList;
    ASSERT_FALSE(accounts.empty());

    struct Case {
        const char* action;
        const char* path;
        json body;
    } cases[] = {
        {"Set Default", "/activateAccount", {{"default", true}, {"accountId", *accounts[0].id}}},
        {"Delete", "/accountDelete", {{"visible", false}, {"accountId", *accounts[0].id}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        gateway.clearRequests();
        Account account = accounts[0];
        // Forced to false so that "Set Default" is on offer whatever the gateway says of this
        // account. The account that is already the default is covered after the loop.
        account.accountDefault = false;
        flow->accountSelected(account);
        auto alert = actionAlert();
        ASSERT_TRUE(alert);
        std::vector<std::string> titles;
        for (const auto& a : alert->actions()) titles.push_back(a.title);
        EXPECT_EQ(titles, (std::vector<std::string>{"Pay", "Check Balance", "Set MPIN", "Set Default",
                                                    "Delete", "Cancel"}));
        ASSERT_TRUE(alert->tapButton(c.action));
        settle();
        const auto sent = gateway.requests(bhim(c.path));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].query, query);
        EXPECT_EQ(json::parse(sent[0].body), c.body);
        // The change took: the accounts are listed again.
        EXPECT_EQ(gateway.requests(bhim("/getAllAccounts")).size(), 1u);
    }

    Account isDefault = accounts[0];
    isDefault.accountDefault = true;
    flow->accountSelected(isDefault);
    auto alert = actionAlert();
    ASSERT_TRUE(alert);
    for (const auto& a : alert->actions()) EXPECT_NE(a.title, "Set Default");
    alert->tapButton("Cancel");
}

TEST_F(InAppUPIAccountsTest, AnInnerErrorOfAnAccountChangeShowsTheServicesMessage) {
    for (const char* path : {"/activateAccount", "/accountDelete"}) {
        SCOPED_TRACE(path);
        gateway.setDefault(bhim(path), answer({{"error", true}, {"userMessage", "Account is locked"}}));
    }
    Account account;
    account.id = "ACC-1";
    context.alerts.clear();
    flow->setDefaultAccount(account);
    settle();
    flow->deleteAccount(account);
    settle();
    EXPECT_EQ(context.alerts, (std::vector<std::string>{localized("ERROR") + ": Account is locked",
                                                        localized("ERROR") + ": Account is locked"}));
    // A refused change must not reload the list; just a change that took does, as the test above
    // shows.
    EXPECT_TRUE(gateway.requests(bhim("/getAllAccounts")).empty());
}

TEST_F(InAppUPIAccountsTest, WithoutAccountsTheBankListIsFetchedOnceKeptAndAddingSendsTheBank) {
    gateway.setDefault(bhim("/getAllAccounts"), answer({{"error", false}, {"accounts", json::array()}}));
    flow->loadLinkedAccounts();
    settle();
    const auto banks = gateway.requests(bhim("/listBanks"));
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(banks[0].query, "");
    EXPECT_EQ(json::parse(banks[0].body), (json{{"flag", "Banks"}}));
    ASSERT_TRUE(flow->quivoUPISelectBankVC);
    const auto shown = flow->quivoUPISelectBankVC->banksNameList;
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(lastListBanksModel());

    // The next time the kept list serves.
    flow->loadLinkedAccounts();
    settle();
    // The log was not cleared in between, so a total of one covers both loads: the second was
    // served from the kept list.
    EXPECT_EQ(gateway.requests(bhim("/listBanks")).size(), 1u);

    flow->quivoUPISelectBankVC->bankTableView.lock()->selectRow(0, 0);
    settle();
    const auto added = gateway.requests(bhim("/addAccount"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].query, query);
    // A bank without an iin or id would still send both members, as empty texts. Row 0 of the
    // table has to stand for the first entry of the list.
    EXPECT_EQ(json::parse(added[0].body), (json{{"iin", shown[0].iin.value_or("")},
                                                {"bankId", shown[0].id.value_or("")},
                                                {"accType", "SAVINGS"}}));
    // /getAllAccounts still answers with no accounts, so this sheet cannot come from that list.
    EXPECT_TRUE(flow->quivoUPIBankAccountVC);
}

// After a change to the accounts the reload decides what the customer sees: the old sheet never
// stays live under a bank list or an alert, and a bank list shown again replaces the one held.
TEST_F(InAppUPIAccountsTest, AReloadAfterAnAccountChangeReplacesTheSheetAndTheBankList) {
    const Reply none = answer({{"error", false}, {"accounts", json::array()}});
    struct Case {
        const char* name;
        const char* action;
        const char* path;
        Reply reload;
        bool fromBankList;  // the sheet came from adding an account on the bank list
        std::vector<std::string> alerts;
    } cases[] = {
        {"the last account deleted", "Delete", "/accountDelete", none, false, {}},
        {"a failed reload after a deletion",
         "Delete",
         "/accountDelete",
         Reply::json(R"({"code":1,"messageDesc":"Service down"})"),
         false,
         {"Error: Service down"}},
        {"a failed reload after Set Default",
         "Set Default",
         "/activateAccount",
         answer({{"error", true}, {"message", "Try later"}}),
         false,
         {"Error: Try later"}},
        {"bank list, add, delete", "Delete", "/accountDelete", none, true, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        context.alerts.clear();
        // Each case gets an empty container attached to the checkout's view, so the bank lists
        // counted at the end are its own and not left over from the case before.
        context.container->removeFromSuperview();
        context.container = std::make_shared<kit::View>();
        context.checkout->view()->addSubview(context.container);
        if (c.fromBankList) {
            gateway.enqueue(bhim("/getAllAccounts"), none);
            flow->loadLinkedAccounts();
            settle();
            ASSERT_TRUE(flow->quivoUPISelectBankVC);
            flow->bankSelected("111", "B1", "SAVINGS");
        } else {
            flow->loadLinkedAccounts();
        }
        settle();
        // Holding the sheet here keeps it alive after the flow has let go of it, so that its view
        // can still be checked for having left the screen.
        const auto sheet = flow->quivoUPIBankAccountVC;
        ASSERT_TRUE(sheet);
        Account account = sheet->accountList.at(0);
        account.accountDefault = false;
        // Queued after the sheet is up, or the first load would use it. clearRequests empties the
        // log and leaves queued replies in place, so the reload still gets this one.
        gateway.enqueue(bhim("/getAllAccounts"), c.reload);
        gateway.clearRequests();
        flow->accountSelected(account);
        ASSERT_TRUE(actionAlert());
        ASSERT_TRUE(actionAlert()->tapButton(c.action));
        settle();
        ASSERT_EQ(gateway.requests(bhim(c.path)).size(), 1u);
        ASSERT_EQ(gateway.requests(bhim("/getAllAccounts")).size(), 1u);

        EXPECT_EQ(context.alerts, c.alerts);
        EXPECT_FALSE(flow->quivoUPIBankAccountVC);
        EXPECT_FALSE(sheet->view()->superview()) << "the old sheet is still on screen";
        int bankLists = 0;
        for (const auto& v : context.container->subviews())
            bankLists += v->tag() == tagOf(CheckoutStep::inAppUPIBankList);
        // A case without an alert ends with exactly one bank list, one with an alert with none. In
        // "bank list, add, delete" a list was already shown earlier, so failing to replace it
        // would give two.
        EXPECT_EQ(bankLists, c.alerts.empty() ? 1 : 0);
        if (c.alerts.empty()) {
            ASSERT_TRUE(flow->quivoUPISelectBankVC);
            EXPECT_EQ(flow->quivoUPISelectBankVC->view()->superview(), context.container);
        }
    }
}

// Pay, Check Balance and Set MPIN build the service's credential inputs and send nothing.
TEST_F(InAppUPIAccountsTest, TheAccountActionsBuildTheirCredentialInputsAndSendNothing) {
    kit::UserDefaults::standard()->setString("QUIVO_UPI_MOBILE_NUMBER", "9820012345");
    setQuivoUPINPCIToken(kit::SensitiveString("MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY="));
    context.setUpOrder([](OrderValues& order) {
        order.amount = "250.00";
        order.merchantId = "M42";
    });
    Account account;
    account.maskedAccountNumber = "XXXX4471";
    // Both addresses are derived: the stored mobile number and the order's merchant id, each
    // followed by "@quivo".
    const std::string payer = "9820012345@quivo", payee = "M42@quivo";
    struct Case {
        const char* action;
        json credAllowed;
        std::vector<std::string> payInfoNames;
        std::optional<std::string> amount, payerAddr, payeeAddr;  // absent: no such member
    } cases[] = {
        {"pay",
         json::array({{{"type", "PIN"}, {"subtype", "MPIN"}, {"dType", "NUM"}, {"dLength", "6"}}}),
         {"payeeName", "account", "txnAmount", "note", "refId"},
         "250.00",
         payer,
         payee},
        {"reqBalEnq",
         json::array({{{"type", "PIN"}, {"subtype", "MPIN"}, {"dType", "NUM"}, {"dLength", "6"}}}),
         {"account", "note", "refId"},
         "0.00",
         payer,
         payer},
        {"setMpin",
         json::array({{{"type", "PIN"}, {"subtype", "MPIN"}, {"dType", "NUM | ALPH"}, {"dLength", "6"}},
                      {{"type", "OTP"}, {"subtype", "SMS"}, {"dType", "NUM | ALPH"}, {"dLength", "6"}}}),
         {"account"},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"unknown",
         json::array({{{"type", "PIN"}, {"subtype", "MPIN"}, {"dType", "NUM"}, {"dLength", "6"}}}),
         {},
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    // "pay" takes the order's 250.00 and the merchant as payee, "reqBalEnq" has 0.00 and the payer
    // on both sides, and "setMpin" has no amount or address but a second credential, the OTP. A
    // name the flow does not know still gets the PIN entry, with an otherwise empty input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const auto inputs = flow->performUPIAction(c.action, account);
        EXPECT_EQ(json::parse(inputs.credAllowed), (json{{"CredAllowed", c.credAllowed}}));
        const auto trust = json::parse(inputs.trust);
        const auto member = [&](const char* key) -> std::optional<std::string> {
            return trust.contains(key) ? std::optional(trust[key].get<std::string>()) : std::nullopt;
        };
        EXPECT_EQ(member("txnAmount"), c.amount);
        EXPECT_EQ(member("payerAddr"), c.payerAddr);
        EXPECT_EQ(member("payeeAddr"), c.payeeAddr);
        const auto payInfo = json::parse(inputs.payInfo);
        std::vector<std::string> names;
        // Entries without a name are passed over, so the single empty object of the unknown action
        // gives an empty list of names.
        for (const auto& entry : payInfo)
            if (entry.contains("name")) names.push_back(entry["name"]);
        EXPECT_EQ(names, c.payInfoNames);
        if (std::string_view(c.action) == "unknown") {
            EXPECT_EQ(trust, json::object());
            EXPECT_EQ(payInfo, json::array({json::object()}));
            continue;
        }
        // The transaction id comes wrapped in an array of one. Just its prefix is fixed, so it is
        // read back from here and used to build the text expected below.
        ASSERT_EQ(trust["txnId"].size(), 1u);
        const std::string txnId = trust["txnId"][0];
        EXPECT_TRUE(txnId.starts_with("BHIMAPISDK"));
        EXPECT_EQ(trust["credType"], json::array({c.action}));
        EXPECT_EQ(trust["deviceId"], "DEV-ID-1");
        EXPECT_EQ(trust["appId"], "com.velmont.indiasdk");
        EXPECT_EQ(trust["mobileNumber"], "9820012345");
        // The parts are joined by "|" in a fixed order. Between the three actions just the first
        // part and the transaction id differ: the payee and 250.00 are those of the order in each.
        EXPECT_EQ(inputs.trustText, std::string(c.action) + "|" + txnId +
                                        "|com.velmont.indiasdk|9820012345|DEV-ID-1|" + payer + "|" + payee +
                                        "|250.00");
        EXPECT_EQ(inputs.trustCredential.size(), 108u);
    }
    // The alert's actions build the same and only close the alert.
    gateway.clearRequests();
    for (const char* title : {"Pay", "Check Balance", "Set MPIN"}) {
        flow->accountSelected(account);
        ASSERT_TRUE(actionAlert());
        ASSERT_TRUE(actionAlert()->tapButton(title));
        settle();
    }
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_TRUE(context.alerts.empty());
}

TEST_F(InAppUPIAccountsTest, FailedAnswersShowTheirErrors) {
    struct Case {
        const char* name;
        const char* path;
        Reply reply;
        // Each case brings its own call, since the three failures start from different entry
        // points of the flow. The default replies stay set from case to case, which does no harm
        // as each case fails on a path of its own.
        std::function<void(InAppUPIFlow&)> run;
        std::string alert;
    } cases[] = {
        {"accounts request failed", "/getAllAccounts",
         Reply::json(R"({"code":1,"messageDesc":"Service down"})"), [](auto& f) { f.loadLinkedAccounts(); },
         "Error: Service down"},
        {"bank list error", "/listBanks",
         answer({{"error", true}, {"banks", json::array()}, {"message", "No banks"}}),
         [](auto& f) { f.listBanks(); }, "Error: No banks"},
        {"add account error", "/addAccount", answer({{"error", true}, {"message", "Not linked"}}),
         [](auto& f) { f.bankSelected("111", "B1", "SAVINGS"); }, localized("ERROR") + ": Not linked"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.setDefault(bhim(c.path), c.reply);
        context.alerts.clear();
        c.run(*flow);
        settle();
        EXPECT_EQ(context.alerts, std::vector<std::string>{c.alert});
    }
    // A bank list that reports an error is not kept.
    EXPECT_FALSE(lastListBanksModel());
}

}  // namespace
}  // namespace korvanta
