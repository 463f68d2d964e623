// Offers and coupons: the banner, the applied pop-up's text, the order summary of a choice, the toast,
// and pricing again after an offer is applied or removed, checked in whole checkouts at the local
// gateway over loopback TLS.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/FakeFlowContext.h"
#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "gateway/ScenarioDocuments.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OfferBanner.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromoAppliedViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {
namespace {

using nlohmann::json;
using testing::chargePath;
using testing::CheckoutFixture;
using End = OfferBanner::End;
using Figures = std::map<std::string, std::string>;

const std::string cardPair = "OPTCRDC|OPTDBCRD";

PromotionList offer(std::string code, std::string mode, std::optional<std::string> names = {},
                    std::string type = "DISCOUNT", std::optional<std::string> value = "10.00") {
    PromotionList o;
    o.promoCode = std::move(code);
    o.promoPayOptType = std::move(mode);
    o.promoCardName = std::move(names);
    o.promoType = std::move(type);
    o.promoFinalDiscount = std::move(value);
    o.promoCurr = "INR";
    return o;
}

DiscountCouponList coupon(std::string code, std::string value, std::string currency = "INR") {
    DiscountCouponList c;
    c.couponCode = std::move(code);
    c.couponFinalDiscountValue = std::move(value);
    c.couponCurrency = std::move(currency);
    return c;
}

UpdatedPaymentOptions row(std::string code, std::optional<int64_t> count) {
    UpdatedPaymentOptions r;
    r.payOpt = std::move(code);
    r.promoCount = count;
    return r;
}

// The value of one field of a form body; none when the body lacks it.
std::optional<std::string> field(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    size_t at = 0;
    while ((at = body.find(key, at)) != std::string::npos) {
        if (at == 0 || body[at - 1] == '&') {
            const size_t end = body.find('&', at);
            return body.substr(at + key.size(),
                               end == std::string::npos ? std::string::npos : end - at - key.size());
        }
        at += key.size();
    }
    return std::nullopt;
}

// An offer as the payment-options reply lists it.
json offerReply(const std::string& code, const std::string& mode, const std::string& names,
                const std::string& type = "DISCOUNT", const std::string& value = "10.00") {
    return {{"promo_code", code}, {"promo_pay_opt_type", mode},    {"promo_card_name", names},
            {"promo_type", type}, {"promo_final_discount", value}, {"promo_curr", "INR"}};
}

// A bank or wallet entry of the payment-options reply, at `position` in its mode.
json entry(const std::string& option, const std::string& type, const std::string& name,
           const std::string& position) {
    json e = testing::instrument(option, name, "4");
    e["card_type"] = type;
    e["card_disp_order"] = position;
    return e;
}

// The offers flow alone, on a context that owns its values.
struct OffersOnly {
    testing::FakeFlowContext context;
    std::shared_ptr<OffersFlow> offers = std::make_shared<OffersFlow>(context, context.offersLinks());
};

using OffersFlowTest = CheckoutFixture;

TEST_F(OffersFlowTest, TheBanner) {
    const std::string title = MainModel::shared().titleKey("OPTWLT");
    struct Case {
        const char* name;
        bool offersOn, couponsOn;
        std::optional<std::string> orderPromo;
        std::string promo, discount, option;
        std::optional<int64_t> count;
        bool hidden;
        std::string text;
        End end;  // fixed: no icon and no button
    };
    const Case cases[] = {
        {"the host's offer stays", true, true, "HOST5", "SAVE10", "", "OPTWLT", 1, false, "HOST5",
         End::fixed},
        {"an applied offer can be removed",
         true,
         false,
         {},
         "SAVE10",
         "",
         "OPTWLT",
         1,
         false,
         "SAVE10",
         End::removable},
        {"an applied coupon with offers off",
         false,
         true,
         {},
         "",
         "FLAT25",
         "OPTWLT",
         0,
         false,
         "FLAT25",
         End::removable},
        {"coupons only: no offer count",
         false,
         true,
         {},
         "",
         "",
         "OPTWLT",
         2,
         false,
         localized("APPLY_COUPONS_OFFERS"),
         End::inviting},
        {"nothing on and a mode without offers", false, false, {}, "", "", "OPTNBK", 0, true, "", End::fixed},
        {"one offer for the mode",
         true,
         false,
         {},
         "",
         "",
         "OPTWLT",
         1,
         false,
         "1 " + localized("OFFER_ON") + " " + title,
         End::inviting},
        {"two offers for the mode",
         true,
         false,
         {},
         "",
         "",
         "OPTWLT",
         2,
         false,
         "2 " + localized("OFFERS_ON") + " " + title,
         End::inviting},
        {"no offer for the mode",
         true,
         false,
         {},
         "",
         "",
         "OPTUPI",
         3,
         false,
         localized("APPLY_COUPONS_OFFERS"),
         End::inviting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KorvantaOrder order = sampleOrder();
        order.promoCode = c.orderPromo;
        setCurrentOrder(order);
        OffersOnly flow;
        auto& context = flow.context;
        context.offers.isPromotionSettingEnabled = c.offersOn;
        context.offers.isDiscountSettingEnabled = c.couponsOn;
        context.lists.promotionListArray = {offer("SAVE10", "OPTWLT"), offer("NB5", "OPTNBK")};
        context.lists.discountListArray = {coupon("FLAT25", "25.00")};
        context.lists.paymentOptnsArray = {row(c.option, c.count)};
        context.transaction.selectedPaymentOptn = c.option;
        context.offers.promoCode = c.promo;
        context.offers.discountCode = c.discount;
        flow.offers->updatePromotionBanner();
        EXPECT_EQ(context.bannerHidden, c.hidden);
        if (c.hidden) continue;
        EXPECT_EQ(context.bannerText, c.text);
        EXPECT_EQ(context.bannerEnd, c.end);
    }
    // The host's offer replaces the applied one and survives a drop.
    KorvantaOrder order = sampleOrder();
    order.promoCode = "HOST5";
    setCurrentOrder(order);
    OffersOnly flow;
    flow.context.transaction.selectedPaymentOptn = "OPTWLT";
    flow.context.offers.isPromotionSettingEnabled = true;
    flow.context.lists.promotionListArray = {offer("SAVE10", "OPTWLT")};
    flow.offers->refreshPromotionBanner();
    EXPECT_EQ(flow.context.offers.promoCode, "HOST5");
    EXPECT_EQ(flow.context.bannerText, "HOST5");
}

TEST_F(OffersFlowTest, TheAppliedPopupText) {
    mainSBStoryboard();  // the pop-up's screen
    struct Case {
        const char* name;
        std::string offerCode, couponCode, option;
        std::optional<std::string> message, names;  // none: no popup
        std::string currency = "INR";               // the order's, which the texts never read
    };
    // The sign is the record's own currency, only exactly "INR" the rupee, with no blank after it.
    const Case cases[] = {
        {"a dollar coupon", "", "flat10", "OPTWLT", "Get USD10.00 discount", "FLAT10"},
        {"a rupee coupon on a dollar order", "", "WELCOME", "", "Get \u20B9100 discount", "WELCOME", "USD"},
        {"a coupon in lower-case rupees", "", "small", "", "Get inr5 discount", "SMALL"},
        {"a coupon without a currency", "", "BARE", "", "Get 7.50 discount", "BARE"},
        {"an unknown coupon", "", "NOPE", "", {}, {}},
        {"a cashback offer", "cash50", "", "OPTWLT", "Get \u20B950 cashback", "HDFC and ICICI"},
        {"a dollar offer on a rupee order", "usd20", "", "OPTWLT", "Get USD20 discount", ""},
        {"an offer of another mode", "CASH50", "", "OPTNBK", {}, {}},
        {"a card offer for the pair, value absent", "CARD", "", cardPair, "Get \u20B90.00 discount", ""},
        {"neither code", "", "", "OPTWLT", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OffersOnly flow;
        auto& context = flow.context;
        context.setUpOrder([&](OrderValues& order) { order.currency = c.currency; });
        context.transaction.selectedPaymentOptn = c.option;
        PromotionList card = offer("CARD", "OPTDBCRD", std::nullopt, "DISCOUNT", std::nullopt);
        card.promoType.reset();
        PromotionList dollars = offer("USD20", "OPTWLT", std::nullopt, "DISCOUNT", "20");
        dollars.promoCurr = "USD";
        context.lists.promotionListArray = {offer("CASH50", "OPTWLT", "HDFC||ICICI", "Cashback", "50"), card,
                                            dollars};
        DiscountCouponList bare = coupon("BARE", "7.50");
        bare.couponCurrency.reset();
        context.lists.discountListArray = {DiscountCouponList{}, coupon("FLAT10", "10.00", "USD"),
                                           coupon("WELCOME", "100"), coupon("SMALL", "5", "inr"), bare};
        context.offers.showPromoApplyPopup = true;
        flow.offers->promoAppliedPopup(c.offerCode, c.couponCode, c.option);
        const auto& popup = flow.offers->promoAppliedVC;
        ASSERT_EQ(popup != nullptr, c.message.has_value());
        if (!c.message) continue;
        EXPECT_EQ(popup->discountMsgLbl.lock()->text(), *c.message);
        EXPECT_EQ(popup->bankCardLbl.lock()->text(), *c.names);
    }
    // Only while a choice waits for its confirmation.
    OffersOnly flow;
    flow.context.transaction.selectedPaymentOptn = "OPTWLT";
    flow.context.lists.discountListArray = {coupon("FLAT10", "10.00")};
    flow.offers->promoAppliedPopup("", "FLAT10", "OPTWLT");
    EXPECT_FALSE(flow.offers->promoAppliedVC);
}

// A checkout screen that was never started, its view loaded from the sample order.
class OffersTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        LoadingOverlay::shared().hideOverlay();
        CheckoutFixture::TearDown();
    }

    std::shared_ptr<MainSBViewController> open(std::string amount = "100.00") {
        KorvantaOrder order = sampleOrder();
        order.amount = std::move(amount);
        setCurrentOrder(order);
        currentMerchantSettings = MerchantSettings{};
        screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        window->setRootViewController(screen);
        screen->loadViewIfNeeded();
        return screen;
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<MainSBViewController> screen;
};

TEST_F(OffersTest, TheOrderSummaryOfAChoice) {
    const std::string discount = localized("DISCOUNT");
    const Figures reset = {
        {"grossAmt", "100.00"}, {"netAmt", "100.00"}, {"serviceTax", "0.00"}, {"transactionFee", "0.00"}};
    auto with = [&](Figures extra) {
        Figures f = reset;
        for (auto& [k, v] : extra) f[k] = v;
        return f;
    };
    open();
    screen->offersFlow().showPromotionMessage(offer("SAVE10", "OPTWLT"));
    testing::waitUntilSettled();
    EXPECT_EQ(screen->session().viewDetailsDict(),
              with({{"promoDiscountValue", "10.00"}, {"promoType", discount}, {"netAmt", "90.00"}}));
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 90.00");

    // A cashback offer's line: its own currency, "INR" exactly the rupee, a blank after the sign.
    const struct {
        std::optional<std::string> currency;
        std::optional<std::string> value;
        const char* message;
    } cashbacks[] = {
        {"INR", std::nullopt, "Cashback of \u20B9 0.00 applies."},
        {"INR", "50", "Cashback of \u20B9 50 applies."},
        {"USD", "50", "Cashback of USD 50 applies."},
        {"inr", "50", "Cashback of inr 50 applies."},
        {std::nullopt, "50", "Cashback of  50 applies."},
    };
    for (const auto& c : cashbacks) {
        SCOPED_TRACE(c.message);
        PromotionList cash = offer("CASH", "OPTWLT", {}, "Cashback", c.value);
        cash.promoCurr = c.currency;
        screen->offersFlow().showPromotionMessage(cash);
        testing::waitUntilSettled();
        EXPECT_EQ(screen->session().viewDetailsDict(), with({{"cashbackMessage", c.message}}));
    }

    screen->offersFlow().showDiscountMessage(coupon("FLAT25", "25.00"));
    testing::waitUntilSettled();
    EXPECT_EQ(screen->session().viewDetailsDict(),
              with({{"promoDiscountValue", "25.00"}, {"promoType", discount}, {"netAmt", "75.00"}}));

    // A coupon or an offer worth more than the order leaves nothing to pay, never less.
    screen->offersFlow().showDiscountMessage(coupon("FLAT250", "250.00"));
    testing::waitUntilSettled();
    EXPECT_EQ(screen->session().viewDetailsDict(),
              with({{"promoDiscountValue", "250.00"}, {"promoType", discount}, {"netAmt", "0.00"}}));
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 0.00");
    screen->offersFlow().showPromotionMessage(offer("SAVE150", "OPTWLT", {}, "DISCOUNT", "150.00"));
    testing::waitUntilSettled();
    EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "0.00");
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 0.00");

    // An amount that does not read counts as 0.
    open("abc");
    screen->offersFlow().showPromotionMessage(offer("SAVE10", "OPTWLT"));
    testing::waitUntilSettled();
    ASSERT_TRUE(screen->session().viewDetailsDict());
    EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "0.00");
}

TEST_F(OffersTest, AToastOverTheCheckout) {
    open();
    auto root = screen->view();
    screen->showToast(std::nullopt);
    EXPECT_FALSE(ToastManager::shared().activeToast(*root));
    screen->showToast("Offer SAVE10 applied");
    screen->showToast("Second");
    auto shown = ToastManager::shared().activeToast(*root);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->backgroundColor(), kit::Color::black().withAlphaComponent(0.8));
    EXPECT_EQ(ToastManager::shared().queuedToasts(*root).size(), 1u);
    // It stays one second after its fade-in, then the queued one follows.
    kit::MainQueue::shared().runFor(0.2 + 1.0 + 0.2 + 0.05);
    EXPECT_NE(ToastManager::shared().activeToast(*root), shown);
}

// Whole checkouts with offers on: the merchant's settings and the payment options come from the
// gateway's replies, and the customer chooses the mode on the checkout screen.
class OffersCheckoutTest : public testing::StartFixture {
  protected:
    // The merchant shows offers (and the sample order lets them show); `options` and `extra` make the
    // payment-options reply.
    void answerWith(const json& options, const json& extra = json::object(), json settings = {}) {
        if (settings.is_null()) settings = testing::plainSettings();
        settings["settingPromotion"] = "Y";
        gateway.setDefault(testing::settingsPath, gateway::Reply::json(testing::settingsReply(settings)));
        gateway.setDefault(testing::optionsPath, gateway::Reply::json(testing::optionsReply(options, extra)));
    }

    // Queues a shipped scenario document's replies, in their order, before the standard ones.
    void queueScenario(const std::string& name) {
        gateway::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.applyFile(gateway::scenarioDocument(name), &error)) << error;
        for (const auto& path : scenario.paths())
            while (auto reply = scenario.take(path)) gateway.enqueue(path, *reply);
    }

    // A checkout of its own (the previous one taken down), with `option` chosen by the customer.
    void open(const std::string& option, KorvantaOrder order = baseOrder()) {
        if (checkout) endCase();
        startCheckout(order);
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        screen->paymentOptionSelected(option);
        testing::waitUntilSettled(gateway);
    }

    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& request : gateway.requests(chargePath)) out.push_back(request.body);
        return out;
    }

    std::string banner() const { return screen->promoCodeLbl.lock()->text(); }
    // The banner's end as the header shows it: its icon (none when hidden) and which button is there.
    std::optional<std::string> bannerIcon() const {
        auto icon = screen->removePromotionsImageV.lock();
        if (icon->isHidden() || !icon->image()) return std::nullopt;
        return icon->image()->name();
    }
};

// Applying and removing offers prices the mode again, as the step screen holds it.
TEST_F(OffersCheckoutTest, PricingAgainAfterAnOfferChange) {
    json options = testing::plainOptionMap();
    options.erase("OPTNBK");
    options["OPTWLT"] = {entry("OPTWLT", "WLT", "Amazon Pay", "1"),
                         entry("OPTWLT", "WLT", "Paytm Wallet", "2")};
    answerWith(options, {{"promotionList",
                          {offerReply("PAYTM50", "OPTWLT", "Paytm Wallet", "CASHBACK", "50.00"),
                           offerReply("NOWALLET", "OPTWLT", "Mobikwik|Freecharge")}}});
    ASSERT_NO_FATAL_FAILURE(queueScenario("charge/wallet-offer-then-removed"));
    ASSERT_NO_FATAL_FAILURE(open(cardPair));
    ASSERT_TRUE(bodies().empty());

    // An offer of another mode rebuilds the screens and prices the wallet it names with its code.
    screen->offersFlow().applyPromotion(screen->session().optionLists().promotionListArray[0]);
    testing::waitUntilSettled(gateway);
    EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, "OPTWLT");
    ASSERT_TRUE(screen->walletFlow().walletVC);
    auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "promoCode"), "PAYTM50");
    EXPECT_EQ(field(sent[0], "cardName"), "Paytm%20Wallet");
    EXPECT_EQ(field(sent[0], "removePromo"), "N");
    // The answer confirms it: banner, header and the pop-up follow.
    EXPECT_EQ(screen->session().offers().promoCode, "PAYTM50");
    EXPECT_EQ(banner(), "PAYTM50");
    EXPECT_FALSE(screen->removePromotionBtn.lock()->isHidden());
    EXPECT_TRUE(screen->selectPromotionBtn.lock()->isHidden());
    EXPECT_EQ(bannerIcon(), "xmark");
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 90.00");
    ASSERT_TRUE(screen->offersFlow().promoAppliedVC);
    EXPECT_EQ(screen->offersFlow().promoAppliedVC->discountMsgLbl.lock()->text(), "Get \u20B950.00 cashback");

    // Removing it prices the same wallet again without the offer.
    screen->offersFlow().actionForRemovePromotions();
    testing::waitUntilSettled(gateway);
    sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(field(sent[1], "promoCode"), "");
    EXPECT_EQ(field(sent[1], "removePromo"), "Y");
    EXPECT_EQ(screen->session().offers().promoCode, "");
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 100.00");
    EXPECT_EQ(banner(), "2 " + localized("OFFERS_ON") + " " + MainModel::shared().titleKey("OPTWLT"));
    EXPECT_TRUE(screen->removePromotionBtn.lock()->isHidden());
    EXPECT_FALSE(screen->selectPromotionBtn.lock()->isHidden());
    EXPECT_EQ(bannerIcon(), "chevron.forward");

    // A coupon on the wallet: the wallet the customer chose, with an empty offer code.
    screen->offersFlow().applyDiscountCoupon(coupon("FLAT25", "25.00"));
    testing::waitUntilSettled(gateway);
    sent = bodies();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(field(sent[2], "promoCode"), "");
    EXPECT_EQ(field(sent[2], "discountCoupon"), "FLAT25");
    EXPECT_EQ(field(sent[2], "cardName"), "Paytm%20Wallet");

    // An offer whose wallets are not in the list is dropped and nothing is sent.
    screen->offersFlow().applyPromotion(screen->session().optionLists().promotionListArray[1]);
    testing::waitUntilSettled(gateway);
    EXPECT_EQ(bodies().size(), 3u);
    EXPECT_EQ(screen->session().offers().promoCode, "");
    EXPECT_FALSE(screen->session().offers().isPromoApplyFromList);
}

// The host's offer code goes with the payment only while the banner holds it, with offers on and an
// offer listed; the price request carries it whatever the merchant's settings.
TEST_F(OffersCheckoutTest, TheHostsOfferCodeIsPostedOnlyWhileOffersAreOnAndListed) {
    const std::string netBanking = MainModel::shared().titleKey("OPTNBK");
    struct Case {
        const char* name;
        bool offersOn, listed;
        std::string hostCode;
        std::optional<std::string> banner;  // none: hidden
        std::optional<std::string> bannerIcon;
        std::string posted;
    };
    const Case cases[] = {
        {"offers off, the host's code", false, true, "HOST5", std::nullopt, std::nullopt, ""},
        {"offers off, no code", false, true, "", std::nullopt, std::nullopt, ""},
        {"offers on, none listed, the host's code", true, false, "HOST5", std::nullopt, std::nullopt, ""},
        {"offers on, none listed, no code", true, false, "", std::nullopt, std::nullopt, ""},
        {"offers on and listed, the host's code", true, true, "HOST5", "HOST5", std::nullopt, "HOST5"},
        {"offers on and listed, no code", true, true, "", "1 " + localized("OFFER_ON") + " " + netBanking,
         "chevron.forward", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(
            testing::plainOptionMap(),
            c.listed ? json{{"promotionList", {offerReply("NB50", "OPTNBK", "HDFC Bank")}}} : json::object());
        if (!c.offersOn) {
            json off = testing::plainSettings();
            off["settingPromotion"] = "N";
            gateway.setDefault(testing::settingsPath, gateway::Reply::json(testing::settingsReply(off)));
        }
        KorvantaOrder order = baseOrder();
        order.promoCode = c.hostCode;
        ASSERT_NO_FATAL_FAILURE(open("OPTNBK", order));
        EXPECT_EQ(runScript("select bankCollectionView 0\n"), "");
        const auto sent = bodies();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(field(sent[0], "promoCode"), c.hostCode);

        const auto view = screen->promotionView.lock();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->isHidden(), !c.banner);
        if (c.banner) {
            EXPECT_EQ(banner(), *c.banner);
            EXPECT_EQ(bannerIcon(), c.bannerIcon);
            EXPECT_TRUE(screen->removePromotionBtn.lock()->isHidden());
        }

        EXPECT_EQ(runScript("tap payBtn\n"), "");
        const auto posted = gateway.requests(testing::transactionPath);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(field(posted[0].body, "promo_code"), c.posted);
    }
}

TEST_F(OffersCheckoutTest, ANetBankingOfferPricesTheBankItNames) {
    auto bank = [](const std::string& name, const std::string& display, const char* corporate,
                   const std::string& position) {
        json b = entry("OPTNBK", "NBK", name, position);
        b["card_display_name"] = display;
        b["account_corp"] = corporate;
        return b;
    };
    // ICICI's retail and corporate entries share a display name: the checkout lists them as one bank.
    const json banks = {bank("State Bank of India", "State Bank of India", "N", "1"),
                        bank("HDFC Bank", "HDFC Bank", "N", "2"), bank("ICICI Bank", "ICICI Bank", "N", "3"),
                        bank("ICICI Corporate Bank", "ICICI Bank", "Y", "4")};

    // The customer's bank and account kind, then the offer's names: the bank priced, none when the
    // offer is dropped.
    struct Case {
        const char* name;
        std::string chosen;
        AccountType kind;
        std::string offerNames;
        std::optional<std::string> priced;
    };
    const Case cases[] = {
        {"a third bank picked", "State Bank of India", AccountType::retail, "Kotak Bank|HDFC Bank|ICICI Bank",
         "HDFC%20Bank"},
        {"the picked bank named second", "State Bank of India", AccountType::retail,
         "HDFC Bank|State Bank of India", "State%20Bank%20of%20India"},
        {"no named bank in the list", "State Bank of India", AccountType::retail, "Kotak Bank|Yes Bank",
         std::nullopt},
        // A corporate account goes by the corporate name, which the offer names after another bank.
        {"a corporate account", "ICICI Bank", AccountType::corporate, "HDFC Bank|ICICI Corporate Bank",
         "ICICI%20Corporate%20Bank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith({{"OPTNBK", banks}}, {{"promotionList", {offerReply("NB50", "OPTNBK", c.offerNames)}}});
        ASSERT_NO_FATAL_FAILURE(open("OPTNBK"));
        ASSERT_TRUE(screen->netBankingFlow().netBankingVC);
        const auto& listed = screen->session().optionLists().retailCorpMergedBanksArray;
        ASSERT_EQ(listed.size(), 3u);
        std::optional<CardNameObjectPOJO> chosen;
        for (const auto& b : listed)
            if (b.card_name == c.chosen) chosen = b;
        ASSERT_TRUE(chosen);
        screen->netBankingFlow().netBankingVC->selectedAccType = c.kind;
        screen->netBankingFlow().netBankingVC->selectBank(chosen);
        testing::waitUntilSettled(gateway);
        gateway.clearRequests();

        screen->offersFlow().applyPromotion(screen->session().optionLists().promotionListArray[0]);
        testing::waitUntilSettled(gateway);
        const auto sent = bodies();
        if (!c.priced) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(screen->session().offers().promoCode, "");
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(field(sent[0], "cardName"), c.priced);
        EXPECT_EQ(field(sent[0], "promoCode"), "NB50");
    }

    // Removing the offer prices the corporate account by its own name too.
    gateway.clearRequests();
    screen->offersFlow().actionForRemovePromotions();
    testing::waitUntilSettled(gateway);
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "cardName"), "ICICI%20Corporate%20Bank");
    EXPECT_EQ(field(sent[0], "removePromo"), "Y");
}

TEST_F(OffersCheckoutTest, TheChosenSavedCardIsPricedAgainAfterACardAboveItIsDeleted) {
    auto card = [](const std::string& id, const std::string& token) {
        VaultSettingList c;
        c.customer_card_id = id;
        c.customer_card_no = "411111XXXXXX" + id;
        c.customer_card_name = "Visa";
        c.customer_card_type = "CRDC";
        c.customer_pay_opt_type = "OPTCRDC";
        c.customer_token = token;
        return c;
    };
    auto cardReply = [](const VaultSettingList& c) {
        return json{{"customer_card_id", *c.customer_card_id},
                    {"customer_card_no", *c.customer_card_no},
                    {"customer_card_name", *c.customer_card_name},
                    {"customer_card_type", *c.customer_card_type},
                    {"customer_pay_opt_type", *c.customer_pay_opt_type},
                    {"customer_token", *c.customer_token}};
    };
    const auto first = card("1111", "tok-first"), second = card("2222", "tok-second");
    // The customer has both cards saved; the checkout lists them.
    answerWith(testing::plainOptionMap(), {{"vaultSettingList", {cardReply(first), cardReply(second)}}});
    ASSERT_NO_FATAL_FAILURE(open(cardPair));
    ASSERT_TRUE(screen->cardFlow().savedCardVC);
    auto& saved = *screen->cardFlow().savedCardVC;
    ASSERT_EQ(saved.savedCardArray.size(), 2u);
    // The second card was chosen and found CVV-less; then the first was deleted.
    saved.selectedIndexPath = kit::IndexPath{0, 1};
    saved.selectedSavedCell =
        SavedCardViewController::SelectedSavedCell{"Visa", "411111XXXXXX2222", "2222", true};
    saved.setSavedCards({second});
    gateway.clearRequests();

    screen->offersFlow().reapplySelectedOption("", true);
    // Answered before the next request leaves, so the two arrive in order.
    testing::waitUntilSettled(gateway);
    screen->offersFlow().removePromotion();
    testing::waitUntilSettled(gateway);
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& body : sent) {
        EXPECT_EQ(field(body, "customerToken"), "tok-second");
        EXPECT_EQ(field(body, "cvvLessMid"), "Y");
    }
    EXPECT_EQ(field(sent[1], "removePromo"), "Y");
}

TEST_F(OffersCheckoutTest, NothingIsSentWithoutAFullChoice) {
    // UPI takes apps only ("I"), and the merchant lists none and takes no typed address.
    json options = testing::plainOptionMap();
    json upi = testing::instrument("OPTUPI", "UPI", "5");
    upi["card_type"] = "UPI";
    upi["account_upiqr"] = "I";
    options["OPTUPI"] = json::array({upi});
    answerWith(options);

    // The card screen: 13 digits while the lookup has not answered, a Luhn failure, then 14 good ones.
    ASSERT_NO_FATAL_FAILURE(open(cardPair));
    ASSERT_TRUE(screen->cardFlow().cardVC);
    auto number = screen->cardFlow().cardVC->cardNumberTF.lock();
    ASSERT_TRUE(number);
    for (const char* typed : {"4111 1111 1111 1", "4111 1111 1111 12"}) {
        number->setText(typed);
        screen->offersFlow().removePromotion();
        screen->offersFlow().reapplySelectedOption("", true);
    }
    testing::waitUntilSettled(gateway);
    EXPECT_TRUE(bodies().empty());
    number->setText("3056 9309 0259 04");  // 14 digits passing Luhn
    screen->offersFlow().removePromotion();
    testing::waitUntilSettled(gateway);
    auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "removePromo"), "Y");

    // UPI with collect closed and no app rows; a wallet, a bank list, EMI and Bharat QR without a choice.
    for (const char* option : {"OPTUPI", "OPTWLT", "OPTNBK", "OPTEMI", "OPTBQR"}) {
        SCOPED_TRACE(option);
        ASSERT_NO_FATAL_FAILURE(open(option));
        EXPECT_EQ(upiCollectAllowed, false);
        EXPECT_TRUE(screen->session().optionLists().upiOptionArray.empty());
        screen->offersFlow().reapplySelectedOption("", false);
        screen->offersFlow().removePromotion();
        testing::waitUntilSettled(gateway);
        EXPECT_TRUE(bodies().empty());
    }

    // With an app row UPI is priced.
    json settings = testing::plainSettings();
    settings["upiIntentList"] = {
        {{"name", "GPay"}, {"name2", "GPay"}, {"schemeUrl", "gpay://"}, {"priority", "1"}}};
    kit::Application::shared().declareScheme("gpay", true);
    answerWith(options, json::object(), settings);
    ASSERT_NO_FATAL_FAILURE(open("OPTUPI"));
    ASSERT_EQ(screen->session().optionLists().upiOptionArray.size(), 1u);
    const size_t before = bodies().size();  // the choice itself prices an app
    screen->offersFlow().reapplySelectedOption("", false);
    testing::waitUntilSettled(gateway);
    sent = bodies();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(field(sent.back(), "cardName"), "UPI");
    EXPECT_EQ(field(sent.back(), "paymentOption"), "OPTUPI");
}

}  // namespace
}  // namespace korvanta
