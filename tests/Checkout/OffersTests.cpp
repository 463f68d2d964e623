// Offers and coupons on the checkout screen: the banner, the applied pop-up's text, the order summary
// of a choice, the toast, and pricing again after an offer is applied or removed, checked at the local
// gateway over loopback TLS.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/WritableSession.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "gateway/ScenarioDocuments.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromoAppliedViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Scenario;
using nlohmann::json;
using testing::CheckoutFixture;
using Figures = std::map<std::string, std::string>;

constexpr const char* chargePath = "/TransKorvanta/v4/getchargeToCustomer";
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

CardNameObjectPOJO instrument(std::string name, std::string type, std::string option) {
    CardNameObjectPOJO o;
    o.card_name = std::move(name);
    o.card_type = std::move(type);
    o.pay_opt_type = std::move(option);
    return o;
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

class OffersTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        LoadingOverlay::shared().hideOverlay();
        setGatewayCAFile("");
        if (gateway) gateway->stop();
        CheckoutFixture::TearDown();
    }

    void startGateway(const std::optional<std::string>& document = std::nullopt) {
        Scenario scenario = Scenario::standard();
        std::string error;
        if (document) {
            ASSERT_TRUE(scenario.applyFile(gateway::scenarioDocument(*document), &error)) << error;
        }
        gateway = std::make_unique<Gateway>(std::move(scenario));
        ASSERT_TRUE(gateway->start()) << gateway->error();
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway->origin());
        setGatewayCAFile(gateway->caFile().string());
    }

    std::shared_ptr<MainSBViewController> open(const std::string& option,
                                               std::optional<std::string> orderPromo = {},
                                               std::string amount = "100.00") {
        KorvantaOrder order = sampleOrder();
        order.promoCode = std::move(orderPromo);
        order.amount = std::move(amount);
        setCurrentOrder(order);
        currentMerchantSettings = MerchantSettings{};
        screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        window->setRootViewController(screen);
        screen->loadViewIfNeeded();
        testing::writableSession(*screen).transaction().selectedPaymentOptn = option;
        return screen;
    }

    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& request : gateway->requests(chargePath)) out.push_back(request.body);
        return out;
    }

    std::string banner() const { return screen->promoCodeLbl.lock()->text(); }

    std::unique_ptr<Gateway> gateway;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<MainSBViewController> screen;
};

TEST_F(OffersTest, TheBanner) {
    const std::string title = MainModel::shared().titleKey("OPTWLT");
    struct Case {
        const char* name;
        bool offersOn, couponsOn;
        std::optional<std::string> orderPromo;
        std::string promo, discount, option;
        std::optional<int64_t> count;
        bool hidden;
        std::string text;
        bool selectShown, removeShown;
        std::optional<std::string> icon;  // none: the icon is hidden
    };
    const Case cases[] = {
        {"the host's offer stays",
         true,
         true,
         "HOST5",
         "SAVE10",
         "",
         "OPTWLT",
         1,
         false,
         "HOST5",
         false,
         false,
         {}},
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
         false,
         true,
         "xmark"},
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
         false,
         true,
         "xmark"},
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
         true,
         false,
         "chevron.forward"},
        {"nothing on and a mode without offers",
         false,
         false,
         {},
         "",
         "",
         "OPTNBK",
         0,
         true,
         "",
         false,
         false,
         {}},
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
         true,
         false,
         "chevron.forward"},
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
         true,
         false,
         "chevron.forward"},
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
         true,
         false,
         "chevron.forward"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.option, c.orderPromo);
        screen->promoCodeLbl.lock()->setText("");
        testing::writableSession(*screen).offers().isPromotionSettingEnabled = c.offersOn;
        testing::writableSession(*screen).offers().isDiscountSettingEnabled = c.couponsOn;
        testing::writableSession(*screen).optionLists().promotionListArray = {offer("SAVE10", "OPTWLT"),
                                                                              offer("NB5", "OPTNBK")};
        testing::writableSession(*screen).optionLists().discountListArray = {coupon("FLAT25", "25.00")};
        testing::writableSession(*screen).optionLists().paymentOptnsArray = {row(c.option, c.count)};
        testing::writableSession(*screen).offers().promoCode = c.promo;
        testing::writableSession(*screen).offers().discountCode = c.discount;
        screen->offersFlow().updatePromotionBanner();
        EXPECT_EQ(screen->promotionView.lock()->isHidden(), c.hidden);
        if (c.hidden) continue;
        EXPECT_EQ(banner(), c.text);
        EXPECT_EQ(!screen->selectPromotionBtn.lock()->isHidden(), c.selectShown);
        EXPECT_EQ(!screen->removePromotionBtn.lock()->isHidden(), c.removeShown);
        auto icon = screen->removePromotionsImageV.lock();
        EXPECT_EQ(icon->isHidden(), !c.icon.has_value());
        if (c.icon) {
            ASSERT_TRUE(icon->image());
            EXPECT_EQ(icon->image()->name(), *c.icon);
        }
    }
    // The host's offer replaces the applied one and survives a drop.
    open("OPTWLT", "HOST5");
    testing::writableSession(*screen).offers().isPromotionSettingEnabled = true;
    testing::writableSession(*screen).optionLists().promotionListArray = {offer("SAVE10", "OPTWLT")};
    screen->offersFlow().refreshPromotionBanner();
    EXPECT_EQ(screen->session().offers().promoCode, "HOST5");
    EXPECT_EQ(banner(), "HOST5");
}

TEST_F(OffersTest, TheAppliedPopupText) {
    struct Case {
        const char* name;
        std::string offerCode, couponCode, option;
        std::optional<std::string> message, names;  // none: no popup
    };
    const Case cases[] = {
        {"a dollar coupon", "", "flat10", "OPTWLT", "Get USD10.00 discount", "FLAT10"},
        {"a rupee coupon", "", "WELCOME", "", "Get \u20B9100 discount", "WELCOME"},
        {"an unknown coupon", "", "NOPE", "", {}, {}},
        {"a cashback offer", "cash50", "", "OPTWLT", "Get \u20B950 cashback", "HDFC and ICICI"},
        {"an offer of another mode", "CASH50", "", "OPTNBK", {}, {}},
        {"a card offer for the pair, value absent", "CARD", "", cardPair, "Get \u20B90.00 discount", ""},
        {"neither code", "", "", "OPTWLT", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.option);
        PromotionList card = offer("CARD", "OPTDBCRD", std::nullopt, "DISCOUNT", std::nullopt);
        card.promoType.reset();
        testing::writableSession(*screen).optionLists().promotionListArray = {
            offer("CASH50", "OPTWLT", "HDFC||ICICI", "Cashback", "50"), card};
        testing::writableSession(*screen).optionLists().discountListArray = {
            DiscountCouponList{}, coupon("FLAT10", "10.00", "USD"), coupon("WELCOME", "100")};
        testing::writableSession(*screen).offers().showPromoApplyPopup = true;
        screen->offersFlow().promoAppliedPopup(c.offerCode, c.couponCode, c.option);
        ASSERT_EQ(screen->promoAppliedVC != nullptr, c.message.has_value());
        if (!c.message) continue;
        EXPECT_EQ(screen->promoAppliedVC->discountMsgLbl.lock()->text(), *c.message);
        EXPECT_EQ(screen->promoAppliedVC->bankCardLbl.lock()->text(), *c.names);
    }
    // Only while a choice waits for its confirmation.
    open("OPTWLT");
    testing::writableSession(*screen).optionLists().discountListArray = {coupon("FLAT10", "10.00")};
    screen->offersFlow().promoAppliedPopup("", "FLAT10", "OPTWLT");
    EXPECT_FALSE(screen->promoAppliedVC);
}

TEST_F(OffersTest, TheOrderSummaryOfAChoice) {
    const std::string discount = localized("DISCOUNT");
    const Figures reset = {
        {"grossAmt", "100.00"}, {"netAmt", "100.00"}, {"serviceTax", "0.00"}, {"transactionFee", "0.00"}};
    auto with = [&](Figures extra) {
        Figures f = reset;
        for (auto& [k, v] : extra) f[k] = v;
        return f;
    };
    open("OPTWLT");
    screen->offersFlow().showPromotionMessage(offer("SAVE10", "OPTWLT"));
    testing::waitUntilSettled();
    EXPECT_EQ(screen->session().viewDetailsDict(),
              with({{"promoDiscountValue", "10.00"}, {"promoType", discount}, {"netAmt", "90.00"}}));
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 90.00");

    screen->offersFlow().showPromotionMessage(offer("CASH", "OPTWLT", {}, "Cashback", std::nullopt));
    testing::waitUntilSettled();
    EXPECT_EQ(screen->session().viewDetailsDict(),
              with({{"cashbackMessage", "Cashback of \u20B9 0.00 applies."}}));

    screen->offersFlow().showDiscountMessage(coupon("FLAT25", "25.00"));
    testing::waitUntilSettled();
    EXPECT_EQ(screen->session().viewDetailsDict(),
              with({{"promoDiscountValue", "25.00"}, {"promoType", discount}, {"netAmt", "75.00"}}));

    // An amount that does not read counts as 0.
    open("OPTWLT", std::nullopt, "abc");
    screen->offersFlow().showPromotionMessage(offer("SAVE10", "OPTWLT"));
    testing::waitUntilSettled();
    ASSERT_TRUE(screen->session().viewDetailsDict());
    EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "-10.00");
}

TEST_F(OffersTest, AToastOverTheCheckout) {
    open("OPTWLT");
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

// Applying and removing offers prices the mode again, as the step screen holds it.
TEST_F(OffersTest, PricingAgainAfterAnOfferChange) {
    startGateway("charge/wallet-offer-then-removed");
    const auto paytm = instrument("Paytm Wallet", "WLT", "OPTWLT");
    const auto amazon = instrument("Amazon Pay", "WLT", "OPTWLT");
    auto onWallet = [&] {
        open(cardPair);
        testing::writableSession(*screen).offers().isPromotionSettingEnabled = true;
        testing::writableSession(*screen).optionLists().promotionListArray = {
            offer("PAYTM50", "OPTWLT", "Paytm Wallet", "CASHBACK", "50.00"),
            offer("NOWALLET", "OPTWLT", "Mobikwik|Freecharge")};
        testing::writableSession(*screen).optionLists().walletOptnArray = {amazon, paytm};
        testing::writableSession(*screen).optionLists().paymentOptnsArray = {row(cardPair, 0),
                                                                             row("OPTWLT", 2)};
    };

    // An offer of another mode rebuilds the screens and prices the wallet it names with its code.
    onWallet();
    screen->offersFlow().applyPromotion(screen->session().optionLists().promotionListArray[0]);
    testing::waitUntilSettled(*gateway);
    EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, "OPTWLT");
    ASSERT_TRUE(screen->walletVC);
    auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "promoCode"), "PAYTM50");
    EXPECT_EQ(field(sent[0], "cardName"), "Paytm%20Wallet");
    EXPECT_EQ(field(sent[0], "removePromo"), "N");
    // The answer confirms it: banner, header and the pop-up follow.
    EXPECT_EQ(screen->session().offers().promoCode, "PAYTM50");
    EXPECT_EQ(banner(), "PAYTM50");
    EXPECT_FALSE(screen->removePromotionBtn.lock()->isHidden());
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 90.00");
    ASSERT_TRUE(screen->promoAppliedVC);
    EXPECT_EQ(screen->promoAppliedVC->discountMsgLbl.lock()->text(), "Get \u20B950.00 cashback");

    // Removing it prices the same wallet again without the offer.
    screen->offersFlow().actionForRemovePromotions();
    testing::waitUntilSettled(*gateway);
    sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(field(sent[1], "promoCode"), "");
    EXPECT_EQ(field(sent[1], "removePromo"), "Y");
    EXPECT_EQ(screen->session().offers().promoCode, "");
    EXPECT_EQ(screen->orderAmtLbl.lock()->text(), "\u20B9 100.00");
    EXPECT_EQ(banner(), "2 " + localized("OFFERS_ON") + " " + MainModel::shared().titleKey("OPTWLT"));

    // A coupon on the wallet: the wallet the customer chose, with an empty offer code.
    screen->offersFlow().applyDiscountCoupon(coupon("FLAT25", "25.00"));
    testing::waitUntilSettled(*gateway);
    sent = bodies();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(field(sent[2], "promoCode"), "");
    EXPECT_EQ(field(sent[2], "discountCoupon"), "FLAT25");
    EXPECT_EQ(field(sent[2], "cardName"), "Paytm%20Wallet");

    // An offer whose wallets are not in the list is dropped and nothing is sent.
    screen->offersFlow().applyPromotion(screen->session().optionLists().promotionListArray[1]);
    testing::waitUntilSettled(*gateway);
    EXPECT_EQ(bodies().size(), 3u);
    EXPECT_EQ(screen->session().offers().promoCode, "");
    EXPECT_FALSE(screen->session().offers().isPromoApplyFromList);
}

TEST_F(OffersTest, ANetBankingOfferPricesTheBankItNames) {
    startGateway();
    auto bank = [](const std::string& name, const std::string& display, const char* corporate) {
        auto b = instrument(name, "NBK", "OPTNBK");
        b.card_display_name = display;
        b.account_corp = corporate;
        return b;
    };
    const auto sbi = bank("State Bank of India", "State Bank of India", "N");
    const auto hdfc = bank("HDFC Bank", "HDFC Bank", "N");
    const auto icici = bank("ICICI Bank", "ICICI Bank", "N");
    const auto iciciCorporate = bank("ICICI Corporate Bank", "ICICI Bank", "Y");
    auto iciciBoth = icici;
    CorpNBKObjectPOJO corporate;
    corporate.card_name = "ICICI Corporate Bank";
    corporate.account_corp = "Y";
    iciciBoth.corpBankObj = corporate;

    // The customer's bank and account kind, then the offer's names: the bank priced, none when the
    // offer is dropped.
    struct Case {
        const char* name;
        CardNameObjectPOJO chosen;
        AccountType kind;
        std::string offerNames;
        std::optional<std::string> priced;
    };
    const Case cases[] = {
        {"a third bank picked", sbi, AccountType::retail, "Kotak Bank|HDFC Bank|ICICI Bank", "HDFC%20Bank"},
        {"the picked bank named second", sbi, AccountType::retail, "HDFC Bank|State Bank of India",
         "State%20Bank%20of%20India"},
        {"no named bank in the list", sbi, AccountType::retail, "Kotak Bank|Yes Bank", std::nullopt},
        // A corporate account goes by the corporate name, which the offer names after another bank.
        {"a corporate account", iciciBoth, AccountType::corporate, "HDFC Bank|ICICI Corporate Bank",
         "ICICI%20Corporate%20Bank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("OPTNBK");
        testing::writableSession(*screen).offers().isPromotionSettingEnabled = true;
        testing::writableSession(*screen).optionLists().retailCorpMergedBanksArray = {sbi, hdfc, iciciBoth};
        UpdatedPaymentOptions banks = row("OPTNBK", 1);
        banks.cardsList = std::vector<CardNameObjectPOJO>{sbi, hdfc, icici, iciciCorporate};
        testing::writableSession(*screen).optionLists().paymentOptnsArray = {banks};
        testing::writableSession(*screen).optionLists().promotionListArray = {
            offer("NB50", "OPTNBK", c.offerNames)};
        screen->netBankingFlow().showNetBanking(false);
        ASSERT_TRUE(screen->netBankingVC);
        screen->netBankingVC->selectedAccType = c.kind;
        screen->netBankingVC->selectBank(c.chosen);
        testing::waitUntilSettled(*gateway);
        gateway->clearRequests();

        screen->offersFlow().applyPromotion(screen->session().optionLists().promotionListArray[0]);
        testing::waitUntilSettled(*gateway);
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
    gateway->clearRequests();
    screen->offersFlow().actionForRemovePromotions();
    testing::waitUntilSettled(*gateway);
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "cardName"), "ICICI%20Corporate%20Bank");
    EXPECT_EQ(field(sent[0], "removePromo"), "Y");
}

TEST_F(OffersTest, TheChosenSavedCardIsPricedAgainAfterACardAboveItIsDeleted) {
    startGateway();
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
    open(cardPair);
    screen->savedCardVC = std::make_shared<SavedCardViewController>();
    auto& saved = *screen->savedCardVC;
    saved.savedCardArray = {card("1111", "tok-first"), card("2222", "tok-second")};
    // The second card was chosen and found CVV-less; then the first was deleted.
    saved.selectedIndexPath = kit::IndexPath{0, 1};
    saved.selectedSavedCell =
        SavedCardViewController::SelectedSavedCell{"Visa", "411111XXXXXX2222", "2222", true};
    saved.setSavedCards({card("2222", "tok-second")});

    screen->offersFlow().reapplySelectedOption("", true);
    // Answered before the next request leaves, so the two arrive in order.
    testing::waitUntilSettled(*gateway);
    screen->offersFlow().removePromotion();
    testing::waitUntilSettled(*gateway);
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& body : sent) {
        EXPECT_EQ(field(body, "customerToken"), "tok-second");
        EXPECT_EQ(field(body, "cvvLessMid"), "Y");
    }
    EXPECT_EQ(field(sent[1], "removePromo"), "Y");
}

TEST_F(OffersTest, NothingIsSentWithoutAFullChoice) {
    startGateway();
    // The card screen: 13 digits while the lookup has not answered, a Luhn failure, then 14 good ones.
    open(cardPair);
    screen->cardVC = std::make_shared<CardViewController>();
    screen->cardVC->loadViewIfNeeded();
    auto number = screen->cardVC->cardNumberTF.lock();
    ASSERT_TRUE(number);
    for (const char* typed : {"4111 1111 1111 1", "4111 1111 1111 12"}) {
        number->setText(typed);
        screen->offersFlow().removePromotion();
        screen->offersFlow().reapplySelectedOption("", true);
    }
    testing::waitUntilSettled(*gateway);
    EXPECT_TRUE(bodies().empty());
    number->setText("3056 9309 0259 04");  // 14 digits passing Luhn
    screen->offersFlow().removePromotion();
    testing::waitUntilSettled(*gateway);
    auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "removePromo"), "Y");

    // UPI with collect closed and no app rows; a wallet screen without a choice; no screen at all.
    upiCollectAllowed = false;
    upiOptimFlags = {"I"};
    for (const char* option : {"OPTUPI", "OPTWLT", "OPTNBK", "OPTEMI", "OPTBQR"}) {
        open(option);
        if (std::string(option) == "OPTWLT") screen->walletVC = std::make_shared<WalletViewController>();
        screen->offersFlow().reapplySelectedOption("", false);
        screen->offersFlow().removePromotion();
    }
    testing::waitUntilSettled(*gateway);
    EXPECT_EQ(bodies().size(), 1u);

    // With an app row UPI is priced.
    open("OPTUPI");
    testing::writableSession(*screen).optionLists().upiOptionArray = {instrument("GPay", "UPI", "OPTUPI")};
    screen->offersFlow().reapplySelectedOption("", false);
    testing::waitUntilSettled(*gateway);
    sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(field(sent[1], "cardName"), "UPI");
    EXPECT_EQ(field(sent[1], "paymentOption"), "OPTUPI");
}

}  // namespace
}  // namespace korvanta
