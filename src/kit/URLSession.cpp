// URLSession: one transfer thread drives every libcurl transfer through a multi handle; results are
// handed to each session's serial queue.
#include "kit/URLSession.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "kit/Curl.h"
#include "kit/FileManager.h"
#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace {

// Tasks resumed whose completion has not yet returned (see URLSession::tasksInFlight()).
std::atomic<size_t> tasksInFlightCount{0};

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

bool isFieldValue(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string lowerASCII(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

URLError makeError(URLError::Code code, std::string_view detail = {}) {
    std::string text;
    switch (code) {
        case URLError::Code::cancelled:
            text = "The request was cancelled.";
            break;
        case URLError::Code::badURL:
            text = "The request is not valid.";
            break;
        case URLError::Code::unsupportedURL:
            text = "The address uses a scheme other than http or https.";
            break;
        case URLError::Code::timedOut:
            text = "The request timed out.";
            break;
        case URLError::Code::cannotFindHost:
            text = "A server with the specified hostname could not be found.";
            break;
        case URLError::Code::cannotConnectToHost:
            text = "Could not connect to the server.";
            break;
        case URLError::Code::networkConnectionLost:
            text = "The network connection was lost.";
            break;
        case URLError::Code::secureConnectionFailed:
            text = "A secure connection to the server could not be made.";
            break;
        case URLError::Code::serverCertificateUntrusted:
            text = "The server's certificate is not trusted.";
            break;
        case URLError::Code::httpTooManyRedirects:
            text = "Too many redirects.";
            break;
        case URLError::Code::redirectRefused:
            text = "The redirect goes to an address that is not allowed.";
            break;
        case URLError::Code::cannotWriteToFile:
            text = "The download could not be written to a file.";
            break;
        case URLError::Code::dataLengthExceedsMaximum:
            text = "The reply is larger than the allowed size.";
            break;
        case URLError::Code::unknown:
            text = "The request failed.";
            break;
    }
    if (!detail.empty()) text += " (" + std::string(detail) + ")";
    return URLError{code, std::move(text)};
}

URLError::Code codeFor(CURLcode result) {
    switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            return URLError::Code::unsupportedURL;
        case CURLE_URL_MALFORMAT:
            return URLError::Code::badURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return URLError::Code::cannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return URLError::Code::cannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT:
            return URLError::Code::timedOut;
        case CURLE_PEER_FAILED_VERIFICATION:
            return URLError::Code::serverCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return URLError::Code::secureConnectionFailed;
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return URLError::Code::networkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS:
            return URLError::Code::httpTooManyRedirects;
        case CURLE_WRITE_ERROR:
            return URLError::Code::cannotWriteToFile;
        case CURLE_ABORTED_BY_CALLBACK:
            return URLError::Code::cancelled;
        default:
            return URLError::Code::unknown;
    }
}

// The scheme of `url` in lower case, or nothing when the address does not parse.
std::optional<std::string> schemeOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle ||
        curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) return std::nullopt;
    std::string result = lowerASCII(scheme);
    curl_free(scheme);
    return result;
}

// `location` (a redirect's Location, absolute or relative) resolved against `base`; nothing when it
// does not parse.
std::optional<std::string> resolvedAddress(const char* base, const std::string& location) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base, 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, location.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) != CURLUE_OK)
        return std::nullopt;
    char* address = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &address, 0) != CURLUE_OK || !address) return std::nullopt;
    std::string result(address);
    curl_free(address);
    return result;
}

// Methods that may be repeated without changing more than their first sending did.
bool isIdempotent(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE" ||
           method == "PUT" || method == "DELETE";
}

// TLS sessions shared by every transfer, so a second connection to a host resumes the first one's
// session instead of a full handshake. libcurl keeps a session only for a connection made with the
// same TLS settings (CA file, verification), so a session is never reused under weaker checks.
// Never destroyed: handles that use it may be cleaned up during exit.
CURLSH* sharedTLSSessions() {
    static CURLSH* share = [] {
        static std::mutex locks[CURL_LOCK_DATA_LAST];
        CURLSH* s = curl_share_init();
        if (!s) return s;
        curl_share_setopt(
            s, CURLSHOPT_LOCKFUNC,
            +[](CURL*, curl_lock_data data, curl_lock_access, void*) { locks[data].lock(); });
        curl_share_setopt(
            s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void*) { locks[data].unlock(); });
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        return s;
    }();
    return share;
}

}  // namespace

struct URLSessionTask::Impl {
    enum class Kind { data, download };

    Kind kind = Kind::data;
    URLRequest request;
    URLSessionConfiguration configuration;
    URLSession::DataCompletion dataCompletion;
    URLSession::DownloadCompletion downloadCompletion;
    std::function<void(const HTTPURLResponse&)> responseHandler;

    mutable std::mutex mutex;
    State state = State::suspended;
    bool finished = false;  // the completion has been claimed
    bool counted = false;   // resumed, so counted in tasksInFlightCount until its completion returns

    // Set up on resume(), then touched by the transfer thread only.
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Bytes body;
    std::vector<std::string> headerLines;  // of the latest response (earlier ones are interim)
    std::unique_ptr<std::FILE, FileCloser> file;
    std::filesystem::path filePath;
    double idleTimeout = 0;  // seconds; 0: none
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t bytesMoved = -1;
    size_t bodyBytes = 0;   // of the latest response
    bool tooLarge = false;  // the body passed configuration.maximumResponseBytes
    bool redirectRefused = false;

    ~Impl() {
        discardFile();
        wipe(body);
    }

    // Overwrites the whole allocation of `bytes`; a reply may hold a secret.
    static void wipe(Bytes& bytes) {
        bytes.resize(bytes.capacity());
        OPENSSL_cleanse(bytes.data(), bytes.size());
        bytes.clear();
    }

    void discardFile() {
        file.reset();
        if (!filePath.empty()) {
            std::error_code ec;
            std::filesystem::remove(filePath, ec);
            filePath.clear();
        }
    }

    static size_t onBody(char* data, size_t size, size_t count, void* context) {
        auto* self = static_cast<Impl*>(context);
        const size_t n = size * count;
        const size_t limit = self->configuration.maximumResponseBytes;
        if (limit > 0 && n > limit - std::min(limit, self->bodyBytes)) {
            self->tooLarge = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        self->bodyBytes += n;
        if (self->kind == Kind::download) return std::fwrite(data, 1, n, self->file.get());
        if (self->body.empty()) self->reserveDeclaredLength(limit);
        if (self->body.size() + n > self->body.capacity()) {
            // Grown by hand, so the buffer it leaves is overwritten.
            Bytes grown;
            grown.reserve(std::max(self->body.capacity() * 2, self->body.size() + n));
            grown.assign(self->body.begin(), self->body.end());
            wipe(self->body);
            self->body.swap(grown);
        }
        self->body.insert(self->body.end(), data, data + n);
        return n;
    }

    // Room for the whole body the reply declares, so it is not copied as it grows; a declaration is
    // only believed up to the size limit, and never beyond a few megabytes.
    void reserveDeclaredLength(size_t limit) {
        constexpr curl_off_t kMostReserved = curl_off_t{8} * 1024 * 1024;
        curl_off_t declared = -1;
        if (curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK ||
            declared <= 0)
            return;
        declared = std::min(declared, kMostReserved);
        if (limit > 0) declared = std::min(declared, static_cast<curl_off_t>(limit));
        body.reserve(static_cast<size_t>(declared));
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* context) {
        auto* self = static_cast<Impl*>(context);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.substr(0, 5) == "HTTP/") {
            self->headerLines.clear();
            self->bodyBytes = 0;
        } else if (!trimmed(line).empty()) {
            self->headerLines.emplace_back(line);
        } else {
            // The head is complete: libcurl follows a redirect only after this.
            if (self->configuration.followsRedirects && !self->allowsHop()) return 0;
            if (self->responseHandler) self->reportHead();
        }
        return n;
    }

    // At the end of a redirect's head, before libcurl takes the hop: never from https to http, and
    // only where the configuration allows. A hop that turns a POST into a GET leaves its body behind,
    // so a secret in it goes now.
    bool allowsHop() {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status < 300 || status > 399) return true;
        std::optional<std::string> location;
        for (const auto& line : headerLines) {
            const auto colon = line.find(':');
            if (colon != std::string::npos && headerNameEquals(trimmed(line.substr(0, colon)), "Location"))
                location = trimmed(std::string_view(line).substr(colon + 1));
        }
        if (!location) return true;  // delivered as it is
        char* current = nullptr;
        curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &current);
        const auto next = resolvedAddress(current ? current : request.url.c_str(), *location);
        const auto nextScheme = next ? schemeOf(*next) : std::nullopt;
        const auto currentScheme = schemeOf(current ? current : request.url);
        const bool allowed = nextScheme &&
                             (*nextScheme == "https" || (*nextScheme == "http" && currentScheme == "http")) &&
                             (!configuration.allowsRedirect || configuration.allowsRedirect(*next));
        if (!allowed) {
            redirectRefused = true;
            return false;
        }
        if (status == 301 || status == 302 || status == 303) request.wipeSensitiveBody();
        return true;
    }

    // The blank line after a response's headers: hands the head to the response handler.
    void reportHead() {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status < 200) return;
        auto response = makeResponse();
        // Under the lock, so that a completion queued by cancel() cannot overtake it.
        std::lock_guard lock(mutex);
        if (finished) return;
        configuration.delegateQueue->async(
            [handler = responseHandler, response = std::move(response)] { handler(response); });
    }

    HTTPURLResponse makeResponse() {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& line : headerLines) {
            if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) {  // folded continuation
                headers.back().second.append(" ").append(trimmed(line));
                continue;
            }
            const auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            headers.emplace_back(trimmed(std::string_view(line).substr(0, colon)),
                                 trimmed(std::string_view(line).substr(colon + 1)));
        }
        return HTTPURLResponse(effective ? std::string(effective) : request.url, int(status),
                               std::move(headers));
    }

    // Builds the easy handle; an error for requests that must not reach the network at all.
    std::optional<URLError> prepare() {
        prepareCurl();
        auto scheme = schemeOf(request.url);
        if (!scheme) return makeError(URLError::Code::badURL, "the address does not parse");
        if (*scheme != "http" && *scheme != "https")
            return makeError(URLError::Code::unsupportedURL, *scheme);
        if (!isToken(request.httpMethod)) return makeError(URLError::Code::badURL, "invalid method");

        curl_slist* list = nullptr;
        auto append = [&](const std::string& line) { list = curl_slist_append(list, line.c_str()); };
        for (const auto& [name, value] : request.allHTTPHeaderFields()) {
            if (!isToken(name) || !isFieldValue(value)) {
                curl_slist_free_all(list);
                return makeError(URLError::Code::badURL, "invalid header field");
            }
            // libcurl drops a header given as "Name:"; "Name;" sends it with an empty value.
            std::string line = name;
            line += value.empty() ? ";" : ": ";
            line += value;
            append(line);
        }
        // No "Expect: 100-continue" round trip before larger bodies.
        if (!request.value("Expect")) append("Expect:");
        headerList.reset(list);

        if (kind == Kind::download) {
            auto pattern = (FileManager::temporaryDirectory() / "korvanta-download-XXXXXX").string();
            const int fd = mkstemp(pattern.data());
            if (fd < 0) return makeError(URLError::Code::cannotWriteToFile, std::strerror(errno));
            filePath = pattern;
            file.reset(fdopen(fd, "wb"));
            if (!file) {
                close(fd);
                discardFile();
                return makeError(URLError::Code::cannotWriteToFile, "cannot open the temporary file");
            }
        }

        easy.reset(curl_easy_init());
        if (!easy) return makeError(URLError::Code::unknown, "cannot create a transfer");
        CURL* h = easy.get();
        curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, configuration.followsRedirects ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, URLSessionConfiguration::maximumRedirects);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (CURLSH* share = sharedTLSSessions()) curl_easy_setopt(h, CURLOPT_SHARE, share);
        // The TLS library decrypts a reply in its own buffer, where the plaintext would otherwise
        // stay until the connection goes: it is overwritten once read.
        curl_easy_setopt(
            h, CURLOPT_SSL_CTX_FUNCTION, +[](CURL*, void* context, void*) {
                SSL_CTX_set_options(static_cast<SSL_CTX*>(context), SSL_OP_CLEANSE_PLAINTEXT);
                return CURLE_OK;
            });
        if (!configuration.caFile.empty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, configuration.caFile.c_str());
            curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
        }
        const double timeout = request.timeoutInterval.value_or(configuration.timeoutIntervalForRequest);
        if (timeout > 0) {
            // Idle, not total: a slow but moving download is fine, a silent server is not. libcurl's
            // low-speed check averages over several seconds, so a request body sent just before a
            // silent wait keeps it quiet; the transfer thread also times out any transfer that moves
            // no byte for `timeout` (see TransferEngine::expireIdle).
            idleTimeout = timeout;
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::ceil(timeout * 1000.0)));
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(std::ceil(timeout))));
        }
        if (configuration.timeoutIntervalForResource > 0)
            curl_easy_setopt(
                h, CURLOPT_TIMEOUT_MS,
                long(std::ceil(std::min(configuration.timeoutIntervalForResource, 1e9) * 1000.0)));
        // A declared length over the limit fails before any of the body is read.
        if (configuration.maximumResponseBytes > 0)
            curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(configuration.maximumResponseBytes));
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());

        static const char empty[] = "";
        const auto& method = request.httpMethod;
        // libcurl sends a request again, on its own, when the reused connection it went out on closes
        // before any answer. A request that must not be repeated takes a new connection instead, so
        // such a drop fails it.
        if (!isIdempotent(method)) curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
        const bool hasBody = request.httpBody.has_value();
        auto setBody = [&] {
            const auto& bytes = *request.httpBody;
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bytes.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS,
                             bytes.empty() ? empty : reinterpret_cast<const char*>(bytes.data()));
        };
        if (method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else if (method == "POST") {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            if (hasBody) {
                setBody();
            } else {
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, empty);
            }
        } else {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (hasBody) setBody();
        }
        return std::nullopt;
    }
};

// Runs every transfer of the process on one thread through a libcurl multi handle.
class TransferEngine {
  public:
    // Never destroyed: the tasks it holds own their completions, which may own whole screens. Its
    // thread stops at exit (stopAtExit), before the TLS library cleans up.
    static TransferEngine& instance() {
        static NoDestructor<TransferEngine> engine;
        return *engine;
    }

    void add(std::shared_ptr<URLSessionTask> task) {
        {
            std::lock_guard lock(mutex_);
            toAdd_.push_back(std::move(task));
        }
        curl_multi_wakeup(multi_);
    }

    void remove(std::shared_ptr<URLSessionTask> task) {
        {
            std::lock_guard lock(mutex_);
            toRemove_.push_back(std::move(task));
        }
        curl_multi_wakeup(multi_);
    }

    // The transfer thread reports the end of a transfer.
    static void finish(URLSessionTask& task, CURLcode result);
    // Queues the completion unless the task has completed already (a cancel won the race).
    static void deliver(URLSessionTask& task, std::optional<Bytes> data,
                        std::optional<HTTPURLResponse> response, std::optional<URLError> error);

  private:
    friend class NoDestructor<TransferEngine>;

    TransferEngine() {
        prepareCurl();
        multi_ = curl_multi_init();
        thread_ = std::thread([this] {
            prepareTLS();
            loop();
        });
        // Registered after the TLS library's own clean-up (prepareCurl set that up), so it runs
        // before it.
        std::atexit(stopAtExit);
    }

    // Runs at process exit: the transfer thread ends, and transfers still under way are dropped
    // without completions. The tasks and handles stay as they are: releasing a task would run its
    // completion's destructors while the process is going.
    static void stopAtExit() {
        TransferEngine& engine = instance();
        {
            std::lock_guard lock(engine.mutex_);
            engine.stopping_ = true;
        }
        curl_multi_wakeup(engine.multi_);
        if (engine.thread_.joinable()) engine.thread_.join();
    }

    // A fresh process's first TLS connection spends milliseconds filling the TLS library's caches:
    // its random generator, and the cipher, group and signature tables every context is built from.
    // Done as the thread starts, that work overlaps whatever the caller does before its first
    // request, which then finds the caches full.
    static void prepareTLS() {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (!info || !info->ssl_version || std::strncmp(info->ssl_version, "OpenSSL/", 8) != 0) return;
        RAND_status();
        SSL_CTX_free(SSL_CTX_new(TLS_client_method()));
    }

    void loop() {
        // A peer that closes early must give EPIPE on this thread, never a process-ending signal.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        for (;;) {
            std::vector<std::shared_ptr<URLSessionTask>> adds, removes;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                adds.swap(toAdd_);
                removes.swap(toRemove_);
            }
            for (auto& task : adds) {
                {
                    std::lock_guard lock(task->impl_->mutex);
                    if (task->impl_->finished) continue;
                }
                CURL* easy = task->impl_->easy.get();
                task->impl_->lastActivity = std::chrono::steady_clock::now();
                if (curl_multi_add_handle(multi_, easy) == CURLM_OK)
                    active_.emplace(easy, task);
                else
                    deliver(*task, std::nullopt, std::nullopt,
                            makeError(URLError::Code::unknown, "cannot start"));
            }
            for (auto& task : removes) {
                // Found by the task, not by its handle: a cancel from another thread may be queued
                // while resume() is still building that handle.
                auto it = std::find_if(active_.begin(), active_.end(),
                                       [&](const auto& entry) { return entry.second == task; });
                if (it == active_.end()) continue;
                curl_multi_remove_handle(multi_, it->first);
                task->impl_->request.wipeSensitiveBody();
                active_.erase(it);
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                const CURLcode result = msg->data.result;
                curl_multi_remove_handle(multi_, easy);
                auto it = active_.find(easy);
                if (it == active_.end()) continue;
                auto task = std::move(it->second);
                active_.erase(it);
                finish(*task, result);
            }
            expireIdle();
            // Sleeps until a socket moves, libcurl's own next timer, the first idle time-out that can
            // fall due, or a wake-up from add/remove/stop; never on a fixed interval.
            curl_multi_poll(multi_, nullptr, 0, millisecondsUntilIdleExpiry(), nullptr);
        }
    }

    // How long the transfer thread may sleep before a transfer with no traffic meanwhile reaches its
    // idle time-out; any byte moved wakes it earlier and pushes that deadline on.
    int millisecondsUntilIdleExpiry() const {
        constexpr int kForever = std::numeric_limits<int>::max();
        const auto now = std::chrono::steady_clock::now();
        double soonest = kForever;
        for (const auto& [easy, task] : active_) {
            const auto& impl = *task->impl_;
            if (impl.idleTimeout <= 0) continue;
            const double left =
                impl.idleTimeout - std::chrono::duration<double>(now - impl.lastActivity).count();
            soonest = std::min(soonest, std::ceil(std::max(left, 0.0) * 1000.0));
        }
        return static_cast<int>(soonest);
    }

    // Ends with timedOut every transfer that has moved no byte, either way, for its idle time-out.
    void expireIdle() {
        const auto now = std::chrono::steady_clock::now();
        std::vector<CURL*> expired;
        for (auto& [easy, task] : active_) {
            auto& impl = *task->impl_;
            if (impl.idleTimeout <= 0) continue;
            curl_off_t down = 0, up = 0;
            long headerBytes = 0, requestBytes = 0;
            curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
            curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
            curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
            curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
            const curl_off_t moved = down + up + headerBytes + requestBytes;
            if (moved != impl.bytesMoved) {
                impl.bytesMoved = moved;
                impl.lastActivity = now;
            } else if (std::chrono::duration<double>(now - impl.lastActivity).count() >= impl.idleTimeout) {
                expired.push_back(easy);
            }
        }
        for (CURL* easy : expired) {
            auto it = active_.find(easy);
            auto task = std::move(it->second);
            active_.erase(it);
            curl_multi_remove_handle(multi_, easy);
            task->impl_->request.wipeSensitiveBody();
            task->impl_->discardFile();
            deliver(*task, std::nullopt, std::nullopt,
                    makeError(URLError::Code::timedOut,
                              "no data moved for " + secondsText(task->impl_->idleTimeout)));
        }
    }

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<URLSessionTask>> toAdd_, toRemove_;
    std::map<CURL*, std::shared_ptr<URLSessionTask>> active_;  // transfer thread only
    std::thread thread_;
};

void TransferEngine::finish(URLSessionTask& task, CURLcode result) {
    auto& impl = *task.impl_;
    // The transport is done with the body: a secret in it goes now, not whenever the task is let go.
    impl.request.wipeSensitiveBody();
    if (result == CURLE_FILESIZE_EXCEEDED || (result == CURLE_WRITE_ERROR && impl.tooLarge)) {
        impl.discardFile();
        deliver(task, std::nullopt, std::nullopt, makeError(URLError::Code::dataLengthExceedsMaximum));
        return;
    }
    if (result == CURLE_WRITE_ERROR && impl.redirectRefused) {
        impl.discardFile();
        deliver(task, std::nullopt, std::nullopt, makeError(URLError::Code::redirectRefused));
        return;
    }
    if (result != CURLE_OK) {
        impl.discardFile();
        deliver(
            task, std::nullopt, std::nullopt,
            makeError(codeFor(result), impl.errorBuffer[0] ? impl.errorBuffer : curl_easy_strerror(result)));
        return;
    }
    auto response = impl.makeResponse();
    if (impl.kind == URLSessionTask::Impl::Kind::download && std::fflush(impl.file.get()) != 0) {
        impl.discardFile();
        deliver(task, std::nullopt, std::nullopt, makeError(URLError::Code::cannotWriteToFile));
        return;
    }
    deliver(task, std::move(impl.body), std::move(response), std::nullopt);
}

void TransferEngine::deliver(URLSessionTask& task, std::optional<Bytes> data,
                             std::optional<HTTPURLResponse> response, std::optional<URLError> error) {
    auto& impl = *task.impl_;
    URLSession::DataCompletion dataCompletion;
    URLSession::DownloadCompletion downloadCompletion;
    std::optional<std::filesystem::path> location;
    bool counted = false;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.finished) return;
        impl.finished = true;
        counted = impl.counted;
        impl.state = URLSessionTask::State::completed;
        dataCompletion = std::move(impl.dataCompletion);
        downloadCompletion = std::move(impl.downloadCompletion);
        if (impl.kind == URLSessionTask::Impl::Kind::download && !error && !impl.filePath.empty()) {
            impl.file.reset();
            location = impl.filePath;
            impl.filePath.clear();  // the completion's to delete from here on
        }
    }
    // The posted closure holds the queue: its last reference then goes on the queue's own thread.
    auto queue = impl.configuration.delegateQueue;
    if (impl.kind == URLSessionTask::Impl::Kind::data) {
        queue->async([queue, counted, completion = std::move(dataCompletion), data = std::move(data),
                      response = std::move(response), error = std::move(error)]() mutable {
            if (completion) completion(std::move(data), std::move(response), std::move(error));
            completion = nullptr;  // what it held goes before the task stops counting
            if (counted) tasksInFlightCount.fetch_sub(1);
        });
    } else {
        queue->async([queue, counted, completion = std::move(downloadCompletion),
                      location = std::move(location), response = std::move(response),
                      error = std::move(error)]() mutable {
            if (completion) completion(location, std::move(response), std::move(error));
            completion = nullptr;
            if (location) {
                std::error_code ec;
                std::filesystem::remove(*location, ec);
            }
            if (counted) tasksInFlightCount.fetch_sub(1);
        });
    }
}

URLSessionTask::URLSessionTask(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
URLSessionTask::~URLSessionTask() = default;

void URLSessionTask::resume() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->state != State::suspended) return;
        impl_->state = State::running;
        impl_->counted = true;
        tasksInFlightCount.fetch_add(1);
    }
    if (auto error = impl_->prepare()) {
        TransferEngine::deliver(*this, std::nullopt, std::nullopt, std::move(error));
        return;
    }
    TransferEngine::instance().add(shared_from_this());
}

void URLSessionTask::cancel() {
    bool wasRunning = false;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->finished) return;
        wasRunning = impl_->state == State::running;
    }
    TransferEngine::deliver(*this, std::nullopt, std::nullopt, makeError(URLError::Code::cancelled));
    if (wasRunning) TransferEngine::instance().remove(shared_from_this());
}

URLSessionTask::State URLSessionTask::state() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state;
}

const URLRequest& URLSessionTask::originalRequest() const { return impl_->request; }

void URLSessionTask::setResponseHandler(std::function<void(const HTTPURLResponse& response)> handler) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->state == State::suspended) impl_->responseHandler = std::move(handler);
}

URLSession::URLSession(Key, URLSessionConfiguration configuration)
    : configuration_(std::move(configuration)) {
    if (!configuration_.delegateQueue)
        configuration_.delegateQueue = std::make_shared<SerialQueue>("korvanta.urlsession");
}

void URLSession::prepareTransfers() { TransferEngine::instance(); }

std::shared_ptr<URLSession> URLSession::make(URLSessionConfiguration configuration) {
    return std::make_shared<URLSession>(Key{}, std::move(configuration));
}

size_t URLSession::tasksInFlight() { return tasksInFlightCount.load(); }

std::shared_ptr<URLSession> URLSession::shared() {
    static const NoDestructor<std::shared_ptr<URLSession>> session(make());
    return *session;
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(URLRequest request, DataCompletion completion) {
    auto impl = std::make_unique<URLSessionTask::Impl>();
    impl->kind = URLSessionTask::Impl::Kind::data;
    impl->request = std::move(request);
    impl->configuration = configuration_;
    impl->dataCompletion = std::move(completion);
    return std::make_shared<URLSessionTask>(URLSessionTask::Key{}, std::move(impl));
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(URLRequest request, DownloadCompletion completion) {
    auto impl = std::make_unique<URLSessionTask::Impl>();
    impl->kind = URLSessionTask::Impl::Kind::download;
    impl->request = std::move(request);
    impl->configuration = configuration_;
    impl->downloadCompletion = std::move(completion);
    return std::make_shared<URLSessionTask>(URLSessionTask::Key{}, std::move(impl));
}

}  // namespace korvanta::kit
