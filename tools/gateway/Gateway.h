// Gateway: the local stand-in for the Korvanta gateway, a loopback HTTPS server that answers from
// a scenario and records every request it receives.
//
// Threading: every method may be called from any thread. Requests are served on the server's own
// threads; the scenario and the record are guarded by one lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gateway/PaymentPages.h"
#include "gateway/Scenario.h"

namespace korvanta::gateway {

struct RecordedRequest {
    std::string method;
    std::string path;   // as sent, without the query
    std::string query;  // as sent, after "?" (empty when none)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                                // the bytes received
    std::chrono::steady_clock::time_point received;  // when the whole request was in

    // The first value of `name`, matched ignoring ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

class Gateway {
  public:
    // The three bases the gateway's operations hang under.
    static constexpr std::string_view apiBase = "/TransKorvanta/v4";
    static constexpr std::string_view transactionBase = "/transaction";
    static constexpr std::string_view bhimBase = "/TransKorvanta/bhim";

    // Every path the gateway answers: its fixtures' and its payment pages'.
    static std::vector<std::string> servedPaths();

    explicit Gateway(Scenario scenario = Scenario::standard());
    // Stops the server and removes its certificate files.
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // Makes a fresh certificate and listens on 127.0.0.1 at `port` (0: a port the system picks).
    // False, with the reason in error(), when the scenario has problems or the server cannot start.
    bool start(int port = 0);
    // Closes every connection; a reply still waiting out its delay is dropped. Idempotent.
    void stop();
    const std::string& error() const;
    // The last start() failed because another program listens on its port (the gateway never
    // shares a port).
    bool portInUse() const;

    int port() const;
    // "https://127.0.0.1:PORT".
    std::string origin() const;
    // The PEM file of the certificate authority a client must trust.
    std::filesystem::path caFile() const;

    void setDefault(std::string path, Reply reply);
    void enqueue(std::string path, Reply reply);

    // The trickled replies (Reply::trickled) of the requests recorded so far send the rest of their body
    // at once: a reply trickled for longer than its client waits is let go when a test chooses.
    void finishTrickles();

    // Every request received so far, in arrival order (a request is recorded before it is answered).
    std::vector<RecordedRequest> requests() const;
    // The requests to `path` alone.
    std::vector<RecordedRequest> requests(std::string_view path) const;
    void clearRequests();

    // Requests received whose reply has not yet been handed to their connection: a delayed reply
    // counts until its delay is over. Together with kit::URLSession::tasksInFlight() this tells a
    // test that the traffic it set off has come to rest.
    size_t requestsBeingAnswered() const;
    // Connections taken whose request has not yet been read: a request a client sent just before
    // it stopped waiting can still be read, and recorded, after the client's side is at rest.
    size_t requestsArriving() const;
    // Replies handed to their connections since the start, dropped and truncated ones included, and
    // those cut short by stop(). Only grows: a change means the gateway did something.
    size_t repliesSent() const;
    // The payment pages (PaymentPages.h): their variant, the transactions they saw, and the public
    // key (PEM) whose private half decrypts the card fields of a transaction post.
    void setPaymentPageSettings(PaymentPageSettings settings);
    std::vector<TransactionRecord> transactions() const;
    std::string cardPublicKeyPEM();
    // The card key pair, to keep and give again (PaymentPages::cardKeyPairPEM, useCardKeyPair).
    std::string cardKeyPairPEM();
    bool useCardKeyPair(std::string_view pem);
    // A card field as the client puts it into a body (Base64 of the card key's blocks, escaped),
    // decrypted; none when it is not escaped as the client must, or does not decrypt.
    std::optional<std::string> decryptCardField(const std::string& escapedBase64);

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace korvanta::gateway
