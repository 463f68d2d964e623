// URLSession: HTTP(S) transfers on libcurl, off the main thread, with completions on a serial queue.
//
// Threading contract:
// - Every transfer of the process runs on one transfer thread of the platform layer; nothing blocks
//   the caller. dataTask/downloadTask/resume/cancel may be called from any thread.
// - A completion runs on the session's delegate queue (a SerialQueue), never on the main queue.
//   Callers hop to the main queue before they touch views or checkout state.
// - Every task that is resumed or cancelled calls its completion exactly once. A task never
//   resumed and never cancelled calls nothing.
//
// Ownership: a running task keeps its session's queue alive until its completion has run, so a
// session may be dropped right after `resume()` (one session per request works). The completion
// is released once it has run.
//
// Transport rules: TLS is always verified (peer and host name). Only http and https are spoken,
// on redirects too. Redirects are not followed unless the configuration says so: a 3xx reply is
// delivered as it is, for the caller to decide on. A followed redirect never goes from https to
// http, nor to an address the configuration refuses; such a hop fails the task (redirectRefused). The
// time-out is an idle time-out: a connection that takes longer to set up, or a transfer that moves no byte
// for that long, fails with timedOut. A configuration may add a total deadline (timedOut too) and a limit on
// the size of a reply's body (dataLengthExceedsMaximum, as soon as the body passes it: no more of it is
// kept). A request is sent at most once: one whose method is not idempotent (POST, PATCH) goes out on a new
// connection, never on one kept from an earlier transfer, so a connection that closes before any answer fails
// it with networkConnectionLost instead of having the transport send it again.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Bytes.h"
#include "kit/Dispatch.h"
#include "kit/HTTPURLResponse.h"
#include "kit/URLRequest.h"

namespace korvanta::kit {

// A transport failure. HTTP status codes are never errors: a 500 reply is a response.
struct URLError {
    enum class Code {
        unknown,
        cancelled,
        badURL,
        unsupportedURL,  // a scheme other than http and https
        timedOut,
        cannotFindHost,
        cannotConnectToHost,
        networkConnectionLost,       // the connection closed before the reply was complete
        secureConnectionFailed,      // the TLS handshake failed for a reason other than trust
        serverCertificateUntrusted,  // the server's certificate did not verify
        httpTooManyRedirects,
        redirectRefused,  // a redirect from https to http, or to an address the configuration refuses
        cannotWriteToFile,
        dataLengthExceedsMaximum,  // the reply's body is larger than the configuration allows
    };
    Code code = Code::unknown;
    // A sentence for logs and alerts, with the transport's own detail where it has one.
    std::string message;
};

struct URLSessionConfiguration {
    // Idle time-out of a request in seconds, used when the request names none; 0 or less: none.
    double timeoutIntervalForRequest = 60.0;
    // Total time a transfer may take, from start to the last byte, in seconds; 0 or less: no limit.
    double timeoutIntervalForResource = 0;
    // Largest reply body, in bytes, that a task accepts (for data and download tasks alike); 0: no
    // limit.
    size_t maximumResponseBytes = 0;
    // PEM file of the certificates to trust instead of the system's (the local gateway's CA); empty:
    // the system's trust store.
    std::string caFile;
    // Follow redirects, at most maximumRedirects hops: 307 and 308 keep the method and body, 301, 302
    // and 303 turn a POST into a GET without a body. Off by default: the web view decides every hop
    // itself.
    bool followsRedirects = false;
    static constexpr long maximumRedirects = 10;
    // When following: whether a hop to this (absolute) address may be taken; unset: any http or https
    // address. Asked on the transfer thread.
    std::function<bool(const std::string& url)> allowsRedirect;
    // Where completions run; null: the session makes a queue of its own.
    std::shared_ptr<SerialQueue> delegateQueue;
};

class URLSession;

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
  public:
    enum class State { suspended, running, completed };

    ~URLSessionTask();
    URLSessionTask(const URLSessionTask&) = delete;
    URLSessionTask& operator=(const URLSessionTask&) = delete;

    // Starts the transfer; a second call, or a call after cancel(), does nothing.
    void resume();
    // Ends the task with a cancelled error unless it has completed already. The completion is queued
    // at once; the transfer thread drops the connection soon after.
    void cancel();
    State state() const;
    const URLRequest& originalRequest() const;
    // Hears of each response head (status and headers) as it arrives, before its body: once per
    // response that is not interim (1xx), every hop's when redirects are followed. It runs on the
    // session's delegate queue, always before the task's completion and never after it. Set it
    // before resume(); a loader uses it to act on a reply whose body is still on its way.
    void setResponseHandler(std::function<void(const HTTPURLResponse& response)> handler);

    struct Impl;
    // Made by URLSession only (the key is private to it).
    class Key {
        friend class URLSession;
        Key() = default;
    };
    URLSessionTask(Key, std::unique_ptr<Impl> impl);

  private:
    friend class TransferEngine;
    std::unique_ptr<Impl> impl_;
};

class URLSession {
  public:
    // data: present (possibly empty) whenever a reply arrived; absent with an error.
    // response: present whenever data is.
    using DataCompletion = std::function<void(
        std::optional<Bytes> data, std::optional<HTTPURLResponse> response, std::optional<URLError> error)>;
    // location: a temporary file holding the body, present whenever a reply arrived. The file is
    // deleted when the completion returns: move or copy it from within the completion.
    using DownloadCompletion =
        std::function<void(std::optional<std::filesystem::path> location,
                           std::optional<HTTPURLResponse> response, std::optional<URLError> error)>;

    static std::shared_ptr<URLSession> make(URLSessionConfiguration configuration = {});
    // Starts the transfer thread, which readies the TLS library as it starts, so that a request made
    // soon after does not wait for either. Any thread; the first resume() does the same.
    static void prepareTransfers();
    // One process-wide session with the default configuration.
    static std::shared_ptr<URLSession> shared();
    // Tasks of the process that were resumed and whose completion has not yet returned, any thread.
    // Zero means every reply so far has been handed over (a completion's hop to the main queue has
    // been queued by then).
    static size_t tasksInFlight();

    std::shared_ptr<URLSessionTask> dataTask(URLRequest request, DataCompletion completion);
    std::shared_ptr<URLSessionTask> downloadTask(URLRequest request, DownloadCompletion completion);

    const URLSessionConfiguration& configuration() const { return configuration_; }
    // The queue every completion of this session runs on.
    const std::shared_ptr<SerialQueue>& delegateQueue() const { return configuration_.delegateQueue; }

    class Key {
        friend class URLSession;
        Key() = default;
    };
    URLSession(Key, URLSessionConfiguration configuration);

  private:
    URLSessionConfiguration configuration_;
};

}  // namespace korvanta::kit
