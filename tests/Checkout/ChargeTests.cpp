// The charge to the customer against the local gateway over loopback TLS: the exact body on the wire,
// the header amount and order-summary figures after each kind of answer, failures, the card
// restriction of an order, answers that come back in reverse order; and the figures, promo code and
// alert routines on their own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/FakeFlowContext.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "gateway/ScenarioDocuments.h"
#include "kit/AlertController.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/CheckoutCharge.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Reply;
using gateway::Scenario;
using nlohmann::json;
using testing::CheckoutFixture;
using Figures = std::map<std::string, std::string>;

// Serves both as the path for queued replies and recorded requests and as the key under which a
// scenario document lists its answers.
constexpr const char* chargePath = "/TransKorvanta/v4/getchargeToCustomer";
const std::string prefix =
    "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=f3a1c2&trackingId=310009876543";
// The option of the card screen, where credit and debit are not yet told apart. The body tests
// show that it is sent as an empty paymentOption.
const std::string cardPair = "OPTCRDC|OPTDBCRD";
const std::string refusal = "VISA debit card is not accepted by this merchant. Pay using another card.";

// The form's own escape undone: "%XY" becomes the byte it stands for.
std::string percentDecodedOnce(const std::string& text) {
    // Makes a single pass and does not read its own output again, so "%252B" becomes "%2B" and not
    // "+". The encryption test depends on that, because the inner escape has to survive.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign. A "%" at the end, or with one character
        // after it, is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Together with the loop's own step this moves three characters on, past the whole
            // escape.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What the summary holds after a failed answer: the order's amount as gross and net, and no fees.
// Maps are compared whole, so a leftover promo or message entry fails the check as well.
Figures resetFigures() {
    return {{"grossAmt", "100.00"}, {"netAmt", "100.00"}, {"serviceTax", "0.00"}, {"transactionFee", "0.00"}};
}

// The checkout's own billing values as the settings reply sets them, for the tests that set the merchant
// settings without one.
void chargeTestTakeMerchantValues(MainSBViewController& screen, const MerchantSettings& merchant) {
    // session() gives read-only access, so the cast is what lets a test write the customer values
    // without a settings reply.
    const_cast<CheckoutSession&>(screen.session()).customer().takeMerchantValues(merchant);
}

// The gateway is not started by SetUp, since each test, and often each case, chooses its own
// document. Code shared with the test that runs without one checks `gateway` first; charge() and
// bodies() need it running.
class ChargeTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        window->makeKeyAndVisible();
        // Turns up as orderBillEmail at the end of the expected bodies.
        settings.billing_email = "buyer@example.com";
    }
    void TearDown() override {
        // The overlay is a shared instance and the CA file is a global setting. Both outlive the
        // test, so they are reset here before the base fixture ends.
        LoadingOverlay::shared().hideOverlay();
        setGatewayCAFile("");
        if (gateway) gateway->stop();
        CheckoutFixture::TearDown();
    }

    // A gateway answering the charge request as the shipped document says (its default reply
    // without one), with any extra document laid over it.
    void startGateway(const std::optional<std::string>& document = std::nullopt,
                      const std::string& extra = "") {
        // Tests call this once per case, so a gateway from the previous case is stopped before a
        // new one takes its place.
        if (gateway) gateway->stop();
        Scenario scenario = Scenario::standard();
        std::string error;
        if (document) {
            ASSERT_TRUE(scenario.applyFile(gateway::scenarioDocument(*document), &error)) << error;
        }
        // Applied after the document, so that where both describe the same path the extra text
        // decides.
        if (!extra.empty()) {
            ASSERT_TRUE(scenario.apply(extra, &error)) << error;
        }
        gateway = std::make_unique<Gateway>(std::move(scenario));
        ASSERT_TRUE(gateway->start()) << gateway->error();
        // The origin is read once the gateway has started, and every environment is pointed at it,
        // so the request reaches the local gateway whichever one the order uses.
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway->origin());
        // The gateway's certificate is issued locally, so the client is given the matching CA file
        // for its TLS check.
        setGatewayCAFile(gateway->caFile().string());
    }

    // A checkout screen for `order`; with `change`, the merchant's settings reply (so changed) is
    // handled as at start. Then the customer's choice of `option`, which shows the option's screen.
    std::shared_ptr<MainSBViewController> screenFor(
        const KorvantaOrder& order, const std::string& option,
        const std::function<void(MerchantSettings&)>& change = {}) {
        // The order and the merchant settings are globals and are set before the screen is made.
        setCurrentOrder(order);
        currentMerchantSettings = settings;
        auto made = std::make_shared<MainSBViewController>();
        made->delegate = recorder;
        window->addSubview(made->view());
        chargeTestTakeMerchantValues(*made, settings);
        // Handled before the option is chosen, so the option's screen already sees the changed
        // settings.
        if (change) answerSettings(*made, change);
        made->paymentOptionSelected(option);
        return made;
    }

    // The merchant's settings reply as the start-up handles it; its payment-options request follows
    // and is answered (by the gateway when one runs) before this returns.
    void answerSettings(MainSBViewController& screen, const std::function<void(MerchantSettings&)>& change) {
        // Starts from the fixture's settings, so `change` names only what differs. The limits of 1
        // and 100000 leave room for the order's 100.00, and since they are set first, `change` may
        // still override them.
        MerchantSettings reply = settings;
        reply.minTransactionAmt = "1";
        reply.maxTransactionAmt = "100000";
        change(reply);
        screen.checkoutStart().handleMerchantSettings(true, reply, "");
        if (gateway) testing::waitUntilSettled(*gateway);
    }

    void charge(MainSBViewController& screen, const std::string& option, const std::string& cardName = "VISA",
                const std::string& cardNumber = "") {
        // The card type and the token stay empty, the CVV-less flag is "N", and the final false
        // means that no coupon is to be dropped.
        screen.checkoutCharge().getChargeToCustomer(kit::SensitiveString(cardNumber), cardName, "", "", "N",
                                                    option, false);
        // On return the answer has been handled, so callers can read the header and the session
        // straight away.
        testing::waitUntilSettled(*gateway);
    }

    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& request : gateway->requests(chargePath)) out.push_back(request.body);
        return out;
    }

    static std::string headerText(const MainSBViewController& screen) {
        auto label = screen.orderAmtLbl.lock();
        // The screen keeps a weak reference to its label. If the label is gone, the placeholder
        // text gives a readable mismatch instead of a null access.
        return label ? label->text() : "<no label>";
    }
    static std::pair<bool, double> payButton(const MainSBViewController& screen) {
        auto button = screen.payBtn.lock();
        // An alpha of -1 equals neither 0.3 nor 1.0, the values the tests expect, so a missing
        // button fails either check.
        return button ? std::pair{button->isEnabled(), button->alpha()} : std::pair{false, -1.0};
    }

    std::unique_ptr<Gateway> gateway;
    MerchantSettings settings;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    // Ignores the outcome of the transaction, because these tests read the screen and the session
    // instead.
    struct Recorder : MainSBViewControllerDelegate {
        void transactionDidFinish(const std::optional<json>&) override {}
    };
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ChargeTest, TheBodyOnTheWireIsExact) {
    startGateway();
    const std::string couponAnswer =
        R"({"code": 0, "data": {"ChargeToCustomer": {"netAmtString": "75.00", "discountCouponValue": 25.0,
           "discountCoupon": "FLAT25"}}})";
    // A case runs in three steps: `prepare` changes the order and the settings before the screen
    // exists, `configure` brings the screen into its state, and `send` makes the one request whose
    // body is compared. Traffic from `configure` is forgotten in between.
    struct Case {
        const char* name;
        std::function<void(KorvantaOrder&, MerchantSettings&)> prepare;
        std::function<void(MainSBViewController&)> configure;
        std::function<void(MainSBViewController&)> send;
        std::string fields;
    };
    auto plainOrder = [](KorvantaOrder&, MerchantSettings&) {};
    // Open to every mode, so that the gateway's options let its checkout go on.
    auto openOrder = [](KorvantaOrder& o, MerchantSettings&) { o.paymentType = "all"; };
    auto plainScreen = [](MainSBViewController&) {};
    const Case cases[] = {
        {"a net-banking bank", plainOrder, plainScreen,
         [](auto& s) {
             // The arguments are the card number, card name, card type, token, CVV-less flag,
             // option and coupon removal. The blank in the name is sent as "%20", while the "@" of
             // the e-mail address goes unescaped.
             s.checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "HDFC Bank", "NBK", "", "N",
                                                    "OPTNBK", false);
         },
         "&paymentOption=OPTNBK&cardName=HDFC%20Bank&cardType=NBK&cardNumber=&grossAmt=100.00"
         "&settingSeamlessIntegration=N&settingFeeCharged=merchant&customerToken=&promoCode=&display_promo=Y"
         "&cvvLessMid=N&promoSkuCode=&discountCoupon=&emiPlanId=&emiTenureId=&isPromoLocked=N&removePromo=N"
         "&orderBillEmail=buyer@example.com"},
        {"an EMI plan, the fee borne by the customer, a coupon to drop", openOrder,
         [&](MainSBViewController& s) {
             answerSettings(s, [](MerchantSettings& m) { m.settingFeeCharged = "customer"; });
             // An earlier answer applied the coupon; then the customer chose a plan.
             gateway->enqueue(chargePath, Reply::json(couponAnswer));
             charge(s, "OPTEMI", "hdfc");
             // Confirms that the coupon was applied. Without it, a wrong discountCoupon below
             // could come from the setup as well as from the request.
             EXPECT_EQ(s.session().offers().discountCode, "FLAT25");
             s.emiFlow().setEMIPlanIds("P-6", "T-3");
         },
         [](auto& s) {
             // The final true becomes removePromo=Y. The body still carries discountCoupon=FLAT25,
             // which names the coupon to drop.
             s.checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "hdfc", "CRDC", "", "N", "OPTEMI",
                                                    true);
         },
         "&paymentOption=OPTEMI&cardName=hdfc&cardType=CRDC&cardNumber=&grossAmt=100.00"
         "&settingSeamlessIntegration=N&settingFeeCharged=customer&customerToken=&promoCode=&display_promo=Y"
         "&cvvLessMid=N&promoSkuCode=&discountCoupon=FLAT25&emiPlanId=P-6&emiTenureId=T-3&isPromoLocked=N"
         "&removePromo=Y&orderBillEmail=buyer@example.com"},
        {"a wallet: EMI ids stay home; the order's offer is locked; no billing e-mail",
         [](KorvantaOrder& o, MerchantSettings& m) {
             // An offer set by the order fills promoCode and promoSkuCode and turns isPromoLocked
             // to "Y", and displayPromo "no" is sent as display_promo=N. Without a billing e-mail
             // the last field is sent empty, not left out.
             o.promoCode = "HOST5";
             o.skuCode = "SKU-1";
             o.displayPromo = "no";
             m.billing_email.reset();
         },
         [](MainSBViewController& s) { s.emiFlow().setEMIPlanIds("P-6", "T-3"); },
         [](auto& s) {
             // The plan ids set above are still in the EMI flow, but the option is not OPTEMI, so
             // both EMI fields go out empty.
             s.checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "Paytm", "WLT", "", "N", "OPTWLT",
                                                    false);
         },
         "&paymentOption=OPTWLT&cardName=Paytm&cardType=WLT&cardNumber=&grossAmt=100.00"
         "&settingSeamlessIntegration=N&settingFeeCharged=merchant&customerToken=&promoCode=HOST5"
         "&display_promo=N&cvvLessMid=N&promoSkuCode=SKU-1&discountCoupon=&emiPlanId=&emiTenureId="
         "&isPromoLocked=Y&removePromo=N&orderBillEmail="},
        {"a saved card's token: the card pair goes as an empty option", plainOrder, plainScreen,
         [](auto& s) {
             // The token holds "&" and "=", which would otherwise split the form. "tok&1=2"
             // therefore goes out as "tok%261%3D2".
             s.checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "Visa", "CRDC", "tok&1=2", "Y",
                                                    cardPair, false);
         },
         "&paymentOption=&cardName=Visa&cardType=CRDC&cardNumber=&grossAmt=100.00"
         "&settingSeamlessIntegration=N&settingFeeCharged=merchant&customerToken=tok%261%3D2&promoCode="
         "&display_promo=Y&cvvLessMid=Y&promoSkuCode=&discountCoupon=&emiPlanId=&emiTenureId="
         "&isPromoLocked=N&removePromo=N&orderBillEmail=buyer@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on fresh copies, so its changes do not reach the next one.
        KorvantaOrder order = sampleOrder();
        MerchantSettings merchant = settings;
        c.prepare(order, merchant);
        setCurrentOrder(order);
        // Made here and not by screenFor, so no payment option is selected and the case's own
        // merchant settings apply.
        auto screen = std::make_shared<MainSBViewController>();
        window->addSubview(screen->view());
        currentMerchantSettings = merchant;
        chargeTestTakeMerchantValues(*screen, merchant);
        c.configure(*screen);
        // Settling has to come before clearing. A request of `configure` still under way would
        // otherwise be recorded afterwards and counted as the case's own.
        testing::waitUntilSettled(*gateway);
        gateway->clearRequests();
        c.send(*screen);
        testing::waitUntilSettled(*gateway);
        // Comparing the whole list checks three things at once: that exactly one request was sent,
        // which fields it has, and their order.
        EXPECT_EQ(bodies(), std::vector<std::string>{prefix + c.fields});
        screen->view()->removeFromSuperview();
    }
}

// The card number goes encrypted with the gateway's key, Base64 and escaped, and that escaped text is
// escaped once more by the form: the gateway decodes the field once and decrypts the clear number.
TEST_F(ChargeTest, ACardsNumberReachesTheGatewayEncrypted) {
    startGateway();
    // The key is replaced for a single charge and put back straight after it, before the first
    // ASSERT that could leave the test early.
    const std::string keptKey = gatewayPublicKeyPEM();
    setGatewayPublicKeyPEM(gateway->cardPublicKeyPEM());
    auto screen = screenFor(sampleOrder(), cardPair);
    charge(*screen, cardPair, "visa", "4111111111111111");
    setGatewayPublicKeyPEM(keptKey);

    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    const std::string& body = sent.front();
    // The encrypted value is not known in advance, so the body is checked from both ends and what
    // remains in the middle is taken as the card number field.
    const std::string before = prefix + "&paymentOption=&cardName=visa&cardType=&cardNumber=";
    const std::string after =
        "&grossAmt=100.00&settingSeamlessIntegration=N&settingFeeCharged=merchant&customerToken=&promoCode="
        "&display_promo=Y&cvvLessMid=N&promoSkuCode=&discountCoupon=&emiPlanId=&emiTenureId=&isPromoLocked=N"
        "&removePromo=N&orderBillEmail=buyer@example.com";
    ASSERT_TRUE(body.starts_with(before) && body.ends_with(after)) << body;
    const std::string wire = body.substr(before.size(), body.size() - before.size() - after.size());
    // These three characters belong to Base64 but have meanings of their own in a form or URL, so
    // none may appear unescaped.
    EXPECT_EQ(wire.find_first_of("+/="), std::string::npos) << wire;
    // "%25" is an escaped percent sign and so proves the second escape: "+" becomes "%2B" the
    // first time and "%252B" the second.
    EXPECT_NE(wire.find("%25"), std::string::npos) << wire;
    // One decoding takes off the form's escape. The inner one is still in the text handed to
    // decryptCardField.
    EXPECT_EQ(gateway->decryptCardField(percentDecodedOnce(wire)), "4111111111111111");
}

TEST_F(ChargeTest, HeaderAndSummaryFollowTheAnswer) {
    const std::string discount = localized("DISCOUNT");
    // `figures` is the complete summary expected, and the last four strings are what the session
    // must hold once the answer has been applied.
    struct Case {
        const char* document;
        std::string header;
        Figures figures;
        std::string promoCode, skuCode, discountCode, gstInvoice;
    };
    // The header is the net amount after the rupee sign. A fee borne by the customer gives 100.00
    // + 2.00 + 0.36 = 102.36; borne by the merchant, the same fees are listed but the net stays
    // 100.00. The surcharge gives 100.00 + 1.50 + 0.27 = 101.77, the offer 100.00 - 10.00 = 90.00
    // and the coupon 100.00 - 25.00 = 75.00. Cashback lowers nothing and adds a message.
    const Case cases[] = {
        {"charge/fee-to-customer",
         "\u20B9 102.36",
         {{"grossAmt", "100.00"},
          {"netAmt", "102.36"},
          {"serviceTax", "0.36"},
          {"transactionFee", "2.00"},
          {"description", "Convenience fee with GST"}},
         "",
         "",
         "",
         "Y"},
        {"charge/fee-to-merchant",
         "\u20B9 100.00",
         {{"grossAmt", "100.00"},
          {"netAmt", "100.00"},
          {"serviceTax", "0.36"},
          {"transactionFee", "2.00"},
          {"surChargeMessage", "The convenience fee is borne by the merchant"}},
         "",
         "",
         "",
         "N"},
        {"charge/surcharge",
         "\u20B9 101.77",
         {{"grossAmt", "100.00"},
          {"netAmt", "101.77"},
          {"serviceTax", "0.27"},
          {"transactionFee", "1.50"},
          {"surChargeMessage", "A surcharge of 1.5% applies to this card"}},
         "",
         "",
         "",
         "N"},
        {"charge/offer-discount",
         "\u20B9 90.00",
         {{"grossAmt", "100.00"},
          {"netAmt", "90.00"},
          {"serviceTax", "0.00"},
          {"transactionFee", "0.00"},
          {"promoDiscountValue", "10.00"},
          {"promoType", discount}},
         "SAVE10",
         "SKU-10",
         "",
         "N"},
        // An empty SKU code in the answer leaves the one the screen had.
        {"charge/offer-cashback",
         "\u20B9 100.00",
         {{"grossAmt", "100.00"},
          {"netAmt", "100.00"},
          {"serviceTax", "0.00"},
          {"transactionFee", "0.00"},
          {"cashbackMessage", "Cashback of \u20B950 applies."}},
         "CASH50",
         "SKU-OLD",
         "",
         "N"},
        {"charge/coupon",
         "\u20B9 75.00",
         {{"grossAmt", "100.00"},
          {"netAmt", "75.00"},
          {"serviceTax", "0.00"},
          {"transactionFee", "0.00"},
          {"promoDiscountValue", "25.00"},
          {"promoType", discount}},
         "",
         "SKU-OLD",
         "FLAT25",
         "N"},
    };
    // What earlier answers left: an offer with its SKU code, or that offer and then a coupon.
    const std::string earlierOffer =
        R"({"code": 0, "data": {"ChargeToCustomer": {"netAmtString": "95.00", "promoDiscountValue": "5.00",
           "promoType": "DISCOUNT", "promoCode": "STALE", "promoSkuCode": "SKU-OLD"}}})";
    // The codes "STALE" and "SKU-OLD" occur in no document's expected result except where the old
    // SKU code is meant to stay, so a leftover is easy to recognise.
    const std::string earlierCoupon =
        R"({"code": 0, "data": {"ChargeToCustomer": {"netAmtString": "95.00", "discountCouponValue": 5.0,
           "discountCoupon": "STALE"}}})";
    for (const auto& c : cases)
        for (const bool afterCoupon : {false, true}) {
            // Every document runs twice, once over a leftover offer and once over a leftover
            // coupon, and has to give the same result both times.
            SCOPED_TRACE(std::string(c.document) + (afterCoupon ? ", after a coupon" : ", after an offer"));
            startGateway(c.document);
            KorvantaOrder order = sampleOrder();
            order.paymentType = "all";
            // Offers and coupons are switched on for the merchant, because their values are not
            // shown otherwise.
            auto screen = screenFor(
                order, "OPTWLT", [](MerchantSettings& m) { m.settingPromotion = m.settingDiscount = "Y"; });
            gateway->enqueue(chargePath, Reply::json(earlierOffer));
            if (afterCoupon) gateway->enqueue(chargePath, Reply::json(earlierCoupon));
            // Queued replies are used up before the document's answer, one for each charge. With a
            // coupon, two charges take the two queued replies and the third gets the document.
            for (int earlier = 0; earlier < (afterCoupon ? 2 : 1); ++earlier)
                charge(*screen, "OPTWLT", "Paytm");
            // A coupon replaces the offer, so the promo code is emptied, but the SKU code of that
            // offer remains. These checks make sure that there is something stale to clear.
            ASSERT_EQ(screen->session().offers().promoCode, afterCoupon ? "" : "STALE");
            ASSERT_EQ(screen->session().offers().discountCode, afterCoupon ? "STALE" : "");
            ASSERT_EQ(screen->session().offers().skuCode, "SKU-OLD");
            charge(*screen, "OPTWLT", "Paytm");
            EXPECT_EQ(headerText(*screen), c.header);
            EXPECT_EQ(screen->session().viewDetailsDict(), c.figures);
            // Answers that carry only fees clear all three codes. The coupon answer clears the
            // promo code but keeps the SKU code.
            EXPECT_EQ(screen->session().offers().promoCode, c.promoCode);
            EXPECT_EQ(screen->session().offers().skuCode, c.skuCode);
            EXPECT_EQ(screen->session().offers().discountCode, c.discountCode);
            EXPECT_EQ(screen->session().transaction().gstInvoiceEnabled, c.gstInvoice);
            EXPECT_EQ(payButton(*screen), std::pair(true, 1.0));
            EXPECT_FALSE(LoadingOverlay::shared().isShowing);
            // The window is shared by the cases, so each screen is taken out before the next one
            // is added.
            screen->view()->removeFromSuperview();
        }
}

TEST_F(ChargeTest, AFailedAnswerResetsTheFeesAndLocksPay) {
    // Opens a scenario document whose single key is the charge path; the cases supply the value
    // and the closing brace. With {"body": {"code": 1}}} added, it becomes a reply whose whole
    // body is code 1.
    const std::string overChargePath = std::string(R"({")") + chargePath + R"(": )";
    const std::string earlierOffer =
        R"({"code": 0, "data": {"ChargeToCustomer": {"paymentOption": "OPTCRDC", "cardName": "VISA",
           "cardType": "CRDC", "grossAmt": "100.00", "netAmtString": "90.00", "promoDiscountValue": "10.00",
           "promoType": "DISCOUNT", "promoCode": "SAVE10", "gstInvoice": "Y"}}})";
    struct Case {
        const char* name;
        std::optional<std::string> document;
        std::string extra;  // a further document laid over it
        std::string cardMessage;
    };
    // The message under the card number is the gateway's text where there is one, also under HTTP
    // 500. An undecodable answer names the path of the field at fault, code 1 without a text gives
    // a fixed sentence, and a dropped connection gives noDataMessage.
    const Case cases[] = {
        {"code 1", "charge/failure", "", "Charges could not be computed for this mode"},
        {"HTTP 500", "charge/failure-http", "", "Gateway busy, try again"},
        {"not decodable", "charge/failure-undecodable", "",
         "The data couldn\u2019t be read because it isn\u2019t in the correct format. "
         "(data.ChargeToCustomer.netAmt)"},
        {"code 1 without a text", std::nullopt, overChargePath + R"({"body": {"code": 1}}})",
         "Please enter valid debit/credit card number"},
        {"no reply", std::nullopt, overChargePath + R"({"delivery": "dropped"}})",
         std::string(noDataMessage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startGateway(c.document, c.extra);
        auto screen = screenFor(sampleOrder(), cardPair);
        // An earlier accepted answer with an offer.
        gateway->enqueue(chargePath, Reply::json(earlierOffer));
        // Takes the queued offer, not the failure. The checks after it confirm that a promo code,
        // an invoice flag and a reduced header are there to be reset.
        charge(*screen, cardPair, "", "4111111111111111");
        ASSERT_EQ(screen->session().offers().promoCode, "SAVE10");
        ASSERT_EQ(screen->session().transaction().gstInvoiceEnabled, "Y");
        ASSERT_EQ(headerText(*screen), "\u20B9 90.00");
        // The button and the card number are put into their good state by hand, so that the
        // disabled button and the cleared flag below can come only from the failure.
        screen->payBtn.lock()->setEnabled(true);
        screen->cardFlow().cardVC->isValidCardNumber = true;

        // With the queue empty, the same request now gets the failing answer of the case.
        charge(*screen, cardPair, "", "4111111111111111");
        EXPECT_EQ(headerText(*screen), "\u20B9 100.00");
        // The summary returns to the order's own amounts, and the offer's entries are gone from
        // it, not merely set to zero.
        EXPECT_EQ(screen->session().viewDetailsDict(), resetFigures());
        // A locked button is disabled and also dimmed to 0.3.
        EXPECT_EQ(payButton(*screen), std::pair(false, 0.3));
        EXPECT_EQ(screen->cardFlow().cardVC->cardNumberErrorLbl.lock()->text(), c.cardMessage);
        EXPECT_EQ(screen->cardFlow().cardVC->cardNumHolderView.lock()->borderColor(),
                  kit::Color::systemRed());
        EXPECT_FALSE(screen->cardFlow().cardVC->isValidCardNumber);
        EXPECT_EQ(screen->session().offers().promoCode, "");
        EXPECT_EQ(screen->session().transaction().gstInvoiceEnabled, "");
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        screen->view()->removeFromSuperview();
    }
}

TEST_F(ChargeTest, AnOrderLimitedToOneKindOfCardRefusesTheOther) {
    struct Case {
        const char* name;
        const char* paymentType;
        // Empty text adds nothing, so the debit-card document answers as it stands.
        std::string extra;                   // over the debit-card answer
        std::optional<std::string> refusal;  // absent: accepted
    };
    // An answer that has a card name and a net amount but neither a paymentOption nor a cardType.
    const std::string noKind = std::string(R"({")") + chargePath +
                               R"(": {"body": {"code": 0, "data": {"ChargeToCustomer": {"cardName": "VISA",
                                   "netAmtString": "100.00"}}}}})";
    // " Credit Card " restricts the order although it has blanks and capitals, so the order's text
    // is not compared letter for letter.
    const Case cases[] = {
        {"credit cards only, a debit card", " Credit Card ", "", refusal},
        {"credit cards only, no option or kind in the answer", "creditcard", noKind,
         "VISA credit card is not accepted by this merchant. Pay using another card."},
        {"debit cards only, a debit card", "debitcard", "", std::nullopt},
        {"every mode", "all", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startGateway("charge/debit-card", c.extra);
        KorvantaOrder order = sampleOrder();
        order.paymentType = c.paymentType;
        auto screen = screenFor(order, cardPair);
        // Enabled beforehand, so that a refusal has to lock the button itself.
        screen->payBtn.lock()->setEnabled(true);

        charge(*screen, cardPair, "", "4111111111111111");
        auto error = screen->cardFlow().cardVC->cardNumberErrorLbl.lock()->text();
        auto border = screen->cardFlow().cardVC->cardNumHolderView.lock()->borderColor();
        // The header is the same whether the card is accepted or refused, so the outcome shows
        // only in the card field and the button.
        EXPECT_EQ(headerText(*screen), "\u20B9 100.00");
        // A refusal leaves the same marks as a failed charge: a red border, a number no longer
        // valid and a dimmed, disabled button. It arrives with an answer of code 0, however.
        if (c.refusal) {
            EXPECT_EQ(error, *c.refusal);
            EXPECT_EQ(border, kit::Color::systemRed());
            EXPECT_FALSE(screen->cardFlow().cardVC->isValidCardNumber);
            EXPECT_EQ(payButton(*screen), std::pair(false, 0.3));
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(border, kit::Color::systemGreen());
            EXPECT_TRUE(screen->cardFlow().cardVC->isValidCardNumber);
            // The brand is kept in lower case.
            EXPECT_EQ(screen->cardFlow().cardVC->debitOrCreditCardName, "visa");
        }
        screen->view()->removeFromSuperview();
    }
}

// Only the answer to the latest request applies: the first answer, overtaken and arriving last, is
// dropped, and the overlay stays until the latest answer is in.
TEST_F(ChargeTest, AnswersInReverseOrderLeaveTheLaterRequestsFigures) {
    auto reply = [](const char* net, double delay) {
        // nlohmann reads a braced list of name and value pairs as an object, so the nesting yields
        // code and data.ChargeToCustomer.netAmtString inside "body".
        return json{{"delay", delay},
                    {"body", {{"code", 0}, {"data", {{"ChargeToCustomer", {{"netAmtString", net}}}}}}}};
    };
    // The array is used in the order of arrival: the first request gets 111.00 after a delay, the
    // second 122.00 at once.
    startGateway(std::nullopt,
                 json{{chargePath, json::array({reply("111.00", 1.0), reply("122.00", 0)})}}.dump());
    auto screen = screenFor(sampleOrder(), "OPTNBK");
    // Sent directly, because charge() waits for the gateway to settle and the two requests would
    // then not overlap.
    screen->checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "HDFC Bank", "", "", "N", "OPTNBK",
                                                 false);
    // The second request reaches the gateway after the first, which gets the slow answer.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return gateway->requests(chargePath).size() == 1; },
                                                  testing::hangSeconds));
    screen->checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "ICICI Bank", "", "", "N", "OPTNBK",
                                                 false);
    // Waits for the header and not for the gateway to settle, since settling would also wait for
    // the slow answer and the state in between could not be checked.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return headerText(*screen) == "\u20B9 122.00"; },
                                                  testing::hangSeconds));
    EXPECT_EQ(gateway->requestsBeingAnswered(), 1u);  // the first answer is still to come
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);

    testing::waitUntilSettled(*gateway);
    // Both replies were sent, so the unchanged header means that the first answer was dropped, not
    // that it failed to arrive.
    EXPECT_EQ(gateway->repliesSent(), 2u);
    EXPECT_EQ(headerText(*screen), "\u20B9 122.00");
    EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "122.00");
}

TEST_F(ChargeTest, FiguresOfAnAnswer) {
    const std::string discount = localized("DISCOUNT");
    // Builds an answer in which only the fields set by `change` differ from their defaults.
    auto with = [](auto change) {
        ChargeToCustomer charge;
        change(charge);
        return charge;
    };
    struct Case {
        const char* name;
        ChargeToCustomer charge;
        Figures figures;
    };
    // The figures of an answer that gives nothing. A missing gross amount is written "0.0" and the
    // other three "0.00"; amounts made up of blanks count as missing.
    const Figures empty = {
        {"grossAmt", "0.0"}, {"netAmt", "0.00"}, {"serviceTax", "0.00"}, {"transactionFee", "0.00"}};
    // Works on a copy of `empty`, so a case lists only the entries it adds or replaces.
    auto plus = [&](Figures extra) {
        Figures out = empty;
        for (auto& [k, v] : extra) out[k] = v;
        return out;
    };
    // An offer that does not read as a number, or is zero, shows nothing, and a valid offer
    // displaces a coupon. The match on "merchant" depends on case, that on the promo type does
    // not. Later checks use entries 2 and 6 by position, so a row inserted before them would
    // change what those checks test.
    const Case cases[] = {
        {"nothing given", {}, empty},
        {"blank amounts", with([](auto& c) {
             c.grossAmt = "  ";
             c.serviceTax = " \n";
             c.transactionFee = "";
         }),
         empty},
        {"cashback in lower case", with([](auto& c) {
             c.promoDiscountValue = "50";
             c.promoType = "cashback";
         }),
         plus({{"cashbackMessage", "Cashback of \u20B950 applies."}})},
        {"an offer that does not read", with([](auto& c) { c.promoDiscountValue = "5 0"; }), empty},
        {"an offer of zero", with([](auto& c) { c.promoDiscountValue = "0.00"; }), empty},
        {"a coupon without its text", with([](auto& c) { c.discountCouponValue = 25.0f; }),
         plus({{"promoType", discount}})},
        {"an offer over a coupon", with([](auto& c) {
             c.discountCouponValue = 25.0f;
             c.discountCouponValueString = "25.00";
             c.promoDiscountValue = "10";
         }),
         plus({{"promoDiscountValue", "10"}, {"promoType", discount}})},
        {"a merchant written with a capital M", with([](auto& c) {
             c.feesChargeTo = "Merchant";
             c.message = "Borne by the merchant";
         }),
         empty},
        {"a surcharge without its message", with([](auto& c) {
             c.feesChargeTo = "surchrg";
             c.message = "";
         }),
         empty},
    };
    // No gateway is started in this test: the answers are handed straight to showFees.
    auto screen = screenFor(sampleOrder(), "OPTNBK");
    answerSettings(*screen, [](MerchantSettings& m) { m.settingPromotion = m.settingDiscount = "Y"; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->checkoutCharge().showFees(c.charge);
        // The figures are applied by work queued on the main queue, so reading them before it has
        // run would give those of the previous case.
        kit::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(screen->session().viewDetailsDict(), c.figures);
    }
    EXPECT_EQ(headerText(*screen), "\u20B9 0.00");

    // On a dollar order the header and the cashback line write the order's code in the rupee's place,
    // the cashback line still without a blank.
    KorvantaOrder dollars = sampleOrder();
    dollars.currency = "USD";
    auto usd = screenFor(dollars, "OPTNBK");
    answerSettings(*usd, [](MerchantSettings& m) { m.settingPromotion = m.settingDiscount = "Y"; });
    usd->checkoutCharge().showFees(cases[2].charge);
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(usd->session().viewDetailsDict()->at("cashbackMessage"), "Cashback of USD50 applies.");
    EXPECT_EQ(headerText(*usd), "USD 0.00");
    usd->view()->removeFromSuperview();

    // With offers and coupons off for the merchant, their values show nothing.
    auto plain = screenFor(sampleOrder(), "OPTNBK");
    answerSettings(*plain, [](MerchantSettings& m) { m.settingPromotion = m.settingDiscount = "N"; });
    // Entry 6 has both an offer and a coupon, so one call covers both switches.
    plain->checkoutCharge().showFees(cases[6].charge);
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(plain->session().viewDetailsDict(), empty);
    plain->view()->removeFromSuperview();

    // The shown figures land after the current work of the main queue: a reset made meanwhile is
    // overwritten; figures without a net amount change nothing.
    screen->setNetAmount({{"netAmt", "90.00"}});
    // The reset acts at once, while the 90.00 set before it is still queued. The header therefore
    // shows 100.00 first and 90.00 once the queue has run.
    screen->resetFees();
    EXPECT_EQ(headerText(*screen), "\u20B9 100.00");
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(headerText(*screen), "\u20B9 90.00");
    // The new figures replace the whole summary and are not merged into it: the gross amount and
    // the fees written by the reset are gone.
    EXPECT_EQ(screen->session().viewDetailsDict(), (Figures{{"netAmt", "90.00"}}));
    screen->setNetAmount({{"grossAmt", "1.00"}});
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(screen->session().viewDetailsDict(), (Figures{{"netAmt", "90.00"}}));
}

TEST_F(ChargeTest, ThePromoCodeARequestCarries) {
    // `names` lists the banks or wallets an offer covers, separated by "|"; absent means that the
    // offer names none.
    auto offer = [](const char* type, const char* code, std::optional<std::string> names) {
        PromotionList p;
        p.promoPayOptType = type;
        p.promoCode = code;
        p.promoCardName = std::move(names);
        return p;
    };
    struct Case {
        const char* name;
        std::string orderPromo;
        // True when the customer chose the offer from the list. Without that, an applied code is
        // not sent, as the second case shows.
        bool fromList;
        std::string option, cardName;
        std::string expected;
    };
    // An offer set by the order comes first, whatever the list says. After that, a card charge
    // carries the chosen code without regard to the card's name, while a wallet or bank must be
    // named by the offer.
    const Case cases[] = {
        {"the order's offer wins", "HOST5", false, "OPTWLT", "Paytm", "HOST5"},
        {"not chosen from the list", "", false, cardPair, "VISA", ""},
        {"a card charge carries the chosen offer", "", true, cardPair, "VISA", "save10"},
        {"a wallet the offer names", "", true, "OPTWLT", "amazon pay", "save10"},
        {"a wallet the offer does not name", "", true, "OPTWLT", "Paytm", ""},
        {"a bank: only the first offer of that code counts", "", true, "OPTNBK", "ICICI", ""},
        {"a bank the first offer names", "", true, "OPTNBK", "HDFC", "save10"},
    };
    // The offers flow on its own, its checkout's offer list and applied offer given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KorvantaOrder order = sampleOrder();
        order.promoCode = c.orderPromo;
        setCurrentOrder(order);
        // Declared before the flow that is built on it, so it is destroyed after that flow.
        testing::FakeFlowContext context;
        auto offers = std::make_shared<OffersFlow>(context, context.offersLinks());
        // For OPTNBK the entry "OTHER" is passed over and the first with code SAVE10 covers
        // "HDFC|SBI". HDFC therefore gets the code and ICICI does not, although a later entry with
        // the same code names it.
        context.lists.promotionListArray = {
            offer("OPTWLT", "SAVE10", "Freecharge|Amazon Pay"), offer("OPTNBK", "OTHER", "ICICI"),
            offer("OPTNBK", "SAVE10", "HDFC|SBI"), offer("OPTNBK", "SAVE10", "ICICI"),
            offer("OPTCRDC", "SAVE10", std::nullopt)};
        context.offers.isPromoApplyFromList = c.fromList;
        // Written in lower case while the list has "SAVE10": the codes match regardless of case,
        // and the request carries the applied spelling. Names match the same way, as "amazon pay"
        // does for "Amazon Pay".
        context.offers.promoCode = "save10";
        EXPECT_EQ(offers->promoParameters(c.option, c.cardName), c.expected);
    }
}

TEST_F(ChargeTest, APlainAlertWithOneBlueButtonOnTheTopMostScreen) {
    auto screen = screenFor(sampleOrder(), "OPTNBK");
    auto root = std::make_shared<kit::ViewController>();
    // The new root takes over as the window's topmost controller, so the alert has to be presented
    // by it and not by the checkout screen.
    window->setRootViewController(root);
    screen->showAlert("Error", "Card declined", localized("OKAY"));
    auto alert = std::dynamic_pointer_cast<kit::AlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "Card declined");
    // Fatal, because the lines below read the first action by index.
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, localized("OKAY"));
    EXPECT_EQ(alert->actionTitleTextColor(0), kit::Color::systemBlue());
    EXPECT_TRUE(alert->tapButton(localized("OKAY")));
    // Tapping the button has to dismiss the alert as well, which leaves the root presenting
    // nothing.
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
}  // namespace korvanta
