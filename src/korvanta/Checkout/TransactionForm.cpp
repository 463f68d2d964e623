// TransactionForm: the transaction form's rows, its addresses and the browser facts that follow it.
#include "korvanta/Checkout/TransactionForm.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "kit/PercentEncoding.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {

namespace {

// Turns the checkout's values into one string of name=value pairs, and separately turns a script's
// answer and the screen size into further pairs that begin with "&". The billing and shipping
// addresses are settled first, each from a picked record or from typed values, and the rows are
// then appended in a fixed order. One writer escapes the values against this shared set and
// remembers a failure, so a form comes out whole or not at all. Card fields arrive already escaped
// and carry values only for card and EMI payments. Apart from this set, built on first use,
// nothing is kept between calls.
const kit::PercentEncodingSet& formValueAllowed() {
    static const kit::PercentEncodingSet set = kit::PercentEncodingSet::allAsciiExcept("!*'();:@&=+$,/?%#[]");
    return set;
}

// Fixed texts as they stand, values escaped so that none can add or change a field.
class FormWriter {
  public:
    void fixed(std::string_view text) { text_ += text; }
    // The value "A&B" goes out as "A%26B", so its "&" cannot start a new row. When a value cannot
    // be encoded, later rows are still appended, but result() discards the whole text.
    void add(std::string_view fixedText, std::string_view value) {
        text_ += fixedText;
        if (auto escaped = kit::percentEncoded(value, formValueAllowed()))
            text_ += *escaped;
        else
            valid_ = false;
    }
    // A value escaped already (the encrypted card fields).
    void addEscaped(std::string_view fixedText, std::string_view escaped) {
        // Escaping these again would damage them: "%" is outside the allowed set, so an existing
        // "%2F" would become "%252F".
        text_ += fixedText;
        text_ += escaped;
    }
    // Callable only on an expiring writer, as in std::move(form).result(), because it moves the
    // text out and leaves the writer spent.
    std::optional<std::string> result() && {
        if (!valid_) return std::nullopt;
        return std::move(text_);
    }

  private:
    std::string text_;
    bool valid_ = true;
};

// The member pointer lets one helper read any optional text of the order. A missing order and a
// missing field both give empty text, so the row is still sent with its name.
std::string orderText(const std::optional<KorvantaOrder>& order,
                      const std::optional<std::string> KorvantaOrder::*field) {
    return order ? ((*order).*field).value_or("") : "";
}

// Whether the merchant asks for the customer's own address of this kind.
bool asksForAddress(const MerchantSettings* settings,
                    const std::optional<std::string> MerchantSettings::*setting) {
    // Null settings count as no. The case is ignored, so "y" also turns the address on.
    return settings && kit::uppercased(kit::valueOrEmpty(settings->*setting)) == "Y";
}

// The address lines a transaction sends (name, address, city, state, zip, country), in that order,
// for each record that can hold them.
template <class Record>
using SentAddressLines = std::array<std::optional<std::string> Record::*, 6>;
// Entry i has to mean the same line in all four tables, because copySentAddress() pairs them by
// index alone. All entries of a table have the same type, so swapping city and state in one of
// them would compile and send the two crossed.
constexpr SentAddressLines<CustomerDTO> profileAddressLines{
    &CustomerDTO::customerName,  &CustomerDTO::customerAddress, &CustomerDTO::customerCity,
    &CustomerDTO::customerState, &CustomerDTO::customerZip,     &CustomerDTO::customerCountry};
constexpr SentAddressLines<CustomerAddressList> savedAddressLines{
    &CustomerAddressList::addrCustomerName, &CustomerAddressList::addrAddress,
    &CustomerAddressList::addrCity,         &CustomerAddressList::addrState,
    &CustomerAddressList::addrZip,          &CustomerAddressList::addrCountry};
constexpr SentAddressLines<BillingValues> typedBillingLines{&BillingValues::name, &BillingValues::address,
                                                            &BillingValues::city, &BillingValues::state,
                                                            &BillingValues::zip,  &BillingValues::country};
constexpr SentAddressLines<DeliveryValues> typedDeliveryLines{
    &DeliveryValues::name,  &DeliveryValues::address, &DeliveryValues::city,
    &DeliveryValues::state, &DeliveryValues::zip,     &DeliveryValues::country};

// Copies the address lines of `from` into `to`; a line `from` lacks goes as empty text.
template <class To, class From>
void copySentAddress(To& to, const SentAddressLines<To>& toLines, const From& from,
                     const SentAddressLines<From>& fromLines) {
    // Index 2 copies a typed delivery city into addrCity, for example. Every target line ends up
    // set, if only to empty text.
    for (size_t i = 0; i < toLines.size(); ++i) to.*toLines[i] = (from.*fromLines[i]).value_or("");
}

}  // namespace

bool postsCardFields(const std::string& selectedPaymentOptn) {
    // The bar is part of a single code and the match is exact: "OPTCRDC" alone does not count as a
    // card payment.
    return selectedPaymentOptn == "OPTCRDC|OPTDBCRD" || selectedPaymentOptn == "OPTEMI";
}

CustomerDTO billingParameters(const CustomerChoices& choices, const MerchantSettings* settings,
                              const CustomerDTO* signedInProfile) {
    CustomerDTO billing;
    // Without a signed-in profile the ID stays unset, and the customer_id row later goes out
    // empty.
    if (signedInProfile) billing.customerID = signedInProfile->customerID;
    // Both conditions are needed: a picked address is ignored when the merchant's setting is off,
    // and the typed lines stand in when nothing was picked.
    if (asksForAddress(settings, &MerchantSettings::settingBillingAddr) && choices.selectedBillingDTO)
        copySentAddress(billing, profileAddressLines, *choices.selectedBillingDTO, profileAddressLines);
    else
        copySentAddress(billing, profileAddressLines, choices.billing, typedBillingLines);
    // Phone and email come from the customer's entered values even when the address lines come
    // from a picked record.
    billing.customerMobile = choices.billingTel;
    billing.customerEmail = kit::valueOrEmpty(choices.billing.email);
    return billing;
}

CustomerAddressList shippingParameters(const CustomerChoices& choices, const MerchantSettings* settings) {
    CustomerAddressList shipping;
    if (asksForAddress(settings, &MerchantSettings::settingShippingAddr) && choices.selectedShippingDTO) {
        const CustomerAddressList& picked = *choices.selectedShippingDTO;
        copySentAddress(shipping, savedAddressLines, picked, savedAddressLines);
        // Unlike billing, the phone follows the address: a picked record brings its own number,
        // and only the typed branch uses the typed one.
        shipping.addrPhone = kit::valueOrEmpty(picked.addrPhone);
    } else {
        copySentAddress(shipping, savedAddressLines, choices.delivery, typedDeliveryLines);
        shipping.addrPhone = kit::valueOrEmpty(choices.delivery.tel);
    }
    return shipping;
}

// Most rows are sent even when they have no value, and only the conditional blocks near the end
// leave names out. The order of the calls is the order in the body, and each fixed text after the
// first brings its own leading "&".
std::optional<std::string> buildTransactionRequest(const TransactionFormValues& values,
                                                   const EncryptedCardFields& encrypted) {
    const OrderValues& o = values.order;
    const TransactionValues& t = values.transaction;
    const StandingInstructionValues& si = values.standingInstruction;
    const OfferValues& offers = values.offers;
    const CustomerChoices& choices = values.choices;
    const bool cardPayment = postsCardFields(t.selectedPaymentOptn);
    // Other payment modes get a blank record here, so card_number and cvv_number are still sent
    // but empty, whatever the caller passed in.
    const EncryptedCardFields card = cardPayment ? encrypted : EncryptedCardFields();
    const CustomerDTO billing = billingParameters(choices, values.settings, values.signedInProfile);
    const CustomerAddressList shipping = shippingParameters(choices, values.settings);
    const auto& order = values.liveOrder;

    FormWriter form;
    form.add("merchant_id=", o.merchantId);
    form.add("&redirect_url=", o.redirectUrl);
    // A fixed text can hold complete rows before the one that takes the value: here cancel_url is
    // sent empty and language as EN.
    form.add("&cancel_url=&language=EN&billing_name=", kit::valueOrEmpty(billing.customerName));
    form.add("&billing_address=", kit::valueOrEmpty(billing.customerAddress));
    form.add("&billing_city=", kit::valueOrEmpty(billing.customerCity));
    form.add("&billing_state=", kit::valueOrEmpty(billing.customerState));
    form.add("&billing_zip=", kit::valueOrEmpty(billing.customerZip));
    form.add("&billing_country=", kit::valueOrEmpty(billing.customerCountry));
    form.add("&billing_tel=", kit::valueOrEmpty(billing.customerMobile));
    form.add("&billing_email=", kit::valueOrEmpty(billing.customerEmail));
    form.add("&delivery_name=", kit::valueOrEmpty(shipping.addrCustomerName));
    form.add("&delivery_address=", kit::valueOrEmpty(shipping.addrAddress));
    form.add("&delivery_city=", kit::valueOrEmpty(shipping.addrCity));
    form.add("&delivery_state=", kit::valueOrEmpty(shipping.addrState));
    form.add("&delivery_zip=", kit::valueOrEmpty(shipping.addrZip));
    form.add("&delivery_country=", kit::valueOrEmpty(shipping.addrCountry));
    form.add("&delivery_tel=", kit::valueOrEmpty(shipping.addrPhone));
    form.add("&payment_option=", t.payOption);
    form.add("&card_type=", t.cardType);
    form.add("&card_name=", t.cardName);
    form.add("&data_accept=", t.dataAcceptedAt);
    form.add("&issuing_bank=", t.issuingBank);
    form.add("&access_code=", o.accessCode);
    const bool emi = t.selectedPaymentOptn == "OPTEMI";
    // Plan and tenure left over from an earlier EMI choice are blanked once another mode is
    // selected, while both names stay in the form.
    form.add("&emi_plan_id=", emi ? kit::valueOrEmpty(t.emiPlanId) : "");
    form.add("&emi_tenure_id=", emi ? kit::valueOrEmpty(t.emiTenureId) : "");
    form.add("&virtualAddress=", t.virtualAddress);
    form.addEscaped("&card_number=", card.number);
    form.addEscaped("&cvv_number=", card.cvv);
    form.add("&customer_identifier=", orderText(order, &KorvantaOrder::customerId));
    form.add("&amount=", o.amount);
    form.add("&currency=", o.currency);
    form.add("&response_type=JSON&integration_type=payload&request_hash=",
             orderText(order, &KorvantaOrder::requestHash));
    form.add("&tracking_id=", orderText(order, &KorvantaOrder::trackingId));
    // Only "YES", in any case, counts. A missing order or field sends "N".
    const bool displayPromo = order && kit::uppercased(kit::valueOrEmpty(order->displayPromo)) == "YES";
    form.add("&display_promo=", displayPromo ? "Y" : "N");
    form.add("&sdk=Y&promo_code=", offers.promoCode);
    form.add("&sku_promo_code=", offers.skuCode);
    form.add("&discountCoupon=", offers.discountCode);
    form.add("&card_holder_name=", t.nameOnCard);
    form.add("&customer_id=", billing.customerID ? std::to_string(*billing.customerID) : "");

    if (t.selectedPaymentOptn == "OPTUPI") {
        form.fixed("&isIOS=Y");
    } else {
        // UPI leaves the expiry rows out altogether, whereas net banking, for example, sends them
        // empty because its card record is blank.
        form.addEscaped("&expiry_month=", card.expiryMonth);
        form.addEscaped("&expiry_year=", card.expiryYear);
    }
    if (t.selectedPaymentOptn == "OPTNBK") form.add("&account_upi=", t.nbblUPIQR);
    // Needs a card or EMI payment as well as the flag, so a flag left at "Y" has no effect after
    // switching to another mode.
    if (cardPayment && t.saveCard == "Y") form.fixed("&saveCard=Y");
    // The customer must ask for the invoice and the feature must be enabled; otherwise all four
    // names are left out, not sent empty.
    if (choices.isGSTInvoiceRequired == true && kit::uppercased(t.gstInvoiceEnabled) == "Y") {
        form.add("&gstId=", kit::valueOrEmpty(choices.gstId));
        form.add("&gstEntityName=", kit::valueOrEmpty(choices.gstEntityName));
        form.add("&gstEntityAddress=", kit::valueOrEmpty(choices.gstEntityAddress));
        form.add("&gstEmail=", kit::valueOrEmpty(choices.gstEmail));
    }
    // The comparison is exact, so "ON" would skip the whole block.
    if (o.saveSiDetails == "on") {
        // An EMI plan's consent box, when it was shown, answers as a card's does.
        if (t.selectedPaymentOptn == "OPTCRDC|OPTDBCRD" ||
            (t.selectedPaymentOptn == "OPTEMI" && !t.siCardCheckFlag.empty()))
            form.add("&saveSiDetails=", t.siCardCheckFlag);
        else if (t.selectedPaymentOptn == "OPTUPI")
            form.add("&saveUpiMandateDetails=", t.siUPICheckFlag);
        form.add("&si_type=", si.siType);
        form.add("&si_bill_cycle=", si.siBillCycle);
        form.add("&si_frequency=", si.siFrequencyNo);
        form.add("&si_is_setup_amt=", si.siSetupAmount);
        form.add("&si_mer_ref_no=", si.siMerchantRefNo);
        form.add("&si_amount=", si.siAmount);
        form.add("&si_start_date=", si.siStartDate);
        if (KRVUtilities::equalsIgnoringCase(si.siType, "ONDEMAND")) form.add("&si_end_date=", si.siEndDate);
        form.add("&si_frequency_type=", si.siFrequencyType);
        form.add("&non_si_transaction=", o.allowNonSiTxns);
        form.add("&SI_UpIMandateExecute=", si.siUPIMandate);
        form.add("&SI_UpiDebitRule=", si.siUPIDebitRule);
    }
    // These codes are compared without regard to case, unlike the exact matches above. The card
    // name alone is not enough for the row below: the mode must also be one of these two.
    const bool wallet = KRVUtilities::equalsIgnoringCase(t.selectedPaymentOptn, "OPTWLT") ||
                        KRVUtilities::equalsIgnoringCase(t.selectedPaymentOptn, "OPTPTM");
    if (wallet && KRVUtilities::equalsIgnoringCase(t.cardName, "paytm")) form.fixed("&account_otp=N");
    // Gives nullopt if any value failed to encode, so the caller never receives a partial form.
    return std::move(form).result();
}

std::string browserInfoFields(const std::optional<std::string>& scriptAnswer, double screenWidth,
                              double screenHeight) {
    // A missing answer becomes an empty list and fails the size check below, as a malformed one
    // does.
    const auto parts = scriptAnswer ? kit::split(*scriptAnswer, ":") : std::vector<std::string>();
    // The pieces are taken by position as color depth, timezone and browser, so "24:-330:Web"
    // gives color_depth=24, timezone=-330 and browser=Web. A further colon inside the browser text
    // makes a fourth piece, and then no facts are sent at all.
    if (parts.size() != 3) return "";
    FormWriter facts;
    facts.add("&color_depth=", parts[0]);
    // Converted to a whole number first, because std::to_string on a double would write 844 as
    // "844.000000". A height of 844.5 is sent as 844.
    facts.add("&java_enabled=true&screen_height=", std::to_string(int64_t(std::trunc(screenHeight))));
    facts.add("&screen_width=", std::to_string(int64_t(std::trunc(screenWidth))));
    facts.add("&timezone=", parts[1]);
    facts.add("&browser=", parts[2]);
    // An encoding failure gives empty text here, the same as an unusable answer, where
    // buildTransactionRequest() reports its failure as nullopt.
    return std::move(facts).result().value_or("");
}

}  // namespace korvanta
