// The in-app UPI answers read the way the flows read them: the envelope through the service's
// handler, then the operation's record from the payload's text. A table of the edge cases of the
// decoding rules, each with the key path a failure names.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvanta/Models/AccountsModel.h"
#include "korvanta/Models/CreateDeviceResponse.h"
#include "korvanta/Models/FetchTokenModel.h"
#include "korvanta/Models/ListBanksModel.h"
#include "korvanta/Models/ListKeysModel.h"
#include "korvanta/Models/ValidateDeviceModel.h"
#include "korvanta/Network/ServiceInterface.h"

namespace korvanta {
namespace {

using nlohmann::json;

// Keeps what the handler's callback was given, so that a test can look at it after the call. The
// count tells no call and a repeated call apart from the single one that is expected.
struct Handed {
    int calls = 0;
    bool success = false;
    std::optional<BhimRes> reply;
    std::string message;
};

// The envelope through the handler every in-app UPI request uses, as a successful transport hands it.
Handed throughHandler(const json& envelope) {
    Handed handed;
    // The handler takes the parsed document and its bytes. Both come from the same value here, so
    // they cannot disagree.
    const std::string text = envelope.dump();
    // The callback writes to a local through a reference, so it has to run before the handler
    // returns. A later call would write to an object that no longer exists.
    ServiceInterface::shared()->handleInAppUPIResponse(
        true, envelope, kit::Bytes(text.begin(), text.end()),
        [&](bool success, std::optional<BhimRes> reply, std::string message) {
            ++handed.calls;
            handed.success = success;
            handed.reply = std::move(reply);
            handed.message = std::move(message);
        });
    return handed;
}

// A successful envelope carrying `inner` as the payload's text.
json envelopeWith(const std::string& inner) {
    // The payload's "data" is a JSON string, not a nested object, so its content is parsed a
    // second time by the record: inner {"banks":[]} travels as "{\"banks\":[]}". The doubled
    // braces make nlohmann build objects with one member instead of two-element lists.
    return json{
        {"code", 0}, {"message", "SUCCESS"}, {"data", {{"bhimRes", {{"keyId", "K1"}, {"data", inner}}}}}};
}

// Written out instead of taken from the decoding header, so a change of the wording fails these
// tests. The apostrophes are the typographic U+2019, not the ASCII one.
constexpr std::string_view kWrong =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
constexpr std::string_view kMissing = "The data couldn\u2019t be read because it is missing.";

// The record type is hidden inside the check function, which lets cases for different records
// share one table.
struct Case {
    std::string name;
    std::string inner;  // the payload's text
    // Decodes the payload with the operation's record and checks the outcome.
    std::function<void(const std::optional<BhimRes>&)> check;
};

// Makes a case that must decode. Record has to be named at the call, since it cannot be deduced
// from a lambda. The name is copied into the check so that a failure can print it.
template <typename Record>
Case decodes(std::string name, std::string inner, std::function<void(const Record&)> check = {}) {
    return {name, std::move(inner), [name, check](const std::optional<BhimRes>& reply) {
                auto record = Record::decode(reply);
                ASSERT_TRUE(record.ok()) << name << ": " << record.error().message;
                // The check is optional, and calling an empty std::function would throw.
                if (check) check(*record);
            }};
}

// Makes a case that must fail with exactly this text and path: path "error" expects the
// wrong-format text followed by " (error)". The text is captured as a view, so it must outlive the
// case, as the two constants above do.
template <typename Record>
Case fails(std::string name, std::string inner, std::string path, std::string_view text = kWrong) {
    return {name, std::move(inner), [name, path, text](const std::optional<BhimRes>& reply) {
                auto record = Record::decode(reply);
                ASSERT_FALSE(record.ok()) << name;
                EXPECT_EQ(record.error().message, std::string(text) + " (" + path + ")") << name;
            }};
}

// Builds a device-creation answer around a raw JSON list of numbers. The second argument is pasted
// in front of that list and so must end with a comma. Passing "" leaves additionalContent out,
// which is how the case for the missing key is made.
std::string sms(const std::string& vmns, const std::string& more = R"("additionalContent":"",)") {
    return R"({"registrationToken":{"id":"RT-1","smsDetails":{"serviceProviderNumber":"9223000000","content":"BIND",)" +
           more + R"("multistrategyVMNs":)" + vmns + "}}}";
}

// The fields are pasted after a comma, so they must not be empty: "active":"y" gives
// {"banks":[{"id":"B1","active":"y"}]}.
std::string bank(const std::string& fields) { return R"({"banks":[{"id":"B1",)" + fields + "}]}"; }
// Follows the same rule as bank(): at least one field, without a comma before or after it.
std::string account(const std::string& fields) { return R"({"accounts":[{"id":"A1",)" + fields + "}]}"; }

TEST(InAppUPIRecordsTest, EdgeCasesOfTheDecodingRules) {
    // Each entry pairs an answer with its outcome. An entry that fails differs from a valid answer
    // in one point, so the path in the message can mean nothing else.
    const std::vector<Case> cases = {
        // Device creation.
        fails<CreateDeviceResponse>("smsDetails without additionalContent", sms("[]", ""),
                                    "registrationToken.smsDetails.additionalContent", kMissing),
        decodes<CreateDeviceResponse>(
            "smsDetails null is absent", R"({"registrationToken":{"smsDetails":null}})",
            [](const CreateDeviceResponse& r) { EXPECT_FALSE(r.registrationToken->smsDetails); }),
        decodes<CreateDeviceResponse>(
            "a USSD element is dropped; a \"to\" that is a string reads as absent",
            sms(R"([{"channel":"USSD","priority":"1","to":{}},{"channel":"sms","priority":"2","to":"9223"}])"),
            [](const CreateDeviceResponse& r) {
                const auto& kept = *r.registrationToken->smsDetails->multistrategyVMNs;
                // Two elements went in and the USSD one came first, so index 0 is now the second
                // of them. The size has to be settled before indexing.
                ASSERT_EQ(kept.size(), 1u);
                // The channel keeps its lower-case spelling, and "9223" where an object belongs
                // leaves "to" absent without failing the element.
                EXPECT_EQ(kept[0], (MultiStrategyVMN{"sms", "2", std::nullopt}));
            }),
        decodes<CreateDeviceResponse>(
            "an empty \"to\" has no providers; a bad provider drops \"to\" and keeps the element",
            sms(R"([{"channel":"SMS","priority":"1","to":{}},{"channel":"SMS","priority":"2","to":{"default":{"number":9223}}}])"),
            [](const CreateDeviceResponse& r) {
                const auto& kept = *r.registrationToken->smsDetails->multistrategyVMNs;
                ASSERT_EQ(kept.size(), 2u);
                // An empty object is a present value without providers, which is not the same as
                // an absent "to".
                EXPECT_EQ(kept[0].to, To{});
                // The number inside the provider is 9223 and not text. This fault is absorbed at
                // "to", whereas a bad priority or a missing channel fails the whole answer, as the
                // cases below show.
                EXPECT_EQ(kept[1].to, std::nullopt);
                EXPECT_EQ(kept[1].priority, "2");
            }),
        fails<CreateDeviceResponse>("a priority that is a number", sms(R"([{"channel":"SMS","priority":1}])"),
                                    "registrationToken.smsDetails.multistrategyVMNs[0].priority"),
        fails<CreateDeviceResponse>("an element without a channel", sms(R"([{"priority":"1"}])"),
                                    "registrationToken.smsDetails.multistrategyVMNs[0].channel", kMissing),
        // Device validation.
        decodes<ValidateDeviceModel>(
            "1.0 where an integer is expected; odd keys; an empty senderId",
            R"({"deleteRedisResponse":1.0,"senderId":[],"customer":{"editedVpaCount":2e0,"store":{"oldOs":"15","notificationFor24hr":true}},
                "registrationToken":{"id":"RID","verified":true,"DeviceId":"D1","deviceId":"ignored"}})",
            [](const ValidateDeviceModel& r) {
                // 1.0 here and 2e0 on the next line are whole numbers, so both read as integers.
                // The 1.5 in a later case is refused.
                EXPECT_EQ(r.deleteRedisResponse, 1);
                EXPECT_EQ(r.customer->editedVpaCount, 2);
                // The key is "oldOs" while the member is oldOS. Keys match by exact letters, so
                // renaming a member must not change the key it is read from.
                EXPECT_EQ(r.customer->store->oldOS, "15");
                EXPECT_EQ(r.customer->store->notificationFor24Hr, true);
                // An empty list is a value and must not turn into an absent one.
                EXPECT_EQ(r.senderId, std::vector<std::string>{});
                // The answer has both "DeviceId" and "deviceId", and only the first is the key
                // that is read.
                EXPECT_EQ(r.registrationToken->deviceID, "D1");
            }),
        fails<ValidateDeviceModel>("1.5 where an integer is expected", R"({"deleteRedisResponse":1.5})",
                                   "deleteRedisResponse"),
        fails<ValidateDeviceModel>("an integer given as text", R"({"deleteRedisResponse":"1"})",
                                   "deleteRedisResponse"),
        fails<ValidateDeviceModel>("true/false given as a number", R"({"customer":{"isBlocked":1}})",
                                   "customer.isBlocked"),
        // Keys and token.
        decodes<ListKeysModel>("npciKeys null; keysLiteX in its own letter case only",
                               R"({"npciKeys":null,"error":false})",
                               [](const ListKeysModel& r) { EXPECT_FALSE(r.npciKeys); }),
        decodes<ListKeysModel>("keysLiteX matched exactly",
                               R"({"npciKeys":{"keyslitex":"x","keysLiteX":"y"}})",
                               [](const ListKeysModel& r) { EXPECT_EQ(r.npciKeys->keysLiteX, "y"); }),
        fails<ListKeysModel>("an error given as text", R"({"error":"false"})", "error"),
        decodes<FetchTokenModel>("an empty npciToken", R"({"npciToken":{}})",
                                 [](const FetchTokenModel& r) { EXPECT_EQ(r.npciToken, Token{}); }),
        // Banks.
        decodes<ListBanksModel>(R"("FORMAT3|FORMAT1" decodes)",
                                bank(R"("mobRegFormat":"FORMAT3|FORMAT1","active":"Y")"),
                                [](const ListBanksModel& r) {
                                    // The text with the bar is one enumerator of its own and is
                                    // not split into two formats, which is why the variant with a
                                    // space after the bar fails.
                                    EXPECT_EQ(r.banks[0].mobRegFormat, MobRegFormat::format3Format1);
                                    EXPECT_EQ(r.banks[0].active, Active::y);
                                }),
        fails<ListBanksModel>(R"("FORMAT3| FORMAT1" fails)", bank(R"("mobRegFormat":"FORMAT3| FORMAT1")"),
                              "banks[0].mobRegFormat"),
        fails<ListBanksModel>(R"(active "y" fails)", bank(R"("active":"y")"), "banks[0].active"),
        decodes<ListBanksModel>("active null is absent", bank(R"("active":null)"),
                                [](const ListBanksModel& r) { EXPECT_FALSE(r.banks[0].active); }),
        fails<ListBanksModel>("missing banks", R"({"error":false})", "banks", kMissing),
        fails<ListBanksModel>("banks null", R"({"banks":null})", "banks", kMissing),
        decodes<ListBanksModel>("banks empty", R"({"banks":[]})",
                                [](const ListBanksModel& r) { EXPECT_TRUE(r.banks.empty()); }),
        decodes<ListBanksModel>(
            "Versions and XHcount in their own letter case only",
            R"({"banks":[{"versionSupported":{"versions":[]}},{"versionSupported":{"Versions":[{"no":"2"}]}}],
                "featuresStatus":{"xhcount":"1"}})",
            [](const ListBanksModel& r) {
                // The first bank spells the key "versions", which is an unknown key, so the member
                // stays absent and the decode still succeeds.
                EXPECT_FALSE(r.banks[0].versionSupported->versions);
                EXPECT_EQ(r.banks[1].versionSupported->versions->at(0).no, "2");
                // The same rule on another record: "xhcount" is not "XHcount" and is ignored.
                EXPECT_FALSE(r.featuresStatus->xHcount);
            }),
        // Accounts.
        decodes<AccountsModel>("odd account keys",
                               account(R"("default":true,"BankId":"7","CustomerId":"C","avlBal":"9",
                                                             "bankID":"no","credsAllow":[{"dLength":6.0}])"),
                               [](const AccountsModel& r) {
                                   const Account& a = r.accounts->at(0);
                                   // The key is "default", a reserved word in C++, so the member
                                   // needs another name.
                                   EXPECT_EQ(a.accountDefault, true);
                                   // The value comes from "BankId". The answer also has "bankID",
                                   // spelled like the member, and its "no" must not be picked up.
                                   EXPECT_EQ(a.bankID, "7");
                                   EXPECT_EQ(a.customerID, "C");
                                   EXPECT_EQ(a.avlBAL, "9");
                                   // 6.0 is whole and reads as 6, while "6" as text fails in the
                                   // next case.
                                   EXPECT_EQ(a.credsAllow->at(0).dLength, 6);
                               }),
        fails<AccountsModel>("dLength given as text", account(R"("credsAllow":[{"dLength":"6"}])"),
                             "accounts[0].credsAllow[0].dLength"),
        fails<AccountsModel>("mpinLength given as a number", account(R"("mpinLength":6)"),
                             "accounts[0].mpinLength"),
        decodes<AccountsModel>("accounts null", R"({"accounts":null})",
                               [](const AccountsModel& r) { EXPECT_FALSE(r.accounts); }),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handed handed = throughHandler(envelopeWith(c.inner));
        // Has to hold before the check runs, since with no call the reply would be empty and the
        // failure would look like a decoding fault.
        ASSERT_EQ(handed.calls, 1);
        // Expected for the failing cases too: the envelope around them is valid, and a fault in
        // the payload's text appears only when the record is decoded.
        ASSERT_TRUE(handed.success);
        EXPECT_EQ(handed.message, "");
        c.check(handed.reply);
    }
}

TEST(InAppUPIRecordsTest, APayloadWithoutAnAnswerOrWithTextThatIsNotJSONWithinTheLimitsFails) {
    // "code" 0 without data is a success that carries no answer.
    Handed bare = throughHandler(json{{"code", 0}});
    EXPECT_TRUE(bare.success);
    // The handler reports success and hands over no payload, so the record's decode is where the
    // lack of an answer becomes an error.
    EXPECT_FALSE(bare.reply);
    EXPECT_EQ(ListKeysModel::decode(bare.reply).error().message, kMissing);
    // Here the payload exists but has no "data" text, and it gives the same message as having no
    // payload at all.
    EXPECT_EQ(ListKeysModel::decode(
                  throughHandler(json{{"code", 0}, {"data", {{"bhimRes", json::object()}}}}).reply)
                  .error()
                  .message,
              kMissing);

    // The object around them adds a level, so these 64 nested lists reach a depth of 65, against
    // 63 for the 62 lists in the allowed text below.
    std::string deep = std::string(64, '[') + std::string(64, ']');
    for (const std::string& inner :
         {std::string("not json"), std::string("[]"), R"({"npciKeys":)" + deep + "}"}) {
        Handed handed = throughHandler(envelopeWith(inner));
        ASSERT_TRUE(handed.success);
        // Prints just the start of the text, since the nested one is mostly brackets.
        EXPECT_FALSE(ListKeysModel::decode(handed.reply).ok()) << inner.substr(0, 20);
    }
    // The deepest answer the limits allow still reads (as far as its record goes).
    std::string allowed =
        R"({"npciKeys":{"data":"k"},"extra":)" + std::string(62, '[') + std::string(62, ']') + "}";
    // The nesting sits under a key the record does not read, so the outcome depends on depth
    // alone.
    EXPECT_TRUE(ListKeysModel::decode(throughHandler(envelopeWith(allowed)).reply).ok());
}

// A payload's answer may hold the token or the registration id, and a payload may be dropped anywhere
// (an answer after its checkout has ended): its text is overwritten when the payload is destroyed or
// assigned over. Shown on a text short enough to lie inside the payload's own storage.
TEST(InAppUPIRecordsTest, APayloadWipesItsAnswerWhenItLetsItGo) {
    // At 13 characters it fits the buffer that common standard libraries keep inside std::string.
    // A longer text would move to the heap, where the scan of the object's own bytes could not
    // find it.
    const std::string answer = R"({"id":"RT-1"})";
    // Looks for the id in the raw bytes of the payload's storage instead of asking the object, so
    // it also works once the object is destroyed.
    auto holds = [](const unsigned char* storage) {
        const std::string_view bytes(reinterpret_cast<const char*>(storage), sizeof(BhimRes));
        return bytes.find("RT-1") != std::string_view::npos;
    };
    // Its text does not contain the id, so a match found after an assignment must be left over
    // from the old answer.
    const BhimRes other("K2", std::nullopt, "{}");
    // Three ways of letting an answer go: the destructor, copy assignment, and assignment from a
    // temporary. Each has to overwrite the old text.
    const std::pair<const char*, std::function<void(BhimRes&)>> endings[] = {
        {"destroyed", [](BhimRes& payload) { payload.~BhimRes(); }},
        {"assigned a copy", [&](BhimRes& payload) { payload = other; }},
        {"assigned a moved payload", [&](BhimRes& payload) { payload = BhimRes(other); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        // The test owns the bytes apart from the object, so they can still be looked at after the
        // destructor has run. alignas is needed because a plain byte array may not be aligned for
        // BhimRes.
        alignas(BhimRes) unsigned char storage[sizeof(BhimRes)];
        auto* payload = new (storage) BhimRes("K1", std::nullopt, answer);
        // Proves that the id really lies in these bytes to begin with. Without this, the check
        // after the ending would pass even if nothing were wiped.
        ASSERT_TRUE(holds(storage));
        end(*payload);
        EXPECT_FALSE(holds(storage));
        // After the destructor there is no object left to compare or to destroy a second time.
        if (std::string_view(name) != "destroyed") {
            // The wipe must not touch the new content: an assigned payload has to equal its
            // source.
            EXPECT_EQ(*payload, other);
            // An object made with placement new is not destroyed when its storage goes out of
            // scope, so the test has to do it.
            payload->~BhimRes();
        }
    }
}

}  // namespace
}  // namespace korvanta
