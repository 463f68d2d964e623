// The transaction form as written from a checkout's values, mode by mode; the posts of whole
// checkouts pin its bytes elsewhere.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/Strings.h"
#include "korvanta/Checkout/TransactionForm.h"

namespace korvanta {
namespace {

// The values of one checkout paying, the merchant's billing and delivery lines typed in.
struct TxFormCheckout {
    // Source of the merchant id, redirect address, access code, amount and currency. These do not
    // come from `liveOrder`, so a case can drop that one and keep them.
    OrderValues order;
    // The host's order as it stands when the form is built.
    std::optional<KorvantaOrder> liveOrder;
    // `selectedPaymentOptn` decides which mode's fields are written: the wallet case and one EMI
    // case set it without `payOption` and still get their mode's fields.
    TransactionValues transaction;
    StandingInstructionValues si;
    OfferValues offers;
    // Holds the typed addresses and the picked ones side by side; the merchant's settings decide
    // which of them are posted.
    CustomerChoices choices;
    // Handed over as a null pointer when empty, which makes the form fall back to the typed
    // addresses.
    std::optional<MerchantSettings> settings;
    // Empty unless a case signs a customer in; `customer_id` is then posted empty.
    std::optional<CustomerDTO> profile;

    // The baseline each case starts from, with no payment mode chosen, no picked address and no
    // GST details. A value changed here shifts the expected fields of several cases at once.
    TxFormCheckout() {
        order.merchantId = "M42";
        order.redirectUrl = "https://shop.example/back";
        order.accessCode = "AC9";
        order.amount = "100.00";
        order.currency = "INR";
        liveOrder.emplace();
        liveOrder->customerId = "cust 7";
        liveOrder->requestHash = "f3a1c2";
        liveOrder->trackingId = "310009876543";
        // "yes" is posted as `display_promo` "Y", while the value "Y" is posted as "N", as a later
        // case pins.
        liveOrder->displayPromo = "yes";
        // The billing phone is kept outside `billing`, so a picked billing address leaves it as
        // typed.
        choices.billingTel = "9876543210";
        choices.billing.name = "Asha Rao";
        choices.billing.email = "asha@example.com";
        choices.billing.address = "1 MG Road";
        choices.billing.zip = "560001";
        choices.billing.city = "Bengaluru";
        choices.billing.state = "KA";
        choices.billing.country = "India";
        choices.delivery.name = "Ravi Kumar";
        choices.delivery.tel = "9123456780";
        choices.delivery.address = "2 Park St";
        choices.delivery.zip = "700016";
        choices.delivery.city = "Kolkata";
        choices.delivery.state = "WB";
        choices.delivery.country = "India";
        // Settings are present but left at their defaults, under which the typed addresses are
        // posted.
        settings.emplace();
    }

    // Builds the form from the current values, so a case has to finish its changes first. The
    // result is empty when no form can be built.
    std::optional<std::string> form(const EncryptedCardFields& card) const {
        return buildTransactionRequest({.order = order,
                                        .liveOrder = liveOrder,
                                        .transaction = transaction,
                                        .standingInstruction = si,
                                        .offers = offers,
                                        .choices = choices,
                                        .settings = settings ? &*settings : nullptr,
                                        .signedInProfile = profile ? &*profile : nullptr},
                                       card);
    }
};

// The form's fields by name; a name that comes twice keeps its first value.
std::map<std::string, std::string> txFormFields(const std::string& form) {
    std::map<std::string, std::string> fields;
    // Values stay escaped, so expected values are written as they travel, such as "asha%40upi".
    for (const auto& pair : kit::split(form, "&")) {
        const auto equals = pair.find('=');
        // The cut is at the first "=": for "card_number=NUM%2B1" it is at 11, giving the name
        // before it and "NUM%2B1" after it. A part without "=" becomes a name with an empty value,
        // which still counts as present.
        fields.emplace(pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1));
    }
    return fields;
}

// Shared start of the card cases. The selected option names two codes joined by "|", while
// `payOption` holds the single code that is posted as `payment_option`.
void payByCard(TxFormCheckout& c) {
    c.transaction.selectedPaymentOptn = "OPTCRDC|OPTDBCRD";
    c.transaction.payOption = "OPTCRDC";
    c.transaction.cardType = "CRDC";
    c.transaction.cardName = "Visa";
    c.transaction.nameOnCard = "Asha Rao";
}

// `expected` lists only the fields a case is about, so others may be in the form unnoticed.
// `absent` is stricter than an empty value: the name itself must be missing, as some modes post a
// field empty where others leave it out.
TEST(TransactionFormTest, EachModePostsItsOwnFields) {
    // The number is already escaped and must come out unchanged; escaping it again would turn
    // "NUM%2B1" into "NUM%252B1".
    const EncryptedCardFields encrypted{
        .number = "NUM%2B1", .cvv = "CVV1", .expiryMonth = "MM1", .expiryYear = "YY1"};
    // A card with only its number: the other three fields are still posted, as empty values.
    const EncryptedCardFields savedCard{.number = "NUM4", .cvv = "", .expiryMonth = "", .expiryYear = ""};
    const struct {
        const char* name;
        std::function<void(TxFormCheckout&)> arrange;
        EncryptedCardFields card;
        std::map<std::string, std::string> expected;
        std::vector<std::string> absent;
    } cases[] = {
        {"a new card, saved for later",
         [](TxFormCheckout& c) {
             payByCard(c);
             c.transaction.saveCard = "Y";
             // The plan must not leak into a card payment, so `emi_plan_id` is expected to be
             // there but empty.
             c.transaction.emiPlanId = "P1";  // left by an earlier EMI choice
         },
         encrypted,
         {{"payment_option", "OPTCRDC"},
          {"card_type", "CRDC"},
          {"card_name", "Visa"},
          {"card_number", "NUM%2B1"},
          {"cvv_number", "CVV1"},
          {"expiry_month", "MM1"},
          {"expiry_year", "YY1"},
          {"card_holder_name", "Asha Rao"},
          {"saveCard", "Y"},
          {"emi_plan_id", ""},
          {"merchant_id", "M42"},
          {"redirect_url", "https%3A%2F%2Fshop.example%2Fback"},
          {"access_code", "AC9"},
          {"amount", "100.00"},
          {"currency", "INR"},
          {"customer_identifier", "cust 7"},
          {"request_hash", "f3a1c2"},
          {"tracking_id", "310009876543"},
          {"display_promo", "Y"},
          {"language", "EN"},
          {"sdk", "Y"},
          {"response_type", "JSON"},
          {"integration_type", "payload"}},
         {"isIOS", "account_upi", "saveSiDetails", "si_type", "gstId", "account_otp"}},
        {"a saved card without its CVV",
         [](TxFormCheckout& c) { payByCard(c); },
         savedCard,
         {{"card_number", "NUM4"}, {"cvv_number", ""}, {"expiry_month", ""}, {"expiry_year", ""}},
         {"saveCard", "isIOS"}},
        {"net banking posts no card, whatever was typed before",
         [](TxFormCheckout& c) {
             c.transaction.selectedPaymentOptn = "OPTNBK";
             c.transaction.payOption = "OPTNBK";
             c.transaction.cardName = "HDFC Bank";
             c.transaction.nbblUPIQR = "N";
             // Both this flag and the encrypted card are handed in on purpose: the card fields
             // must come out empty and `saveCard` must not appear at all.
             c.transaction.saveCard = "Y";
         },
         encrypted,
         {{"payment_option", "OPTNBK"},
          {"card_name", "HDFC Bank"},
          {"account_upi", "N"},
          {"card_number", ""},
          {"cvv_number", ""},
          {"expiry_month", ""},
          {"expiry_year", ""}},
         {"saveCard", "isIOS"}},
        {"UPI with a mandate",
         [](TxFormCheckout& c) {
             c.transaction.selectedPaymentOptn = "OPTUPI";
             c.transaction.payOption = "OPTUPI";
             c.transaction.virtualAddress = "asha@upi";
             // The consent goes out under `saveUpiMandateDetails`, not under the `saveSiDetails`
             // of the EMI case. The expiry fields are left out altogether here, where net banking
             // posts them empty.
             c.transaction.siUPICheckFlag = "Y";
             c.order.saveSiDetails = "on";
             c.si.siType = "FIXED";
         },
         encrypted,
         {{"virtualAddress", "asha%40upi"},
          {"isIOS", "Y"},
          {"card_number", ""},
          {"saveUpiMandateDetails", "Y"},
          {"si_type", "FIXED"}},
         {"expiry_month", "expiry_year", "account_upi", "saveSiDetails", "si_end_date"}},
        {"EMI whose plan showed the mandate consent",
         [](TxFormCheckout& c) {
             c.transaction.selectedPaymentOptn = "OPTEMI";
             c.transaction.payOption = "OPTEMI";
             c.transaction.emiPlanId = "P1";
             c.transaction.emiTenureId = "T6";
             // A refused consent is still posted, as "N"; only a flag that was never set leaves
             // the field out, as the next case shows.
             c.transaction.siCardCheckFlag = "N";
             c.order.saveSiDetails = "on";
             c.si.siType = "ONDEMAND";
             c.si.siEndDate = "31-12-2027";
         },
         encrypted,
         {{"emi_plan_id", "P1"},
          {"emi_tenure_id", "T6"},
          {"card_number", "NUM%2B1"},
          {"expiry_month", "MM1"},
          {"saveSiDetails", "N"},
          {"si_type", "ONDEMAND"},
          {"si_end_date", "31-12-2027"}},
         {"saveUpiMandateDetails", "isIOS"}},
        {"EMI whose plan showed no consent",
         [](TxFormCheckout& c) {
             c.transaction.selectedPaymentOptn = "OPTEMI";
             c.transaction.emiPlanId = "P1";
             // The order asks for the mandate, but no consent flag is set, so `si_type` is posted
             // without `saveSiDetails`.
             c.order.saveSiDetails = "on";
             c.si.siType = "FIXED";
         },
         encrypted,
         {{"emi_plan_id", "P1"}, {"si_type", "FIXED"}},
         {"saveSiDetails", "saveUpiMandateDetails", "si_end_date"}},
        {"the typed addresses while the merchant asks for none",
         [](TxFormCheckout& c) {
             payByCard(c);
             // Addresses are picked here although the settings do not ask for them, so these names
             // must not reach the form.
             c.choices.selectedBillingDTO.emplace();
             c.choices.selectedBillingDTO->customerName = "Picked Billing";
             c.choices.selectedShippingDTO.emplace();
             c.choices.selectedShippingDTO->addrCustomerName = "Picked Delivery";
         },
         encrypted,
         {{"billing_name", "Asha Rao"},
          {"billing_address", "1 MG Road"},
          {"billing_city", "Bengaluru"},
          {"billing_state", "KA"},
          {"billing_zip", "560001"},
          {"billing_country", "India"},
          {"billing_tel", "9876543210"},
          {"billing_email", "asha%40example.com"},
          {"delivery_name", "Ravi Kumar"},
          {"delivery_address", "2 Park St"},
          {"delivery_tel", "9123456780"},
          {"customer_id", ""}},
         {}},
        {"the picked addresses where the merchant asks for them, and the signed-in customer",
         [](TxFormCheckout& c) {
             payByCard(c);
             // Lower and upper case are mixed across the two settings to pin that both "y" and "Y"
             // switch the picked address on.
             c.settings->settingBillingAddr = "y";
             c.settings->settingShippingAddr = "Y";
             c.choices.selectedBillingDTO.emplace();
             c.choices.selectedBillingDTO->customerName = "Meera Iyer";
             // Only name and city are filled. A picked address replaces the typed one as a whole,
             // so `billing_address` goes empty instead of falling back to "1 MG Road"; phone and
             // email still come from the typed values.
             c.choices.selectedBillingDTO->customerCity = "Chennai";
             c.choices.selectedShippingDTO.emplace();
             c.choices.selectedShippingDTO->addrCustomerName = "Dev Shah";
             c.choices.selectedShippingDTO->addrPhone = "9000000001";
             c.profile.emplace();
             c.profile->customerID = 123;
         },
         encrypted,
         {{"billing_name", "Meera Iyer"},
          {"billing_city", "Chennai"},
          {"billing_address", ""},
          {"billing_tel", "9876543210"},
          {"billing_email", "asha%40example.com"},
          {"delivery_name", "Dev Shah"},
          {"delivery_tel", "9000000001"},
          {"delivery_city", ""},
          {"customer_id", "123"}},
         {}},
        {"no merchant settings yet",
         [](TxFormCheckout& c) {
             payByCard(c);
             // Without settings the picked billing name is ignored, just as when the merchant does
             // not ask for addresses.
             c.settings.reset();
             c.choices.selectedBillingDTO.emplace();
             c.choices.selectedBillingDTO->customerName = "Picked Billing";
         },
         encrypted,
         {{"billing_name", "Asha Rao"}, {"delivery_name", "Ravi Kumar"}},
         {}},
        {"GST details where the invoice is asked for and enabled",
         [](TxFormCheckout& c) {
             payByCard(c);
             c.choices.isGSTInvoiceRequired = true;
             c.transaction.gstInvoiceEnabled = "y";
             c.choices.gstId = "29ABCDE1234F1Z5";
             // An unescaped "&" would end the field early and leave "Rao " as its value; it is
             // posted as %26 while the spaces stay as they are. The address, never set, is posted
             // empty.
             c.choices.gstEntityName = "Rao & Sons";
             c.choices.gstEmail = "gst@example.com";
         },
         encrypted,
         {{"gstId", "29ABCDE1234F1Z5"},
          {"gstEntityName", "Rao %26 Sons"},
          {"gstEntityAddress", ""},
          {"gstEmail", "gst%40example.com"}},
         {}},
        {"no GST details while the charge did not enable them",
         [](TxFormCheckout& c) {
             payByCard(c);
             c.choices.isGSTInvoiceRequired = true;
             // The customer's wish and a GST id are not enough: with "N" from the charge, all four
             // fields are left out.
             c.transaction.gstInvoiceEnabled = "N";
             c.choices.gstId = "29ABCDE1234F1Z5";
         },
         encrypted,
         {},
         {"gstId", "gstEntityName", "gstEntityAddress", "gstEmail"}},
        {"an order whose promotions are off, its customer id escaped",
         [](TxFormCheckout& c) {
             payByCard(c);
             c.liveOrder->displayPromo = "Y";
             // Left unescaped, this id would be read as `customer_identifier` "a" followed by a
             // separate field "b".
             c.liveOrder->customerId = "a&b=c";
         },
         encrypted,
         {{"display_promo", "N"}, {"customer_identifier", "a%26b%3Dc"}, {"tracking_id", "310009876543"}},
         {}},
        {"no order: its fields go empty and promotions off",
         [](TxFormCheckout& c) {
             payByCard(c);
             // The names are still posted with empty values, so the form keeps these fields when
             // there is no order.
             c.liveOrder.reset();
         },
         encrypted,
         {{"customer_identifier", ""}, {"request_hash", ""}, {"tracking_id", ""}, {"display_promo", "N"}},
         {}},
        {"a paytm wallet",
         [](TxFormCheckout& c) {
             c.transaction.selectedPaymentOptn = "OPTWLT";
             // This wallet name brings in `account_otp`, which the new card case expects to be
             // missing.
             c.transaction.cardName = "PayTM";
         },
         encrypted,
         {{"account_otp", "N"}, {"card_number", ""}},
         {"isIOS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new checkout for each case keeps one case's changes out of the next.
        TxFormCheckout checkout;
        c.arrange(checkout);
        const auto form = checkout.form(c.card);
        // A failed assertion here leaves the whole test, so the cases after it do not run; the
        // check is needed before `form` is dereferenced.
        ASSERT_TRUE(form);
        const auto fields = txFormFields(*form);
        for (const auto& [name, value] : c.expected) {
            SCOPED_TRACE(name);
            const auto found = fields.find(name);
            // Checked before `found` is read, since a missing name gives the end iterator.
            ASSERT_NE(found, fields.end());
            EXPECT_EQ(found->second, value);
        }
        for (const auto& name : c.absent) EXPECT_EQ(fields.count(name), 0u) << name;
    }
}

TEST(TransactionFormTest, AValueThatIsNotUTF8BuildsNoForm) {
    TxFormCheckout checkout;
    payByCard(checkout);
    // The byte 0xFF occurs nowhere in valid UTF-8, so this one value must make the whole form fail
    // instead of being dropped or posted damaged.
    checkout.transaction.nameOnCard = "Asha \xff";
    EXPECT_FALSE(checkout.form({}));
}

TEST(TransactionFormTest, BrowserFactsFollowOnlyAWholeAnswer) {
    // The answer is read as colour depth, timezone and browser, parted by colons. The sizes lose
    // their fractions without rounding up, so 390.7 gives 390. The result starts with "&", ready
    // to be appended to a form.
    EXPECT_EQ(browserInfoFields("24:-330:Agent/1.0 (X11)", 390.7, 844.2),
              "&color_depth=24&java_enabled=true&screen_height=844&screen_width=390&timezone=-330"
              "&browser=Agent%2F1.0 %28X11%29");
    // With the browser part missing nothing is posted, not even the two values that are there.
    EXPECT_EQ(browserInfoFields("24:-330", 390, 844), "");
    EXPECT_EQ(browserInfoFields(std::nullopt, 390, 844), "");
}

}  // namespace
}  // namespace korvanta
