// Scenario: what the local gateway answers, path by path, including replies that misbehave.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gateway/PaymentPageSettings.h"

namespace korvanta::gateway {

// One reply of the gateway. Besides status, type and body it can misbehave: wait before answering,
// trickle its body at a given rate, send fewer body bytes than its Content-Length promises and
// close, or close without any reply.
struct Reply {
    enum class Delivery {
        complete,
        truncated,  // Content-Length of the whole body, then half of it, then the connection closes
        dropped,    // the connection closes before anything is sent
        endless,    // the body, again and again, in chunks without end (until the client goes)
    };

    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers (Location, Set-Cookie)
    double delaySeconds = 0;
    // Body bytes sent per second, in chunks without a Content-Length; 0: the whole body at once.
    double bytesPerSecond = 0;
    Delivery delivery = Delivery::complete;

    static Reply json(std::string body, int status = 200);
    static Reply html(std::string body, int status = 200);
    static Reply dropped();
    // This reply, cut short on the wire.
    Reply truncated() const;
    // This reply, sent after `seconds`.
    Reply delayed(double seconds) const;
    // This reply, its body sent at `rate` bytes a second.
    Reply trickled(double rate) const;
    // This reply, its body repeated without end.
    Reply endless() const;
};

// Replies by request path (the path without query, as sent). For each path: replies queued for the
// next requests, taken oldest first, then a default reply for every later request. Not thread-safe;
// the gateway guards its own copy.
class Scenario {
  public:
    // The fixture replies shipped with the gateway: every operation answers with success.
    static Scenario standard();
    // Every *.json and *.html file under `directory` becomes the default reply of the path named by
    // its place in the tree: "TransKorvanta/v4/getMerchantSetting.json" answers
    // "/TransKorvanta/v4/getMerchantSetting". JSON files are checked to parse.
    static Scenario fromDirectory(const std::filesystem::path& directory);

    // Merges a scenario document over this scenario (see tools/gateway/README.md for its form):
    // a path given an object gets it as its default reply, a path given an array gets its elements
    // queued, "paymentPages" sets the payment pages' variants. False, with the reason in `error`,
    // when the document is not valid, or names a path outside `served` (when given: a misspelt path
    // would otherwise never be asked for); nothing changes then.
    bool apply(std::string_view document, std::string* error,
               const std::vector<std::string>* served = nullptr);
    // The document of `file`, read within a gateway reply's bound (readFileText).
    bool applyFile(const std::filesystem::path& file, std::string* error,
                   const std::vector<std::string>* served = nullptr);

    void setDefault(std::string path, Reply reply);
    void enqueue(std::string path, Reply reply);
    // The reply for the next request to `path`: the oldest queued one, else the default, else none.
    std::optional<Reply> take(const std::string& path);
    // The reply every later request to `path` gets once its queue is spent (the fixture's, unless laid
    // over); none when there is none. Nothing is taken.
    const Reply* defaultReply(const std::string& path) const;
    // Whether `path` has a reply beyond the shipped fixture: one queued, or a default laid over it
    // (by a scenario document or setDefault()).
    bool hasOwnReply(const std::string& path) const;
    std::vector<std::string> paths() const;

    const PaymentPageSettings& paymentPages() const { return paymentPages_; }
    void setPaymentPages(PaymentPageSettings settings) { paymentPages_ = std::move(settings); }

    // Problems met while loading fixtures; a gateway refuses to start with any.
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    struct Route {
        std::deque<Reply> queued;
        std::optional<Reply> fallback;
        bool fallbackIsFixture = false;
    };
    std::map<std::string, Route> routes_;
    PaymentPageSettings paymentPages_;
    std::vector<std::string> problems_;
};

}  // namespace korvanta::gateway
