// The in-app UPI values that outlive a checkout: the kept bank and key lists in the user defaults
// (round trip across processes, what is written, what is not kept, undecodable entries), and the
// NPCI token and registration id in the keychain only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "InAppUPIStoreFixture.h"
#include "LogCapture.h"
#include "kit/Base64.h"
#include "kit/Dispatch.h"
#include "korvanta/InAppUPI/UPIHelper.h"
#include "korvanta/Models/FetchTokenModel.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/State/InAppUPIStore.h"

namespace korvanta {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class InAppUPIStoreTest : public testing::InAppUPIStoreFixture {};

// Built the same way in both processes of the round trip.
ListBanksModel keptBankList() {
    // Mixes set, absent and empty values: the second bank has only isRRB, the third has nothing,
    // and originalURL and reqParams are present but empty. error has to be false, since a list
    // with an error is not kept.
    ListBanksModel model;
    Bank first;
    first.id = "B001";
    first.active = Active::y;
    first.name = "HDFC Bank";
    first.commonAppEnabled = true;
    first.mobRegFormat = MobRegFormat::format3Format2;
    // The middle field is absent, so this version is written as no "2.0" and mandatory "N" and
    // nothing else.
    first.versionSupported = VersionSupported{std::vector<Version>{{"2.0", std::nullopt, "N"}}};
    Bank second;  // every field absent
    second.isRRB = false;
    model.banks = {first, second, Bank{}};
    model.featuresStatus = FeaturesStatus{true, std::nullopt, "0"};
    model.originalURL = "";
    model.reqParams = ReqParams{};
    model.error = false;
    model.message = "SUCCESS";
    return model;
}

// One value set, one absent and one empty, so a store that mixes up absent and empty fails the
// comparison.
NpciKeys keptKeys() { return NpciKeys{"PHhtbD4=", std::nullopt, ""}; }

// Reads the raw entry instead of going through the getters, so the tests see the written form. An
// absent key gives a JSON null, which equals none of the expected objects.
json storedJSON(std::string_view key) {
    auto bytes = kit::UserDefaults::standard()->dataForKey(key);
    if (!bytes) return json();
    return json::parse(bytes->begin(), bytes->end());
}

// A null at the top counts too, so storedJSON()'s answer for a missing entry fails the check
// instead of passing it.
bool holdsNull(const json& value) {
    if (value.is_null()) return true;
    if (value.is_structured())
        for (const auto& member : value)
            if (holdsNull(member)) return true;
    return false;
}

TEST(InAppUPIKeptListsTest, RoundTripEqualAcrossTwoProcesses) {
    // The child is a fresh run of this test that finds the parent's folder in the environment and
    // writes both lists; the parent reads them after the child has exited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kVariable = "KORVANTA_TEST_KEPT_LISTS_FOLDER";
    // Filled in the parent only; the child uses the inherited path and makes no folder of its own.
    std::optional<testing::TempFolder> own;
    fs::path folder;
    // The parent sets the variable before EXPECT_EXIT, and the child, which runs this test again
    // from its start, inherits it and so takes this branch.
    if (const char* inherited = std::getenv(kVariable)) {
        folder = inherited;
    } else {
        own.emplace();
        folder = own->path();
        setenv(kVariable, folder.c_str(), 1);
    }
    // Only the child runs the block, and it leaves through std::exit, with 0 only when the flush
    // succeeded. The parent never calls the setters, so the lists it reads below can only come
    // from the file.
    EXPECT_EXIT(
        {
            kit::UserDefaults::setStandardPath(folder / "defaults.json");
            setLastListBanksModel(keptBankList());
            setLastNpciKeys(keptKeys());
            std::exit(kit::UserDefaults::standard()->synchronize().ok() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Otherwise a repeated run in this process would take the old path for an inherited one and
    // skip making a folder.
    unsetenv(kVariable);

    kit::UserDefaults::setStandardPath(folder / "defaults.json");
    EXPECT_EQ(lastListBanksModel(), keptBankList());
    EXPECT_EQ(lastNpciKeys(), keptKeys());
    // This test has no fixture to reset the path, so it does so itself while the folder object is
    // still alive.
    kit::UserDefaults::setStandardPath(std::nullopt);
}

TEST_F(InAppUPIStoreTest, AbsentFieldsAreLeftOutAndTheEnumerationsWrittenAsTheirTexts) {
    setLastListBanksModel(keptBankList());
    const json banks = storedJSON(lastListBanksModelKey);
    EXPECT_FALSE(holdsNull(banks)) << banks;
    // nlohmann reads a braced list of pairs that start with a string as an object, so the extra
    // braces around the version make Versions an array of one object.
    EXPECT_EQ(banks["banks"][0],
              (json{{"id", "B001"},
                    {"active", "Y"},
                    {"name", "HDFC Bank"},
                    {"commonAppEnabled", true},
                    {"mobRegFormat", "FORMAT3|FORMAT2"},
                    {"versionSupported", {{"Versions", {{{"no", "2.0"}, {"mandatory", "N"}}}}}}}));
    EXPECT_EQ(banks["banks"][1], (json{{"isRRB", false}}));
    EXPECT_EQ(banks["banks"][2], json::object());
    EXPECT_EQ(banks["featuresStatus"], (json{{"mandate", true}, {"XHcount", "0"}}));
    EXPECT_EQ(banks["reqParams"], json::object());
    // keptBankList() leaves these three unset, so their keys must be missing altogether, unlike
    // reqParams, which is set but empty and is written as an empty object.
    for (const char* absent : {"timeout", "errorCode", "userMessage"})
        EXPECT_FALSE(banks.contains(absent)) << absent;

    setLastNpciKeys(keptKeys());
    EXPECT_EQ(storedJSON(lastNpciKeysKey), (json{{"data", "PHhtbD4="}, {"keysLiteX", ""}}));
}

TEST_F(InAppUPIStoreTest, AnUndecodableEntryReadsAsAbsentAndStaysUntilTheNextWrite) {
    auto defaults = kit::UserDefaults::standard();
    // In turn: an enumeration text in the wrong case (the written form is "Y"), a list without
    // banks, arrays nested 70 deep, a number where a text belongs, and bytes that are not JSON.
    const std::vector<std::pair<std::string_view, std::string>> entries = {
        {lastListBanksModelKey, R"({"banks":[{"active":"y"}]})"},
        {lastListBanksModelKey, R"({"error":false})"},
        {lastListBanksModelKey, std::string(70, '[') + std::string(70, ']')},
        {lastNpciKeysKey, R"({"data":5})"},
        {lastNpciKeysKey, "not json"},
    };
    for (const auto& [key, text] : entries) {
        const kit::Bytes bytes(text.begin(), text.end());
        defaults->setData(key, bytes);
        if (key == lastListBanksModelKey)
            EXPECT_FALSE(lastListBanksModel()) << text;
        else
            EXPECT_FALSE(lastNpciKeys()) << text;
        EXPECT_EQ(defaults->dataForKey(key), bytes) << "the entry was touched";
    }
    // A value of another kind under the key is no kept list either.
    defaults->setString(lastNpciKeysKey, R"({"data":"x"})");
    EXPECT_FALSE(lastNpciKeys());

    // The entry is a string value at this point, so the write also has to replace a value of
    // another kind.
    setLastNpciKeys(keptKeys());
    EXPECT_EQ(lastNpciKeys(), keptKeys());
}

TEST_F(InAppUPIStoreTest, ABankListWithAnErrorOrWithoutBanksIsNotKept) {
    // A good list is stored before each refused one, so the missing key shows that the refused
    // write also removed what was kept before.
    setLastListBanksModel(keptBankList());
    ListBanksModel failed = keptBankList();
    failed.error = true;
    setLastListBanksModel(failed);
    EXPECT_FALSE(kit::UserDefaults::standard()->hasKey(lastListBanksModelKey));

    setLastListBanksModel(keptBankList());
    setLastListBanksModel(ListBanksModel{});
    EXPECT_FALSE(kit::UserDefaults::standard()->hasKey(lastListBanksModelKey));

    // One kept by an earlier version is not used either.
    const std::string older = R"({"banks":[{"id":"B1"}],"error":true})";
    kit::UserDefaults::standard()->setData(lastListBanksModelKey, kit::Bytes(older.begin(), older.end()));
    // This entry went in past the setter and does hold a bank, so the getter has to check error on
    // its own.
    EXPECT_FALSE(lastListBanksModel());

    setLastListBanksModel(std::nullopt);
    EXPECT_FALSE(kit::UserDefaults::standard()->hasKey(lastListBanksModelKey));
}

TEST_F(InAppUPIStoreTest, TextThatCannotBeWrittenAsJSONRemovesTheEntry) {
    setLastNpciKeys(keptKeys());
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the text is not
    // valid UTF-8. The earlier keys must go too, rather than stay as if they were current.
    setLastNpciKeys(NpciKeys{std::string("\xC3\x28"), std::nullopt, std::nullopt});
    EXPECT_FALSE(kit::UserDefaults::standard()->hasKey(lastNpciKeysKey));
}

// ---- The two secrets ----

constexpr std::string_view kToken = "SzcjcFIyIXZYOUBtUTQkd0w4Xm5CMyZjVDYqelkxKGU=";
constexpr std::string_view kRegistrationId = "RID-8d3f0a51-registration";

// Every byte sequence a secret could be written as.
std::vector<std::string> formsOf(std::string_view secret) {
    // The order matters: the keychain check below takes index 1, the base64 form.
    const kit::Bytes bytes(secret.begin(), secret.end());
    return {std::string(secret), kit::base64Encoded(bytes)};
}

TEST_F(InAppUPIStoreTest, TheTokenAndRegistrationIdLiveOnlyInThePrivateKeychainFile) {
    setQuivoUPINPCIToken(kit::SensitiveString(kToken));
    setQuivoUPIRegistrationToken(kit::SensitiveString(kRegistrationId));
    // An unrelated value gives the defaults something to write, so the scan below does not depend
    // on the secrets for a file to search.
    kit::UserDefaults::standard()->setString("QUIVO_UPI_MOBILE_NUMBER", "9876543210");
    ASSERT_TRUE(kit::UserDefaults::standard()->synchronize().ok());

    EXPECT_EQ(quivoUPINPCIToken(), kit::SensitiveString(kToken));
    EXPECT_EQ(quivoUPIRegistrationToken(), kit::SensitiveString(kRegistrationId));
    struct stat info {};
    ASSERT_EQ(::stat(keychainFile().c_str(), &info), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // Held in the keychain file, and in no other file of the folder.
    const std::string keychain = contentsOf(keychainFile());
    // The keychain file holds the token in its base64 form, so that is the form looked for.
    EXPECT_NE(keychain.find(formsOf(kToken)[1]), std::string::npos);
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
        if (!entry.is_regular_file() || entry.path() == keychainFile()) continue;
        const std::string text = contentsOf(entry.path());
        for (std::string_view secret : {kToken, kRegistrationId})
            for (const std::string& form : formsOf(secret))
                EXPECT_EQ(text.find(form), std::string::npos) << entry.path() << " holds a secret";
    }

    // An empty token is a value of its own; absent removes.
    setQuivoUPINPCIToken(kit::SensitiveString(""));
    EXPECT_EQ(quivoUPINPCIToken(), kit::SensitiveString(""));
    setQuivoUPINPCIToken(std::nullopt);
    EXPECT_FALSE(quivoUPINPCIToken());
    // Both secrets share one keychain file, so removing the token must leave the other item alone.
    EXPECT_EQ(quivoUPIRegistrationToken(), kit::SensitiveString(kRegistrationId));
}

TEST_F(InAppUPIStoreTest, AnOlderUserDefaultsEntryIsMovedToTheKeychainOnce) {
    auto defaults = kit::UserDefaults::standard();
    defaults->setString(quivoUPINPCITokenKey, kToken);
    defaults->setString(quivoUPIRegistrationTokenKey, kRegistrationId);
    ASSERT_TRUE(defaults->synchronize().ok());
    // Shows that the token really is in the file first, so not finding it later means it was
    // removed.
    ASSERT_NE(contentsOf(defaultsFile()).find(kToken), std::string::npos);

    // Reading is what moves an entry: each getter puts the older value in the keychain and drops
    // it from the defaults.
    EXPECT_EQ(quivoUPINPCIToken(), kit::SensitiveString(kToken));
    EXPECT_EQ(quivoUPIRegistrationToken(), kit::SensitiveString(kRegistrationId));
    ASSERT_TRUE(defaults->synchronize().ok());
    EXPECT_FALSE(defaults->hasKey(quivoUPINPCITokenKey));
    EXPECT_FALSE(defaults->hasKey(quivoUPIRegistrationTokenKey));
    EXPECT_EQ(contentsOf(defaultsFile()).find(kToken), std::string::npos);
    EXPECT_EQ(contentsOf(defaultsFile()).find(kRegistrationId), std::string::npos);

    // Moved once: a later change in the keychain is what is read, and a stale older entry found
    // beside a keychain item is dropped, not moved over it.
    setQuivoUPINPCIToken(kit::SensitiveString("bmV3"));
    defaults->setString(quivoUPINPCITokenKey, "stale");
    EXPECT_EQ(quivoUPINPCIToken(), kit::SensitiveString("bmV3"));
    EXPECT_FALSE(defaults->hasKey(quivoUPINPCITokenKey));
}

TEST_F(InAppUPIStoreTest, AnOlderEntryStaysWhereItIsWhileTheKeychainCannotBeWritten) {
    fs::create_directories(keychainFile());  // a folder in place of the file: nothing can be written
    kit::UserDefaults::standard()->setString(quivoUPINPCITokenKey, kToken);
    // A token that could not be moved is reported as absent, not handed out from the defaults, and
    // the entry is left for a later read to try again.
    EXPECT_FALSE(quivoUPINPCIToken());
    EXPECT_EQ(kit::UserDefaults::standard()->stringForKey(quivoUPINPCITokenKey), kToken);

    // fs::remove takes away a folder only when it is empty, so this also relies on the failed
    // write having left nothing inside.
    fs::remove(keychainFile());
    EXPECT_EQ(quivoUPINPCIToken(), kit::SensitiveString(kToken));
    EXPECT_FALSE(kit::UserDefaults::standard()->hasKey(quivoUPINPCITokenKey));
}

TEST_F(InAppUPIStoreTest, NothingTheProcessWritesHoldsTheTokenOrTheRegistrationId) {
    testing::LogCapture capture;
    ASSERT_TRUE(capture.capturing());
    // Planted as an older entry so that the move to the keychain also runs while output is
    // captured.
    kit::UserDefaults::standard()->setString(quivoUPIRegistrationTokenKey, kRegistrationId);
    EXPECT_EQ(quivoUPIRegistrationToken(), kit::SensitiveString(kRegistrationId));  // moved

    // The token answer read as the flow reads it, kept, and used for credentials, one of which fails.
    const json inner{{"error", false}, {"npciToken", {{"token", kToken}}}};
    // The inner answer travels as a JSON text inside the data field, not as a nested object, hence
    // a dump() for each level.
    const json envelope{{"code", 0}, {"data", {{"bhimRes", {{"data", inner.dump()}}}}}};
    const std::string text = envelope.dump();
    std::optional<BhimRes> reply;
    // reply is read right after this call, so the completion has to run before the call returns.
    ServiceInterface::shared()->handleInAppUPIResponse(
        true, envelope, kit::Bytes(text.begin(), text.end()),
        [&](bool, std::optional<BhimRes> payload, std::string) { reply = std::move(payload); });
    auto token = FetchTokenModel::decode(reply);
    ASSERT_TRUE(token.ok());
    setQuivoUPINPCIToken(kit::SensitiveString(*token->npciToken->token));
    const auto stored = quivoUPINPCIToken();
    ASSERT_TRUE(stored);
    // Only the length is compared; the call is here to put the stored token through the credential
    // code during the capture.
    EXPECT_EQ(UPIHelper::populateHMACWithAppId("com.velmont.indiasdk", "9876543210", *stored, "D1",
                                               UPIHelper::getBase64EncodedRandomString())
                  .size(),
              108u);
    // This refusal also logs the "AES-GCM Error:" line that the check on the log looks for.
    EXPECT_EQ(UPIHelper::generateTrustCredWithTrust("trust", *stored, "short"), "");  // a refused nonce
    // Flushed after the move and the token write, so the defaults file searched below is in its
    // final state.
    ASSERT_TRUE(kit::UserDefaults::standard()->synchronize().ok());
    const std::string log = capture.finish();

    // Without this line, an empty capture would pass each search that follows.
    EXPECT_NE(log.find("AES-GCM Error:"), std::string::npos) << "the capture saw nothing";
    for (std::string_view secret : {kToken, kRegistrationId})
        for (const std::string& form : formsOf(secret)) {
            EXPECT_EQ(log.find(form), std::string::npos) << "the output holds a secret";
            EXPECT_EQ(contentsOf(defaultsFile()).find(form), std::string::npos)
                << "the defaults hold a secret";
        }
}

}  // namespace
}  // namespace korvanta
