// ServiceRequest: building gateway requests, sending them and sorting the outcomes.
#include "korvanta/Network/ServiceRequest.h"

#include <openssl/crypto.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "kit/BoundedJSON.h"
#include "kit/Dispatch.h"
#include "kit/NoDestructor.h"
#include "kit/PercentEncoding.h"
#include "kit/Reachability.h"
#include "kit/SensitiveString.h"
#include "kit/Strings.h"
#include "korvanta/Network/Environment.h"

namespace korvanta {

namespace {

nlohmann::json clientFailure(std::string_view message) {
    return nlohmann::json{{"code", clientFailureCode}, {"messageDesc", message}};
}

// What the JSON writer refuses: the gateway's parsers expect UTF-8 text and plain numbers, and
// nlohmann would otherwise write a NaN as null or throw on broken UTF-8.
bool isWritable(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return kit::isValidUtf8(value.get_ref<const std::string&>());
        case nlohmann::json::value_t::number_float:
            return std::isfinite(value.get<double>());
        case nlohmann::json::value_t::object:
            for (const auto& [key, member] : value.items())
                if (!kit::isValidUtf8(key) || !isWritable(member)) return false;
            return true;
        case nlohmann::json::value_t::array:
            for (const auto& element : value)
                if (!isWritable(element)) return false;
            return true;
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            return false;
        default:
            return true;
    }
}

// The failures that never reach the session: reported on a later turn of the main queue, so that
// execute() has returned first.
void failLater(std::string_view message, ServiceRequest::Completion completion) {
    kit::MainQueue::shared().async([json = clientFailure(message), completion = std::move(completion)] {
        completion(false, json, std::nullopt);
    });
}

// The session's queue waits for these, so nothing more arrives from it before the caller has seen
// the failure.
void failNow(std::string_view message, const std::optional<kit::Bytes>& data,
             const ServiceRequest::Completion& completion) {
    kit::MainQueue::shared().sync([&] { completion(false, clientFailure(message), data); });
}

void wipe(std::optional<kit::Bytes>& data) {
    if (!data) return;
    data->resize(data->capacity());
    OPENSSL_cleanse(data->data(), data->size());
    data->clear();
}

// Freeing a reply's document leaves thousands of small blocks that glibc merges only when this
// thread next asks for a large block, which would be while the next reply is read, as a checkout
// waits for it. Asking for one once a reply is done has that merging happen while the queue is idle.
void mergeFreedBlocks() {
    void* block = std::malloc(4096);
    asm volatile("" : : "r"(block) : "memory");  // kept: an unused pair may be compiled away
    std::free(block);
}

// `secret`: the reply's bytes and parsed strings are overwritten once the completion has returned.
void handleReply(std::optional<kit::Bytes>& data, const std::optional<kit::HTTPURLResponse>& response,
                 const std::optional<kit::URLError>& error, const ServiceRequest::Completion& completion,
                 bool secret) {
    // A reply cut off at the size limit is too large to be JSON; any other transport error says
    // nothing the absence of data does not.
    if (error && error->code == kit::URLError::Code::dataLengthExceedsMaximum)
        return failNow(notJSONMessage, std::nullopt, completion);
    if (!data) return failNow(noDataMessage, std::nullopt, completion);
    auto json =
        kit::parseBoundedJSON(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()),
                              ServiceRequest::maximumReplyBytes);
    if (json.is_discarded()) return failNow(notJSONMessage, data, completion);
    if (response && response->statusCode() >= 200 && response->statusCode() <= 299) {
        completion(true, json, data);
        if (secret) kit::wipeStrings(json);
        return;
    }
    kit::MainQueue::shared().async(
        [json = std::move(json), data = std::move(data), completion, secret]() mutable {
            completion(false, json, data);
            if (!secret) return;
            kit::wipeStrings(json);
            wipe(data);
        });
}

}  // namespace

void ServiceRequest::configureEnvironment(std::string_view environment) {
    korvanta::configureEnvironment(environment);
}

std::string ServiceRequest::url(APIEndpoint endpoint) {
    std::string base;
    switch (baseOf(endpoint)) {
        case APIBase::transaction:
            base = transactionBaseURL();
            break;
        case APIBase::api:
            base = apiBaseURL();
            break;
        case APIBase::bhim:
            base = bhimBaseURL();
            break;
    }
    return base + std::string(pathOf(endpoint));
}

namespace {
kit::Result<kit::URLRequest> formPost(APIEndpoint endpoint, double timeout,
                                      std::optional<std::string_view> wire, bool sensitive = false) {
    // A request without its body, or with an empty one, would reach the gateway as a different one.
    if (!wire)
        return kit::Error("the form body of " + std::string(pathOf(endpoint)) + " is not UTF-8",
                          clientFailureCode);
    kit::URLRequest request(ServiceRequest::url(endpoint), kit::URLRequestCachePolicy::useProtocolCachePolicy,
                            timeout);
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.httpMethod = "POST";
    if (sensitive)
        request.setSensitiveHTTPBody(*wire);
    else
        request.setHTTPBody(*wire);
    return request;
}
}  // namespace

kit::Result<kit::URLRequest> ServiceRequest::formRequest(APIEndpoint endpoint, std::string_view body) const {
    // Encoded as a whole: the caller's "&" and "=" keep separating fields, and escapes the caller
    // made are escaped once more.
    return formPost(endpoint, timeoutInterval,
                    kit::percentEncoded(body, kit::PercentEncodingSet::urlQueryAllowed()));
}

kit::Result<kit::URLRequest> ServiceRequest::formRequest(APIEndpoint endpoint, const FormBody& body) const {
    return formPost(endpoint, timeoutInterval, body.encoded(), body.holdsSecret());
}

kit::Result<kit::URLRequest> ServiceRequest::jsonRequest(APIEndpoint endpoint,
                                                         const std::optional<std::string>& query,
                                                         const nlohmann::json& parameters) const {
    std::string address = url(endpoint);
    if (query) {
        if (auto encoded =
                kit::percentEncoded(address + "?" + *query, kit::PercentEncodingSet::urlQueryAllowed()))
            address = std::move(*encoded);
    }
    kit::URLRequest request(std::move(address), kit::URLRequestCachePolicy::useProtocolCachePolicy,
                            timeoutInterval);
    request.setValue("application/json", "Content-Type");
    request.httpMethod = "POST";
    if (!parameters.is_object() || !isWritable(parameters))
        return kit::Error("the parameters of " + std::string(pathOf(endpoint)) + " cannot be written as JSON",
                          clientFailureCode);
    // The parameters may hold a secret the caller marks the request for: the text is written without
    // leaving copies on the way, and this one goes once the request holds its own.
    std::string text = kit::dumpWithoutCopies(parameters);
    request.setHTTPBody(text);
    kit::wipeText(text);
    return request;
}

void ServiceRequest::execute(kit::Result<kit::URLRequest> request, Completion completion) {
    if (!request.ok()) return failLater(noDataMessage, std::move(completion));
    // Only its host matters there, and the reachability check lets its copy of what it is given go
    // unwiped: the query, which may carry a secret (marked requests), stays out of it.
    const std::string_view address = request->url;
    if (!kit::Reachability::isReachable(address.substr(0, address.find_first_of("?#"))))
        return failLater(notConnectedMessage, std::move(completion));
    if (!isGatewayURLAllowed(request->url)) return failLater(noDataMessage, std::move(completion));

    const bool secret = request->carriesSecrets();
    auto session = makeSession();
    session
        ->dataTask(std::move(*request),
                   [completion = std::move(completion), secret](std::optional<kit::Bytes> data,
                                                                std::optional<kit::HTTPURLResponse> response,
                                                                const std::optional<kit::URLError>& error) {
                       handleReply(data, response, error, completion, secret);
                       if (secret) {
                           wipe(data);
                           if (response) response->wipeURL();
                       }
                       mergeFreedBlocks();
                   })
        ->resume();
}

const std::shared_ptr<kit::SerialQueue>& ServiceRequest::delegateQueue() {
    // Never destroyed: destroying a serial queue waits for its thread, which may be running a reply.
    static const kit::NoDestructor<std::shared_ptr<kit::SerialQueue>> queue(
        std::make_shared<kit::SerialQueue>("korvanta.gateway"));
    return *queue;
}

kit::URLSessionConfiguration ServiceRequest::sessionConfiguration() {
    kit::URLSessionConfiguration configuration;
    configuration.delegateQueue = delegateQueue();
    configuration.timeoutIntervalForRequest = timeoutInterval;
    const double deadline = gatewayRequestDeadline();
    configuration.timeoutIntervalForResource = deadline > 0 ? deadline : totalTimeoutInterval;
    configuration.maximumResponseBytes = maximumReplyBytes;
    configuration.caFile = gatewayCAFile();
    // Redirects are followed as a gateway client on the platform follows them, to the addresses the
    // client sends to itself.
    configuration.followsRedirects = true;
    configuration.allowsRedirect = [](const std::string& url) { return isGatewayURLAllowed(url); };
    return configuration;
}

std::shared_ptr<kit::URLSession> ServiceRequest::makeSession() const {
    return kit::URLSession::make(sessionConfiguration());
}

}  // namespace korvanta
