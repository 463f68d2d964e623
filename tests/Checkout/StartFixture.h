// StartFixture: a whole checkout started from KorvantaViewController against the in-process local
// gateway over loopback TLS, with small settings and payment-options replies to vary per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "Checkout/CheckoutFixture.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "kit/Dispatch.h"
#include "kit/ViewController.h"
#include "kit/Window.h"
#include "kit/web/WebView.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Public/Internal/KorvantaViewController.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta::testing {

inline constexpr const char* settingsPath = "/TransKorvanta/v4/getMerchantSetting";
inline constexpr const char* optionsPath = "/TransKorvanta/v4/getPaymentOptions";
inline constexpr const char* chargePath = "/TransKorvanta/v4/getchargeToCustomer";
inline constexpr const char* transactionPath = "/transaction/initTrans";

// A card field's value in a recorded body, replaced by "ENC" when present: the encryption is
// randomised, so its bytes are checked by decrypting them instead.
inline std::string maskCardFields(std::string body) {
    for (const std::string key : {"&card_number=", "&cvv_number=", "&expiry_month=", "&expiry_year="}) {
        const size_t at = body.find(key);
        if (at == std::string::npos) continue;
        const size_t start = at + key.size();
        const size_t end = std::min(body.find('&', start), body.size());
        if (end > start) body.replace(start, end - start, "ENC");
    }
    return body;
}

// A merchant who allows 1 to 100000, no login, no address forms, 15 minutes.
inline nlohmann::json plainSettings() {
    return {{"regId", "2148853"},
            {"orderId", "KRV-1001"},
            {"minTransactionAmt", "1"},
            {"maxTransactionAmt", "100000"},
            {"settingVault", "Y"},
            {"settingFeeCharged", "merchant"},
            {"timer", 15},
            {"setting_one_click", "N"},
            {"settingBillingAddr", "N"},
            {"settingShippingAddr", "N"},
            {"billing_email", "buyer@example.com"}};
}

inline std::string settingsReply(const nlohmann::json& settings) {
    return nlohmann::json{{"code", 0}, {"message", "SUCCESS"}, {"data", {{"MerchantSettings", settings}}}}
        .dump();
}

inline nlohmann::json instrument(const std::string& type, const std::string& name,
                                 const std::string& position) {
    return {{"pay_opt_type", type},
            {"card_name", name},
            {"pay_opt_disp_order", position},
            {"card_disp_order", "1"}};
}

// Cards, banks and wallets, with the credit cards listed after the debit cards.
inline nlohmann::json plainOptionMap() {
    return {{"OPTCRDC", {instrument("OPTCRDC", "Visa", "2")}},
            {"OPTDBCRD", {instrument("OPTDBCRD", "RuPay", "1")}},
            {"OPTNBK", {instrument("OPTNBK", "HDFC Bank", "3")}},
            {"OPTWLT", {instrument("OPTWLT", "Paytm", "4"), instrument("OPTWLT", "Amazon Pay", "4")}}};
}

inline std::string optionsReply(const nlohmann::json& payOptionMap,
                                nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json payload = std::move(extra);
    payload["payOptionMap"] = payOptionMap;
    return nlohmann::json{{"code", 0}, {"message", "Success"}, {"data", {{"PaymentOptions", payload}}}}
        .dump();
}

class StartFixture : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        ASSERT_TRUE(gateway.start()) << gateway.error();
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
        window = std::make_shared<kit::Window>();
        merchantScreen = std::make_shared<kit::ViewController>();
        window->setRootViewController(merchantScreen);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        if (checkout) merchantScreen->dismiss(false);
        checkout.reset();
        CheckoutFixture::TearDown();
        LoadingOverlay::shared().hideOverlay();
        setGatewayCAFile("");
        gateway.stop();
    }

    // Takes one case's checkout down and forgets its traffic, so that a table's next case starts afresh.
    void endCase() {
        merchantScreen->dismiss(false);
        checkout.reset();
        screen.reset();
        host->responses.clear();
        gateway.clearRequests();
        resetModuleState();
    }

    // Presents a checkout for `order` and runs until it has ended or shows its first step.
    void startCheckout(const KorvantaOrder& order) {
        checkout = std::make_shared<KorvantaViewController>(order, host);
        merchantScreen->present(checkout, false);
        afterPresenting();
        // Made when the checkout's view loads; already let go when the order failed its checks.
        screen = checkout->mainSBVC;
        settle();
    }

    // What `script` gives as text in the payment web view's page ("<none>" for another value).
    std::string pageValue(const std::string& script) {
        std::optional<std::string> answer;
        screen->paymentWebViewHost().webView()->evaluateJavaScript(script, [&](auto value, auto) {
            answer = value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value)
                                                                          : "<none>";
        });
        kit::MainQueue::shared().runUntil([&] { return answer.has_value(); }, hangSeconds);
        return answer.value_or("<no answer>");
    }

    // Runs once the checkout is presented (its screen loaded), before its first request is answered.
    virtual void afterPresenting() {}

    // Until the checkout has ended or shows its first step, and its traffic has come to rest.
    void settle() {
        EXPECT_TRUE(kit::MainQueue::shared().runUntil(
            [&] { return !host->responses.empty() || (screen && screen->timer); }, hangSeconds))
            << "neither a result nor a first step";
        waitUntilSettled(gateway);
    }

    // Lays a shipped scenario document over the running gateway's replies and payment pages.
    void useScenario(const std::string& name) {
        gateway::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.applyFile(gateway::scenarioDocument(name), &error)) << error;
        for (const auto& path : scenario.paths()) gateway.setDefault(path, *scenario.take(path));
        gateway.setPaymentPageSettings(scenario.paymentPages());
    }

    // Runs customer script lines through the demo's script runner, a line at a time, with the
    // requests and page loads each line sets off answered before the next; the failures the lines
    // report, empty when every line was carried out.
    std::string runScript(const std::string& script) {
        std::istringstream lines(script);
        std::string line, failures;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::ostringstream out, err;
            host::ScriptRunner(out, err).runScript(in);
            waitUntilSettled(gateway);
            kit::MainQueue::shared().runUntilIdle();
            failures += err.str();
        }
        return failures;
    }

    // The one result the host got; fails the test unless exactly one came.
    nlohmann::json result() const {
        EXPECT_EQ(host->responses.size(), 1u);
        if (host->responses.empty() || !host->responses.front()) return nullptr;
        return *host->responses.front();
    }

    // The sample order, open to every payment mode.
    static KorvantaOrder baseOrder() {
        KorvantaOrder order = CheckoutFixture::sampleOrder();
        order.paymentType = "all";
        return order;
    }
    // A complete monthly instruction of twelve cycles, starting far ahead, that every check accepts.
    static SIInfo twelveMonthInstruction() {
        SIInfo si;
        si.siType = "FIXED";
        si.siAmount = "500";  // the checkout writes it with two decimals
        si.siMerchantRefNo = "REF-7";
        si.siSetupAmount = "10";
        si.siStartDate = "01-01-2099";
        si.siEndDate = "01-01-2100";
        si.siFrequencyNo = "1";
        si.siFrequencyType = "MONTH";
        si.siBillCycle = "12";
        return si;
    }
    static KorvantaOrder orderWith(auto change) {
        KorvantaOrder order = baseOrder();
        change(order);
        return order;
    }

    gateway::Gateway gateway;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::ViewController> merchantScreen;
    std::shared_ptr<KorvantaViewController> checkout;
    std::shared_ptr<MainSBViewController> screen;
};

// A checkout that pays by card: the gateway's card key is the framework's for the test, and any payment
// page still open is closed before the checkout goes.
class PayingFixture : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        savedKey = gatewayPublicKeyPEM();
        setGatewayPublicKeyPEM(gateway.cardPublicKeyPEM());
    }
    void TearDown() override {
        if (screen) screen->paymentWebViewHost().closePaymentWebView();
        StartFixture::TearDown();
        setGatewayPublicKeyPEM(savedKey);
    }

  private:
    std::string savedKey;
};

}  // namespace korvanta::testing
