// PaymentPages: the pages a payment runs through on the local gateway, for tests and the demo.
//
//   POST /transaction/initTrans    the transaction form arrives; the answer is a page that submits
//                                  itself to the bank page (or, with `redirectChain`, a 302 to
//                                  /transaction/hop, whose 303 leads to the bank page by GET); with
//                                  `dropFirstPost`, the first post's connection closes unanswered. A
//                                  card field that does not decrypt fails the payment there: the
//                                  answer is the failure page "Fail" leads to, naming the card key
//   /transaction/bank              the bank: "Pay" and "Fail" buttons (forms), and the settings'
//                                  panel or app links; cut short on the wire for `dropBankPageOf`
//   POST /transaction/bankResult   "Pay": the final page, holding the `encResp` field (the
//                                  transaction's outcome, sealed: EncryptedResponse.h); it sends the
//                                  browser to the return marker ("zorvelapp://payment?...") and,
//                                  half a second later, posts to the merchant's return address. "Fail": a
//                                  page that posts to the return address with no marker.
//   /merchant/return               the merchant's return page (the fixtures' return address, and the
//                                  one used when the form named no other)
//   POST .../checkStatus           the order's status, by its tracking id: that of its latest
//                                  transaction as the bank page left it ("Success" after "Pay",
//                                  "Failure" after "Fail", "Aborted" when neither was tapped or no
//                                  transaction came), with the transaction's amount and currency
//   POST .../initiateAbort         the order aborted, with the request's amount and reason
//
// The card fields of a transaction form (card_number, cvv_number, expiry_month, expiry_year:
// RSA PKCS#1 v1.5 in 128-byte blocks, Base64, percent-escaped) are decrypted with the pages' own
// key pair, made on first use unless one is given (useCardKeyPair); its public half is
// cardPublicKeyPEM().
//
// Not thread-safe: the gateway calls it under its own lock.
#pragma once

#include <openssl/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gateway/PaymentPageSettings.h"
#include "gateway/Scenario.h"

namespace korvanta::gateway {

struct TransactionRecord {
    std::string id;
    // The transaction form as received, values percent-decoded, in order.
    std::vector<std::pair<std::string, std::string>> fields;
    // The card fields decrypted; none where the field was empty or does not decrypt.
    std::optional<std::string> cardNumber, cvv, expiryMonth, expiryYear;
    // Why the form is not one the checkout sends (transactionFormProblem()); empty when it is.
    std::string problem;
    // Why the pages failed the payment without a bank page (a card field that does not decrypt);
    // empty when the bank page was offered.
    std::string refusal;
    // What the bank page posted back ("pay" or "fail"), with its fields (a prompt's answer...).
    std::string bankResult;
    std::vector<std::pair<std::string, std::string>> bankFields;
    // The "encResp" its final page carried; empty when it had none.
    std::string encResp;

    std::optional<std::string> field(std::string_view name) const;
};

class PaymentPages {
  public:
    PaymentPages();
    ~PaymentPages();
    PaymentPages(const PaymentPages&) = delete;
    PaymentPages& operator=(const PaymentPages&) = delete;

    void setSettings(PaymentPageSettings settings) {
        settings_ = std::move(settings);
        postDropped_ = false;
    }
    // Whether a reply leaves its connection open for another request (see `dropFirstPost`).
    bool keepsConnectionsAlive() const { return settings_.dropFirstPost && !postDropped_; }
    const PaymentPageSettings& settings() const { return settings_; }
    // The merchant's working key, which seals a paid transaction's "encResp" (EncryptedResponse.h):
    // the gateway gives the one its merchant settings reply names. Without one the pages seal it with a
    // key of their own, which no merchant holds.
    void setWorkingKey(std::optional<std::string> key) { workingKey_ = std::move(key); }

    static constexpr std::string_view statusPath = "/TransKorvanta/v4/checkStatus";
    static constexpr std::string_view abortPath = "/TransKorvanta/v4/initiateAbort";

    // The paths the pages answer.
    static std::vector<std::string> paths();
    // The reply for a request to one of the pages' paths; none for any other path.
    std::optional<Reply> answer(const std::string& method, const std::string& path, const std::string& query,
                                const std::string& body);

    // PEM (SubjectPublicKeyInfo) of a 1024-bit RSA key; empty when OpenSSL cannot make one.
    std::string cardPublicKeyPEM();
    // The card key pair as PEM (PKCS #8, not encrypted), for keeping it; made first when there is
    // none. Empty when OpenSSL cannot make or write it.
    std::string cardKeyPairPEM();
    // Takes the key pair of `pem` (a private key as cardKeyPairPEM() gives it) as the card key in
    // place of the one the pages would make or have made. False, nothing changed, when it is no key
    // the client can encrypt for: not RSA, not 1024 bits, encrypted, or a private half that does not
    // belong to its public one.
    bool useCardKeyPair(std::string_view pem);
    const std::vector<TransactionRecord>& transactions() const { return transactions_; }
    // The clear text of a card field's Base64 (already percent-decoded); none when it is empty,
    // is not Base64 of whole blocks, or a block does not decrypt with the card key.
    std::optional<std::string> decrypt(const std::string& base64);

  private:
    // The bank page that settings_.hostileBankPage names.
    Reply hostileBankPage() const;
    // The markup that makes `page` navigate itself as the settings ask (none when they do not): its
    // form posts `fields` to `path`.
    std::string selfNavigation(PaymentPageSettings::SelfNavigatingPage page, std::string_view path,
                               const std::vector<std::pair<std::string, std::string>>& fields) const;
    struct Key;
    // The pair `pair` (taken over, freed when none is made) with its public PEM; null when OpenSSL
    // cannot write it.
    static std::unique_ptr<Key> keyOf(EVP_PKEY* pair);
    TransactionRecord* find(const std::string& id);
    const TransactionRecord* latestWithTrackingId(const std::string& trackingId) const;
    Reply statusAnswer(const std::vector<std::pair<std::string, std::string>>& request) const;
    Reply abortAnswer(const std::vector<std::pair<std::string, std::string>>& request) const;

    const std::string& workingKey();

    PaymentPageSettings settings_;
    std::optional<std::string> workingKey_;
    std::string ownWorkingKey_;
    bool postDropped_ = false;
    std::vector<TransactionRecord> transactions_;
    std::unique_ptr<Key> key_;
};

// The first card field of a transaction form that carries a value but did not decrypt; empty when
// there is none.
std::string undecryptedCardField(const TransactionRecord& record);

// The first fault of a transaction form: a field missing or out of order, a fixed value changed, a key
// no payment sends, or a card field that does not decrypt. Empty when there is none.
std::string transactionFormProblem(const TransactionRecord& record);

// A card field as it stands in a request body, unescaped: every one of "!*'();:@&=+$,/?%#[]" must
// come as "%" and two hex digits, as the client's escape writes it; none otherwise.
std::optional<std::string> unescapedCardField(std::string_view escaped);

// application/x-www-form-urlencoded parsing, "+" as space.
std::vector<std::pair<std::string, std::string>> parseFormBody(std::string_view body);

}  // namespace korvanta::gateway
