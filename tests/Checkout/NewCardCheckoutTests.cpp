// Whole new-card checkouts against the local gateway's card scenario, driven by the demo's script
// runner as a customer would: the card row of the option list, the card typed key by key into the
// real card screen, the lookup, EMI-plan and charge requests as the gateway sees them, pay, the bank
// page and the host's one result. The transaction form's card fields must decrypt to what was typed,
// a standing instruction the merchant requires posts nothing until the customer consents, and nothing
// the process writes meanwhile may hold the clear number or CVV.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Checkout/StartFixture.h"
#include "LogCapture.h"
#include "Settle.h"
#include "gateway/PaymentPages.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "kit/AlertController.h"
#include "kit/Base64.h"
#include "kit/Calendar.h"
#include "kit/Keychain.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

constexpr const char* lookupPath = "/TransKorvanta/v4/validateCard";
constexpr const char* emiPath = "/TransKorvanta/v4/getEmiPlans";

// The value of `name` in a form body, form-decoded; none when the body has no such field.
std::optional<std::string> formField(const std::string& body, const std::string& name) {
    for (const auto& field : gateway::parseFormBody(body))
        if (field.first == name) return field.second;
    return std::nullopt;
}

class NewCardCheckoutTest : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        keptKey = gatewayPublicKeyPEM();
        // Card fields the gateway can decrypt, and so check.
        setGatewayPublicKeyPEM(gateway.cardPublicKeyPEM());
        // 15 March 2026: the expiries typed below are in the future.
        kit::setManualDate(std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12));
        gateway::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.applyFile(gateway::scenarioDocument("cards/new-card"), &error)) << error;
        for (const auto& path : scenario.paths()) gateway.setDefault(path, *scenario.take(path));
    }
    void TearDown() override {
        if (screen) screen->paymentWebViewHost().closePaymentWebView();
        StartFixture::TearDown();
        kit::setManualDate(std::nullopt);
        setGatewayPublicKeyPEM(keptKey);
    }

    bool waitFor(const std::function<bool()>& predicate) {
        return kit::MainQueue::shared().runUntil(predicate, hangSeconds);
    }
    bool bankPageShown() const {
        const auto& page = screen->paymentWebViewHost().webView();
        return page && page->url() == gateway.origin() + "/transaction/bank" && !page->isLoading();
    }
    // The paths of the card requests the gateway received, in arrival order.
    std::vector<std::string> cardRequestPaths() const {
        std::vector<std::string> out;
        for (const auto& request : gateway.requests())
            if (request.path == lookupPath || request.path == emiPath || request.path == chargePath)
                out.push_back(request.path);
        return out;
    }
    std::string body(const char* path) const {
        auto requests = gateway.requests(path);
        return requests.empty() ? "" : requests.back().body;
    }
    // The clear text of an encrypted card field of a body (escaped once more by the form, then
    // Base64 escaped as a card field); none when absent or not decrypting.
    std::optional<std::string> decrypted(const std::string& body, const std::string& name) {
        auto value = formField(body, name);
        return value ? gateway.decryptCardField(*value) : std::nullopt;
    }

    // A new checkout paid with the Visa test card up to the bank page; the transaction forms the
    // gateway decrypted.
    std::vector<gateway::TransactionRecord> payWithTheTestCard() {
        startCheckout(baseOrder());
        EXPECT_TRUE(screen && screen->timer) << "no first step";
        if (!screen) return {};
        EXPECT_EQ(runScript("select tableView 0\ntype cardNumberTF 4111111111111111\n"
                            "type monthAndYearTF 0530\ntype cvvTF 123\ntap payBtn\n"),
                  "");
        EXPECT_TRUE(waitFor([&] { return bankPageShown(); })) << "no bank page";
        return gateway.transactions();
    }

    std::string keptKey;
};

TEST_F(NewCardCheckoutTest, ATypedCardIsLookedUpPricedAndPaidEncrypted) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    // The option list: cards first, then net banking.
    EXPECT_EQ(runScript("select tableView 0\n"), "");
    ASSERT_TRUE(screen->cardFlow().cardVC) << "the card row did not open the card screen";
    auto card = screen->cardFlow().cardVC;
    EXPECT_FALSE(screen->payBtn.lock()->isEnabled());

    // The BIN first: the lookup answers while the customer types on.
    EXPECT_EQ(runScript("type cardNumberTF 411111\n"), "");
    EXPECT_EQ(runScript("type cardNumberTF 1111111111\n"), "");
    EXPECT_EQ(card->cardNumberTF.lock()->text(), "4111 1111 1111 1111");
    // One lookup, at the BIN length, of exactly the digits typed so far; then the EMI plans and the
    // charge of the whole number, which travels encrypted only.
    EXPECT_EQ(cardRequestPaths(), (std::vector<std::string>{lookupPath, emiPath, chargePath}));
    EXPECT_EQ(formField(body(lookupPath), "cardNumber"), "411111");
    EXPECT_EQ(decrypted(body(emiPath), "cardNumber"), "4111111111111111");
    const std::string charge = body(chargePath);
    EXPECT_NE(charge.find("&cardName=Visa&cardType=&"), std::string::npos) << charge;
    EXPECT_EQ(decrypted(charge, "cardNumber"), "4111111111111111");
    for (const char* path : {emiPath, chargePath})
        EXPECT_EQ(body(path).find("4111111111111111"), std::string::npos) << path;
    // The lookup's brand and the charge's verdict.
    EXPECT_EQ(card->debitOrCreditCardName, "visa");
    EXPECT_TRUE(card->isValidCardNumber);
    EXPECT_EQ(card->cardNumberErrorLbl.lock()->text(), "");

    EXPECT_EQ(runScript("type monthAndYearTF 0530\ntype cvvTF 123\ntype nameOnCardTF Rahul Sharma\n"), "");
    ASSERT_TRUE(screen->payBtn.lock()->isEnabled());
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_TRUE(waitFor([&] { return bankPageShown(); })) << "no bank page";
    EXPECT_EQ(gateway.requests(chargePath).size(), 1u) << "pay priced the card again";

    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    const auto& form = transactions.front();
    EXPECT_EQ(form.problem, "");
    EXPECT_EQ(form.cardNumber, "4111111111111111");
    EXPECT_EQ(form.cvv, "123");
    EXPECT_EQ(form.expiryMonth, "5");
    EXPECT_EQ(form.expiryYear, "2030");
    EXPECT_EQ(form.field("card_holder_name"), "Rahul Sharma");
    // A new card is told apart by its number alone; the untouched tokenisation box sends nothing.
    for (const char* empty : {"payment_option", "card_type", "card_name"}) EXPECT_EQ(form.field(empty), "");
    EXPECT_EQ(form.field("saveCard"), std::nullopt);
    const std::string sent = body(transactionPath);
    EXPECT_EQ(sent.find("4111111111111111"), std::string::npos);
    // Encrypted, the clear values are gone from the checkout.
    EXPECT_TRUE(screen->session().transaction().cardNumber.empty());
    EXPECT_TRUE(screen->session().transaction().cardCVV.empty());

    EXPECT_EQ(runScript("tap pay\n"), "");
    ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
    kit::MainQueue::shared().runFor(1);
    waitUntilSettled(gateway);
    EXPECT_TRUE(result().contains("encResp")) << result();
}

TEST_F(NewCardCheckoutTest, TheChargeTakesTheOrdersAmountAndTheCardsBrandAndDeclinesTheTestCards) {
    startCheckout(orderWith([](KorvantaOrder& order) { order.amount = "250.50"; }));
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    EXPECT_EQ(runScript("select tableView 0\n"), "");
    ASSERT_TRUE(screen->cardFlow().cardVC);
    auto card = screen->cardFlow().cardVC;
    const struct {
        const char* number;
        const char* brand;  // as the card screen keeps it: the lookup's, lower-cased by a charge
        const char* error;  // under the number; empty when the card is priced
    } cases[] = {
        {"5555555555554444", "mastercard", ""},
        {"378282246310005", "amex", ""},
        {"4000000000000002", "Visa", "The card was declined by its bank"},
        {"5105105105105100", "MasterCard", "The card was declined by its bank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The BIN first, so that the lookup's length applies to the whole number.
        const std::string number = c.number;
        EXPECT_EQ(runScript("type cardNumberTF " + number.substr(0, 6) + "\n"), "");
        EXPECT_EQ(runScript("type cardNumberTF " + number.substr(6) + "\n"), "");
        EXPECT_EQ(decrypted(body(chargePath), "cardNumber"), c.number);
        EXPECT_EQ(card->debitOrCreditCardName, c.brand);
        EXPECT_EQ(card->cardNumberErrorLbl.lock()->text(), c.error);
        EXPECT_EQ(card->isValidCardNumber, std::string(c.error).empty());
        if (std::string(c.error).empty()) {
            EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 250.50");
            ASSERT_TRUE(screen->session().viewDetailsDict());
            EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "250.50");
        }
        EXPECT_EQ(runScript("clear cardNumberTF\n"), "");
    }
}

// A number is whole only at a length its brand allows and, once the lookup has answered, at the
// lookup's length (the gateway's Visa and MasterCard take 16 digits), whether the lookup answered
// before the last digits were typed or after them; a lookup that answers checks the number again.
TEST_F(NewCardCheckoutTest, OnlyAWholeNumberIsPricedAndPaid) {
    const struct {
        const char* name;
        std::vector<std::string> typing;  // one keystroke run each; a lookup answers between runs
        bool payable;
    } cases[] = {
        {"14-digit Visa, lookup answered first", {"411111", "11111114"}, false},
        {"14-digit Visa, lookup answered after", {"41111111111114"}, false},
        // The brand table allows 14 digits for MasterCard: the lookup's 16 takes that back.
        {"14-digit MasterCard, lookup answered after", {"51051051051051"}, false},
        {"16-digit Visa, lookup answered first", {"411111", "1111111111"}, true},
        {"16-digit Visa, lookup answered after", {"4111111111111111"}, true},
        // No brand of the table knows "2000": whole once the lookup gives its length.
        {"16 digits of an unknown prefix, lookup answered after", {"2000000000000006"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCheckout(baseOrder());
        ASSERT_TRUE(screen);
        EXPECT_EQ(runScript("select tableView 0\n"), "");
        ASSERT_TRUE(screen->cardFlow().cardVC);
        for (const auto& run : c.typing) EXPECT_EQ(runScript("type cardNumberTF " + run + "\n"), "");
        EXPECT_EQ(gateway.requests(lookupPath).size(), 1u);
        EXPECT_EQ(runScript("type monthAndYearTF 0530\ntype cvvTF 123\ntype nameOnCardTF R Sharma\n"), "");
        EXPECT_EQ(screen->payBtn.lock()->isEnabled(), c.payable);
        EXPECT_EQ(screen->cardFlow().cardVC->isFormComplete(), c.payable);
        EXPECT_EQ(screen->cardFlow().cardVC->validateCardDetails(), c.payable);
        if (!c.payable) {
            // Pay with the button forced on: the pay-time check refuses the number, nothing posts.
            screen->payBtn.lock()->setEnabled(true);
            EXPECT_EQ(runScript("tap payBtn\n"), "");
            EXPECT_TRUE(gateway.transactions().empty());
            EXPECT_EQ(screen->cardFlow().cardVC->cardNumberErrorLbl.lock()->text(),
                      localized("ENTER_VALID_CARD_NUMBER"));
        }
        if (std::string(c.name).starts_with("14-digit Visa")) {
            EXPECT_TRUE(gateway.requests(chargePath).empty()) << "a short Visa was priced";
        }

        host = std::make_shared<RecordingHost>();
        merchantScreen->dismiss(false);
        checkout.reset();
        screen.reset();
        waitUntilSettled(gateway);
        gateway.clearRequests();
    }
}

TEST_F(NewCardCheckoutTest, AStandingInstructionNeedsTheCustomersConsentBeforeAnythingIsPosted) {
    // The merchant allows standing instructions and takes no card payment without one ("n").
    std::ifstream in(gateway::scenarioDocument("cards/new-card"));
    auto document = nlohmann::json::parse(in);
    auto& settings = document.at(settingsPath).at("body").at("data").at("MerchantSettings");
    settings["allowSI"] = "Y";
    settings["nonSiTransaction"] = "n";
    gateway.setDefault(settingsPath, gateway::Reply::json(document.at(settingsPath).at("body").dump()));
    const SIInfo si = twelveMonthInstruction();
    startCheckout(orderWith([&](KorvantaOrder& order) { order.siInfo = si; }));
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    EXPECT_EQ(runScript("select tableView 0\n"), "");
    ASSERT_TRUE(screen->cardFlow().cardVC);
    auto card = screen->cardFlow().cardVC;
    EXPECT_FALSE(card->siHolderV.lock()->isHidden());
    EXPECT_TRUE(card->tokenizeCardHolderV.lock()->isHidden());
    EXPECT_EQ(card->siMsgLbl.lock()->text(),
              localized("ENABLE_RECURR_PAYMENT") + " INR 500.00 " + localized("FOR") + " 12 MONTH.");

    EXPECT_EQ(runScript("type cardNumberTF 411111\ntype cardNumberTF 1111111111\ntype monthAndYearTF 0530\n"
                        "type cvvTF 123\n"),
              "");
    ASSERT_TRUE(screen->payBtn.lock()->isEnabled());
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    std::shared_ptr<kit::ViewController> front = merchantScreen;
    while (auto next = front->presentedViewController()) front = next;
    auto alert = std::dynamic_pointer_cast<kit::AlertController>(front);
    ASSERT_TRUE(alert) << "no consent alert";
    EXPECT_EQ(alert->message(), localized("CONSENT_FOR_SI"));
    EXPECT_EQ(runScript("alert " + localized("OKAY") + "\n"), "");
    EXPECT_TRUE(gateway.requests(transactionPath).empty());

    // Consent given, the instruction goes with the card.
    EXPECT_EQ(runScript("tap sibtn\ntap payBtn\n"), "");
    ASSERT_TRUE(waitFor([&] { return bankPageShown(); })) << "no bank page";
    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    const auto& form = transactions.front();
    EXPECT_EQ(form.problem, "");
    EXPECT_EQ(form.cardNumber, "4111111111111111");
    EXPECT_EQ(form.field("saveSiDetails"), "Y");
    EXPECT_EQ(form.field("si_type"), "FIXED");
    EXPECT_EQ(form.field("si_amount"), "500.00");
    EXPECT_EQ(form.field("non_si_transaction"), "n");
}

// The keychain only caches the configured key: a key planted in its file under the gateway key's tag
// would let whoever planted it read the card.
TEST_F(NewCardCheckoutTest, AKeyPlantedInTheKeychainIsReplacedAndNeverEncryptsTheCard) {
    const std::string tag = RSAUtils::publicKeyTag(gateway.cardPublicKeyPEM());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> planted(EVP_RSA_gen(1024), &EVP_PKEY_free);
    unsigned char* der = nullptr;
    const int length = i2d_PublicKey(planted.get(), &der);
    ASSERT_GT(length, 0);
    const kit::Bytes plantedKey(der, der + length);
    OPENSSL_free(der);
    const auto keychainFile = kit::Keychain::standardPath();
    std::ofstream(keychainFile) << nlohmann::json{{"keys",
                                                   {{{"tag", tag},
                                                     {"type", "RSA"},
                                                     {"class", "public"},
                                                     {"data", kit::base64Encoded(plantedKey)}}}}}
                                       .dump();

    const auto transactions = payWithTheTestCard();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions.front().problem, "");
    EXPECT_EQ(transactions.front().cardNumber, "4111111111111111");
    EXPECT_EQ(transactions.front().cvv, "123");
    // The gateway's key took the planted one's place.
    const auto stored = kit::Keychain(keychainFile).copyKey(tag);
    ASSERT_TRUE(stored);
    const kit::Bytes configured = **RSAUtils::stripPublicKeyHeader(
        *kit::base64Decoded(RSAUtils::cleanedPublicKeyPEM(gateway.cardPublicKeyPEM())));
    EXPECT_TRUE(*stored == *kit::RSAPublicKey::fromPKCS1(configured));
    EXPECT_FALSE(*stored == *kit::RSAPublicKey::fromPKCS1(plantedKey));
}

// A config folder that cannot be written costs the keychain's cache and the stored defaults, never
// the payment. Root writes into any read-only folder, so the folder here sits under a regular file,
// where nobody can make it.
TEST_F(NewCardCheckoutTest, ACardPaymentGoesThroughWhenTheConfigFolderCannotBeWritten) {
    std::ofstream(folder / "not-a-folder") << "a file where the config folder's parent should be";
    kit::UserDefaults::setStandardPath(folder / "not-a-folder" / "korvanta" / "defaults.json");
    ASSERT_FALSE(kit::FileManager::createDirectory(kit::Keychain::standardPath().parent_path()).ok());

    const auto transactions = payWithTheTestCard();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions.front().problem, "");
    EXPECT_EQ(transactions.front().cardNumber, "4111111111111111");
    EXPECT_EQ(transactions.front().cvv, "123");
    EXPECT_FALSE(std::filesystem::exists(kit::Keychain::standardPath()));
}

TEST_F(NewCardCheckoutTest, NothingWrittenDuringACardCheckoutHoldsTheNumberOrCvv) {
    // An Amex (15 digits, a 4-digit CVV), after a number the gateway does not know and one whose
    // check digit is wrong: the failure paths write more than the happy one.
    const std::string number = "378282246310005";
    const std::string cvv = "7391";
    const std::vector<std::string> secrets = {number,
                                              "3782 822463 10005",
                                              "3782 8224 6310 005",
                                              "9111111111111111",
                                              "9111 1111 1111 1111",
                                              "378282246310006",
                                              "3782 8224 6310 006"};
    std::string failures;
    std::string written;
    // What the screen said on the way; asserted once the capture is over.
    std::string unknownCardError, shortCvvError;
    auto errorOf = [&](std::weak_ptr<kit::Label> CardViewController::*label) {
        return screen && screen->cardFlow().cardVC ? ((*screen->cardFlow().cardVC).*label).lock()->text()
                                                   : "<no card screen>";
    };
    {
        LogCapture capture;
        ASSERT_TRUE(capture.capturing());
        startCheckout(baseOrder());
        failures += runScript("select tableView 0\n");
        failures += runScript("type cardNumberTF 911111\n");
        unknownCardError = errorOf(&CardViewController::cardNumberErrorLbl);
        failures += runScript("type cardNumberTF 1111111111\nclear cardNumberTF\n");
        failures += runScript("type cardNumberTF 378282246310006\nclear cardNumberTF\n");
        failures += runScript("type cardNumberTF " + number + "\ntype monthAndYearTF 0530\n");
        failures += runScript("type cvvTF 739\ntype nameOnCardTF R Sharma\n");
        shortCvvError = errorOf(&CardViewController::cvvErrorLbl);
        failures += runScript("clear cvvTF\n");
        failures += runScript("type cvvTF " + cvv + "\ntype nameOnCardTF a\ntap payBtn\n");
        if (screen) waitFor([&] { return bankPageShown(); });
        failures += runScript("tap pay\n");
        waitFor([&] { return !host->responses.empty(); });
        kit::MainQueue::shared().runFor(1);
        waitUntilSettled(gateway);
        // The capture sees both descriptors.
        std::fprintf(stderr, "capture check: stderr\n");
        std::cout << "capture check: stdout" << std::endl;
        written = capture.finish();
    }
    EXPECT_EQ(failures, "");
    // The gateway knows no card starting with 9 ("NO DETAILS FOUND"), and an Amex takes a 4-digit CVV.
    EXPECT_EQ(unknownCardError, localized("ENTER_VALID_CARD_NUMBER"));
    EXPECT_EQ(shortCvvError, localized("ENTER_VALID_CVV"));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(result().contains("encResp")) << result();
    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions.front().cardNumber, number);
    EXPECT_EQ(transactions.front().cvv, cvv);
    EXPECT_NE(written.find("capture check: stderr\n"), std::string::npos);
    EXPECT_NE(written.find("capture check: stdout\n"), std::string::npos);

    std::istringstream lines(written);
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        for (const auto& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos)
                << "line " << lineNumber << " holds a card number";
        // The CVV as a number of its own, not as digits inside a longer one.
        for (size_t at = line.find(cvv); at != std::string::npos; at = line.find(cvv, at + 1)) {
            const bool digitBefore = at > 0 && std::isdigit(static_cast<unsigned char>(line[at - 1]));
            const size_t end = at + cvv.size();
            const bool digitAfter = end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]));
            EXPECT_TRUE(digitBefore || digitAfter) << "line " << lineNumber << " holds the CVV";
        }
    }
}

}  // namespace
}  // namespace korvanta::testing
