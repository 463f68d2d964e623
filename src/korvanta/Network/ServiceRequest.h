// ServiceRequest: the framework's HTTP client for the gateway: request builders for its operations
// and one uniform way of sending them.
//
// Threading: the builders run on the caller's thread. execute() returns at once; its completion runs
// exactly once, on the queue its outcome names (see execute()): the main queue, or the one gateway
// queue (delegateQueue()) that every request shares. Ownership: a request in flight
// holds its session and its completion, not the ServiceRequest, so a fresh instance per call may be
// dropped right after execute().
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Bytes.h"
#include "kit/Result.h"
#include "kit/URLRequest.h"
#include "kit/URLSession.h"
#include "korvanta/Models/GatewayAddress.h"  // the addresses the client sends to
#include "korvanta/Network/APIEndpoint.h"
#include "korvanta/Network/FormBody.h"

namespace korvanta {

// The client's own failures complete with {"code": clientFailureCode, "messageDesc": one of these}.
inline constexpr int clientFailureCode = 104;
inline constexpr std::string_view notConnectedMessage =
    "Please make sure that you are connected to the internet";
inline constexpr std::string_view noDataMessage = "Unable to process your transaction. Please try again";
inline constexpr std::string_view notJSONMessage =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

class ServiceRequest {
  public:
    // success: true only for a JSON reply with an HTTP status of 200 to 299 (the gateway's envelope
    // may still report a failure; the operation's handler judges it). json: the parsed reply, or the
    // client's own failure object. data: the reply's bytes when one arrived.
    // A request that carries secrets (kit::URLRequest::setCarriesSecrets) has its reply's bytes, its
    // parsed strings and its address overwritten once the completion has returned.
    using Completion =
        std::function<void(bool success, const nlohmann::json& json, const std::optional<kit::Bytes>& data)>;

    // Requests go idle for at most this long (connection set-up, or no byte moving).
    static constexpr double timeoutInterval = 45;
    // And take at most this long in all, however steadily a reply trickles in.
    static constexpr double totalTimeoutInterval = 120;
    // A reply is read as JSON only up to this size (and kit::maximumJSONDepth levels of nesting); the
    // transfer of a larger one stops as soon as it passes the size.
    static constexpr size_t maximumReplyBytes = size_t{8} * 1024 * 1024;

    ServiceRequest() = default;
    virtual ~ServiceRequest() = default;

    // The same as korvanta::configureEnvironment(): the three base URLs for the order's environment.
    static void configureEnvironment(std::string_view environment);
    // The operation's base URL followed by its path; the bare path before any environment is set.
    static std::string url(APIEndpoint endpoint);

    // A form POST of `body` ("name=value" pairs joined by "&"), percent-encoded as a whole with the
    // URL-query-allowed set: "&", "=", "+", "/", "?" and ":" pass, a space, "%", "|" and any byte
    // outside ASCII are escaped. Body text that is not UTF-8 gives an error (code 104), which
    // execute() turns into a failure; nothing is sent then.
    virtual kit::Result<kit::URLRequest> formRequest(APIEndpoint endpoint, std::string_view body) const;
    // The same request for a body built field by field; its fields are already encoded. A body holding
    // a secret gives a request whose body is wiped once sent (kit::URLRequest).
    kit::Result<kit::URLRequest> formRequest(APIEndpoint endpoint, const FormBody& body) const;

    // A JSON POST of `parameters` (an object). A query goes after "?", the whole address then
    // percent-encoded with the URL-query-allowed set (left off when it is not UTF-8). Parameters that
    // cannot be written as JSON (not an object, text that is not UTF-8, a number that is not finite)
    // give an error, which execute() turns into a failure; nothing is sent then.
    virtual kit::Result<kit::URLRequest> jsonRequest(APIEndpoint endpoint,
                                                     const std::optional<std::string>& query,
                                                     const nlohmann::json& parameters) const;

    // Sends `request` on a session of its own. The loading overlay is the caller's (CheckoutGateway):
    // only the caller knows whether the reply still counts. Every failure completes on the main queue:
    // - network unreachable: code 104 and notConnectedMessage, no data; main queue, asynchronously.
    // - a request that could not be built, or an address other than https (plain http only to this
    //   machine): nothing is sent; code 104 and noDataMessage, no data; main queue, asynchronously.
    // - no reply (transport failure, idle or total time-out, a connection closed early, a redirect to
    //   an address other than those above, or from https to http, or past the tenth hop): code 104
    //   and noDataMessage, no data; main queue, synchronously while the session's queue waits.
    // - a reply larger than maximumReplyBytes: code 104 and notJSONMessage, no data; the same queue.
    // - a reply that is not JSON (an empty one, or one nested deeper than kit::maximumJSONDepth,
    //   included): code 104 and notJSONMessage, the data; the same queue.
    // - JSON with a status outside 200 to 299: that JSON and the data; main queue, asynchronously.
    // A JSON reply with a status of 200 to 299 completes with success on the session's queue; the
    // caller hops to the main queue before touching any state.
    virtual void execute(kit::Result<kit::URLRequest> request, Completion completion);

    // What each request's session is made with: the time-outs and the size limit above,
    // gatewayCAFile(), redirects followed within the address rule, and the one delegate queue that
    // every gateway reply is read on.
    static kit::URLSessionConfiguration sessionConfiguration();
    // The serial queue the replies of all gateway requests complete on, made on first use and kept
    // for the process (one thread for every request instead of one each).
    static const std::shared_ptr<kit::SerialQueue>& delegateQueue();

  protected:
    // The session a request goes out on; a new one from sessionConfiguration() for every request.
    virtual std::shared_ptr<kit::URLSession> makeSession() const;
};

}  // namespace korvanta
