// MainSBViewController: the transaction form, its encrypted card fields, the browser facts read by
// script, and its post inside the payment web view.
#include <cmath>
#include <cstdio>
#include <variant>

#include "kit/Application.h"
#include "kit/PercentEncoding.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {

namespace {

// Gathers the payment state held by the controller into one URL-encoded body and posts it in the
// web view. buildTransactionRequest drives the work: it encrypts the card fields, resets the clear
// ones, chooses the addresses and writes the fields through FormWriter. If a value cannot be
// escaped or encrypted, it stops there with an alert. Otherwise collectBrowserInfo asks the page
// for its facts and hands them, or an empty string, to postTransaction, which appends them and
// loads the request on the main queue. The later steps hold the controller weakly, so they do
// nothing once it is gone.
constexpr std::string_view browserFactsScript =
    "var date9 = new Date();window.screen.colorDepth + \":\" + date9.getTimezoneOffset() + \":\" + "
    "navigator.userAgent";

// The excluded characters are the ones that get escaped. With "&" and "=" among them, a value such
// as "a&b=c" goes out as "a%26b%3Dc" and stays one field; "%" is there so that a literal percent
// sign is not read as the start of an escape.
const kit::PercentEncodingSet& formValueAllowed() {
    static const kit::PercentEncodingSet set = kit::PercentEncodingSet::allAsciiExcept("!*'();:@&=+$,/?%#[]");
    return set;
}

// The first code is one whole string with the bar inside it, not two alternatives: "OPTCRDC" alone
// does not match.
bool isCardPayment(const std::string& option) { return option == "OPTCRDC|OPTDBCRD" || option == "OPTEMI"; }

// A card field as the gateway takes it: encrypted with its public key, Base64, escaped. An empty
// value stays empty; none when a value cannot be encrypted.
std::optional<std::string> encryptedCardField(const kit::SensitiveString& clear) {
    // This test has to come before the encryption, because afterwards an empty text means failure.
    // Callers rely on the difference: an empty string is a field with nothing to send, none stops
    // the payment.
    if (clear.empty()) return std::string();
    std::string text = encryptedFieldText(clear);
    if (text.empty()) return std::nullopt;
    return text;
}

// Fixed texts as they stand, values escaped so that none can add or change a field.
class FormWriter {
  public:
    void fixed(std::string_view text) { text_ += text; }
    // The fixed text carries the separator and field name, so it must be a literal and is not
    // escaped. One value that cannot be escaped spoils the whole form: later calls still append,
    // but result() then gives none.
    void add(std::string_view fixedText, std::string_view value) {
        text_ += fixedText;
        if (auto escaped = kit::percentEncoded(value, formValueAllowed()))
            text_ += *escaped;
        else
            valid_ = false;
    }
    // A value escaped already (the encrypted card fields).
    void addEscaped(std::string_view fixedText, std::string_view escaped) {
        text_ += fixedText;
        text_ += escaped;
    }
    // Callable only on an rvalue, as in std::move(form).result(), because it moves the text out
    // and leaves the writer spent.
    std::optional<std::string> result() && {
        if (!valid_) return std::nullopt;
        return std::move(text_);
    }

  private:
    std::string text_;
    bool valid_ = true;
};

// Takes a pointer to the order field to read. A missing order and a missing field both give an
// empty string, so the form cannot tell them apart.
std::string orderText(const std::optional<std::string> KorvantaOrder::*field) {
    const auto& order = currentOrder();
    return order ? ((*order).*field).value_or("") : "";
}

}  // namespace

// The name and address come whole from one source, either the picked address or the merchant
// settings. A gap in the picked address is sent empty, not filled from the settings.
CustomerDTO MainSBViewController::billingParameters() const {
    CustomerDTO billing;
    if (oneClickCustomer && oneClickCustomer->customerDTO)
        billing.customerID = oneClickCustomer->customerDTO->customerID;
    const MerchantSettings* settings = currentMerchantSettings ? &*currentMerchantSettings : nullptr;
    auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    // Both conditions are needed: with the setting at "Y" or "y" but no address picked, the
    // merchant's own values are used.
    if (settings && kit::uppercased(text(settings->settingBillingAddr)) == "Y" && selectedBillingDTO) {
        const CustomerDTO& picked = *selectedBillingDTO;
        billing.customerName = text(picked.customerName);
        billing.customerAddress = text(picked.customerAddress);
        billing.customerCity = text(picked.customerCity);
        billing.customerState = text(picked.customerState);
        billing.customerZip = text(picked.customerZip);
        billing.customerCountry = text(picked.customerCountry);
    } else {
        billing.customerName = settings ? text(settings->billing_name) : "";
        billing.customerAddress = settings ? text(settings->billing_address) : "";
        billing.customerCity = settings ? text(settings->billing_city) : "";
        billing.customerState = settings ? text(settings->billing_state) : "";
        billing.customerZip = settings ? text(settings->billing_zip) : "";
        billing.customerCountry = settings ? text(settings->billing_country) : "";
    }
    // The telephone and e-mail do not follow the choice above; they have the same source in both
    // cases.
    billing.customerMobile = billingTel;
    billing.customerEmail = settings ? text(settings->billing_email) : "";
    return billing;
}

// Follows the same either-or rule as billingParameters, except that the phone number belongs to
// the chosen source too.
CustomerAddressList MainSBViewController::shippingParameters() const {
    CustomerAddressList shipping;
    const MerchantSettings* settings = currentMerchantSettings ? &*currentMerchantSettings : nullptr;
    auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    if (settings && kit::uppercased(text(settings->settingShippingAddr)) == "Y" && selectedShippingDTO) {
        const CustomerAddressList& picked = *selectedShippingDTO;
        shipping.addrCustomerName = text(picked.addrCustomerName);
        shipping.addrAddress = text(picked.addrAddress);
        shipping.addrCity = text(picked.addrCity);
        shipping.addrState = text(picked.addrState);
        shipping.addrZip = text(picked.addrZip);
        shipping.addrCountry = text(picked.addrCountry);
        shipping.addrPhone = text(picked.addrPhone);
    } else {
        shipping.addrCustomerName = settings ? text(settings->delivery_name) : "";
        shipping.addrAddress = settings ? text(settings->delivery_address) : "";
        shipping.addrCity = settings ? text(settings->delivery_city) : "";
        shipping.addrState = settings ? text(settings->delivery_state) : "";
        shipping.addrZip = settings ? text(settings->delivery_zip) : "";
        shipping.addrCountry = settings ? text(settings->delivery_country) : "";
        shipping.addrPhone = settings ? text(settings->delivery_tel) : "";
    }
    return shipping;
}

void MainSBViewController::buildTransactionRequest() {
    LoadingOverlay::shared().showOverlay(view());

    // Card fields: only a card or EMI payment posts them; any other mode sends them empty, whatever
    // an earlier choice left behind.
    const bool cardPayment = isCardPayment(selectedPaymentOptn);
    kit::SensitiveString month, year, number, cvv;
    if (cardPayment) {
        month.assign(kit::trimmed(expiryMonth.reveal()));
        year.assign(kit::trimmed(expiryYear.reveal()));
        number = cardNumber;
        cvv = cardCVV;
    }
    // For a mode without card fields all four inputs are empty, so each result is an empty string
    // and counts as a success. The members are reset after this whatever the outcome, so another
    // attempt needs the card details entered again.
    const auto encryptedNumber = encryptedCardField(number);
    const auto encryptedMonth = encryptedCardField(month);
    const auto encryptedYear = encryptedCardField(year);
    const auto encryptedCVV = encryptedCardField(cvv);
    // Encrypted, the clear values have no further use.
    for (kit::SensitiveString* secret : {&cardNumber, &cardCVV, &expiryMonth, &expiryYear}) secret->reset();

    const CustomerDTO billing = billingParameters();
    const CustomerAddressList shipping = shippingParameters();
    auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    const auto& order = currentOrder();

    FormWriter form;
    // The first field has no leading "&"; each later fixed text brings its own, which lets
    // optional fields be added or left out without tracking separators.
    form.add("merchant_id=", merchantId);
    form.add("&redirect_url=", redirectUrl);
    form.add("&cancel_url=&language=EN&billing_name=", text(billing.customerName));
    form.add("&billing_address=", text(billing.customerAddress));
    form.add("&billing_city=", text(billing.customerCity));
    form.add("&billing_state=", text(billing.customerState));
    form.add("&billing_zip=", text(billing.customerZip));
    form.add("&billing_country=", text(billing.customerCountry));
    form.add("&billing_tel=", text(billing.customerMobile));
    form.add("&billing_email=", text(billing.customerEmail));
    form.add("&delivery_name=", text(shipping.addrCustomerName));
    form.add("&delivery_address=", text(shipping.addrAddress));
    form.add("&delivery_city=", text(shipping.addrCity));
    form.add("&delivery_state=", text(shipping.addrState));
    form.add("&delivery_zip=", text(shipping.addrZip));
    form.add("&delivery_country=", text(shipping.addrCountry));
    form.add("&delivery_tel=", text(shipping.addrPhone));
    form.add("&payment_option=", payOption);
    form.add("&card_type=", cardType);
    form.add("&card_name=", cardName);
    form.add("&data_accept=", dataAcceptedAt);
    form.add("&issuing_bank=", issuingBank);
    form.add("&access_code=", accessCode);
    // The plan and tenure may still be set from an earlier choice, so any other mode sends both
    // names with empty values.
    const bool emi = selectedPaymentOptn == "OPTEMI";
    form.add("&emi_plan_id=", emi ? text(emiPlanId) : "");
    form.add("&emi_tenure_id=", emi ? text(emiTenureId) : "");
    form.add("&virtualAddress=", virtualAddress);
    // The empty fallback only keeps the writing simple; a failed encryption is caught by the check
    // before posting.
    form.addEscaped("&card_number=", encryptedNumber.value_or(""));
    form.addEscaped("&cvv_number=", encryptedCVV.value_or(""));
    form.add("&customer_identifier=", orderText(&KorvantaOrder::customerId));
    form.add("&amount=", amount);
    form.add("&currency=", currency);
    form.add("&response_type=JSON&integration_type=payload&request_hash=",
             orderText(&KorvantaOrder::requestHash));
    form.add("&tracking_id=", orderText(&KorvantaOrder::trackingId));
    const bool displayPromo = order && kit::uppercased(text(order->displayPromo)) == "YES";
    form.add("&display_promo=", displayPromo ? "Y" : "N");
    form.add("&sdk=Y&promo_code=", promoCode);
    form.add("&sku_promo_code=", skuCode);
    form.add("&discountCoupon=", discountCode);
    form.add("&card_holder_name=", nameOnCard);
    form.add("&customer_id=", billing.customerID ? std::to_string(*billing.customerID) : "");

    // UPI sends no expiry fields at all, while other modes without a card still send both names,
    // empty.
    if (selectedPaymentOptn == "OPTUPI") {
        form.fixed("&isIOS=Y");
    } else {
        form.addEscaped("&expiry_month=", encryptedMonth.value_or(""));
        form.addEscaped("&expiry_year=", encryptedYear.value_or(""));
    }
    if (selectedPaymentOptn == "OPTNBK") form.add("&account_upi=", nbblUPIQR);
    // EMI counts as a card payment here, so it can carry this field as well. The flag must be
    // exactly "Y"; lower case does not match.
    if (cardPayment && saveCard == "Y") form.fixed("&saveCard=Y");
    if (isGSTInvoiceRequired == true && kit::uppercased(gstInvoiceEnabled) == "Y") {
        form.add("&gstId=", text(gstId));
        form.add("&gstEntityName=", text(gstEntityName));
        form.add("&gstEntityAddress=", text(gstEntityAddress));
        form.add("&gstEmail=", text(gstEmail));
    }
    if (saveSiDetails == "on") {
        // Only the plain card mode and UPI have a flag of their own. The si_ fields below go out
        // for whatever mode is selected, EMI included.
        if (selectedPaymentOptn == "OPTCRDC|OPTDBCRD")
            form.add("&saveSiDetails=", siCardCheckFlag);
        else if (selectedPaymentOptn == "OPTUPI")
            form.add("&saveUpiMandateDetails=", siUPICheckFlag);
        form.add("&si_type=", siType);
        form.add("&si_bill_cycle=", siBillCycle);
        form.add("&si_frequency=", siFrequencyNo);
        form.add("&si_is_setup_amt=", siSetupAmount);
        form.add("&si_mer_ref_no=", siMerchantRefNo);
        form.add("&si_amount=", siAmount);
        form.add("&si_start_date=", siStartDate);
        // The end date is sent only for the on-demand type; for other types the field is absent,
        // not empty.
        if (KRVUtilities::equalsIgnoringCase(siType, "ONDEMAND")) form.add("&si_end_date=", siEndDate);
        form.add("&si_frequency_type=", siFrequencyType);
        form.add("&non_si_transaction=", allowNonSiTxns);
        form.add("&SI_UpIMandateExecute=", siUPIMandate);
        form.add("&SI_UpiDebitRule=", siUPIDebitRule);
    }
    const bool wallet = KRVUtilities::equalsIgnoringCase(selectedPaymentOptn, "OPTWLT") ||
                        KRVUtilities::equalsIgnoringCase(selectedPaymentOptn, "OPTPTM");
    if (wallet && KRVUtilities::equalsIgnoringCase(cardName, "paytm")) form.fixed("&account_otp=N");

    auto built = std::move(form).result();
    // Tests whether each optional holds a value, not whether the text is non-empty, so blank card
    // fields pass.
    const bool encrypted = encryptedNumber && encryptedMonth && encryptedYear && encryptedCVV;
    if (!built || !encrypted) {
        // Nothing is posted; the customer is told and taken back to the steps.
        showPageFailureAlert();
        return;
    }
    auto weakSelf = this->weakSelf();
    // The finished body moves into the callback and from there into postTransaction, which is why
    // the lambda is mutable and good for one call only.
    collectBrowserInfo([weakSelf, form = std::move(*built),
                        url = transactionBaseURL() + "/initTrans"](std::string facts) mutable {
        if (auto self = weakSelf.lock()) self->postTransaction(facts, std::move(form), url);
    });
}

// Each path ends in one call of the completion. An empty string means no facts, and the payment
// goes on without them.
void MainSBViewController::collectBrowserInfo(std::function<void(std::string)> completion) {
    if (!webView_) {
        completion("");
        return;
    }
    webView_->evaluateJavaScript(
        std::string(browserFactsScript),
        [completion = std::move(completion)](std::optional<kit::JavaScriptValue> value,
                                             std::optional<kit::WebError> error) {
#ifndef NDEBUG
            if (error) std::fprintf(stderr, "browser facts: %s\n", error->message.c_str());
#endif
            // An answer of any type but string leaves the pointer null and is treated like a
            // script error.
            const std::string* answer = value ? std::get_if<std::string>(&*value) : nullptr;
            if (error || !answer) {
                completion("");
                return;
            }
            // An answer such as "32:-330:Mozilla/5.0" gives the three parts expected. Any other
            // count, for instance from a further colon in the user agent, drops all the facts, so
            // no part lands under the wrong name.
            const auto parts = kit::split(*answer, ":");
            if (parts.size() != 3) {
                completion("");
                return;
            }
            // The size comes from the application, not the page, and is cut to whole numbers:
            // 667.5 is sent as "667".
            const kit::Rect screen = kit::Application::shared().screenBounds();
            // A separate writer keeps a failed escape here from spoiling the main form; it costs
            // only the facts.
            FormWriter facts;
            facts.add("&color_depth=", parts[0]);
            facts.add("&java_enabled=true&screen_height=",
                      std::to_string(int64_t(std::trunc(screen.height()))));
            facts.add("&screen_width=", std::to_string(int64_t(std::trunc(screen.width()))));
            facts.add("&timezone=", parts[1]);
            facts.add("&browser=", parts[2]);
            completion(std::move(facts).result().value_or(""));
        });
}

void MainSBViewController::postTransaction(const std::string& browserInfo, std::string form,
                                           const std::string& url) {
    // The facts start with "&" or are empty, so they can be joined on directly.
    form += browserInfo;
    kit::URLRequest post(url, kit::URLRequestCachePolicy::reloadIgnoringLocalCacheData, 60);
    post.setValue("application/x-www-form-urlencoded", "content-type");
    post.setValue(url, "Referer");
    post.httpMethod = "POST";
    post.httpBody = kit::Bytes(form.begin(), form.end());
    // The copy has to be kept before the request is moved into the queued block.
    request = post;
    auto weakSelf = this->weakSelf();
    kit::MainQueue::shared().async([weakSelf, post = std::move(post)]() mutable {
        auto self = weakSelf.lock();
        // Checked when the block runs, not when it is queued, as the controller may have ended or
        // lost its web view in between.
        if (!self || !self->webView_ || self->hasEnded()) return;
        self->transactionNavigation_ = self->webView_->load(std::move(post));
    });
}

}  // namespace korvanta
