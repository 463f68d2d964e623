// Gateway: cpp-httplib's TLS server with one catch-all handler that records, then replies from the
// scenario, misbehaving where the reply says so.
#include "gateway/Gateway.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "gateway/CardReplies.h"
#include "gateway/EncryptedResponse.h"
#include "gateway/ImageReplies.h"
#include "gateway/LocalCertificate.h"
#include "gateway/SignInReplies.h"
#include "gateway/UPIReplies.h"

namespace korvanta::gateway {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// httplib adds the peer's and its own address to the request's headers; they never came on the wire.
bool isPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Set on a worker while the connection it serves has not yet brought its first request to the
// handler.
thread_local bool connectionUnread = false;

// httplib's own pool starts all its workers with the server, most of which a run never uses. This
// one starts a worker only when a connection finds none idle, up to the same number, and keeps it.
// Each job serves one connection, counted as arriving (`countArriving(+1)`) from when it is taken
// until its first request reaches the handler or, with none read, the job ends (`countArriving(-1)`):
// a test's settling sees a request whose bytes have arrived but which is not yet read.
class GrowingPool final : public httplib::TaskQueue {
  public:
    GrowingPool(size_t limit, std::function<void(int)> countArriving)
        : limit_(limit), countArriving_(std::move(countArriving)) {}
    ~GrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        countArriving_(1);
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back([this, fn = std::move(fn)] {
                connectionUnread = true;
                fn();
                if (connectionUnread) {
                    connectionUnread = false;
                    countArriving_(-1);
                }
            });
            if (idle_ >= jobs_.size() || workers_.size() >= limit_) {
                ready_.notify_one();
                return;
            }
            workers_.emplace_back([this] { work(); });
        }
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& worker : workers_)
            if (worker.joinable()) worker.join();
    }

  private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;  // stopping and drained
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const size_t limit_;
    const std::function<void(int)> countArriving_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;  // only grown, under mutex_; joined once stopping
    size_t idle_ = 0;
    bool stopping_ = false;
};

// Stands for "https://127.0.0.1:PORT" in a reply's body.
constexpr std::string_view originMarker = "{{origin}}";

const char* notFoundBody =
    R"({"code":404,"message":"NOT_FOUND","messageDesc":"The local gateway has no reply for this path"})";

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return std::nullopt;
}

struct Gateway::Impl : std::enable_shared_from_this<Gateway::Impl> {
    mutable std::mutex mutex;
    std::condition_variable stopped;  // wakes delayed and trickled replies: a stop, finishTrickles()
    bool stopping = false;
    size_t trickleFinishes = 0;  // calls of finishTrickles() so far
    Scenario scenario;
    PaymentPages pages;
    OfferedEMIPlans offeredPlans;
    std::vector<RecordedRequest> record;
    size_t answering = 0;  // recorded, reply not yet handed over
    size_t arriving = 0;   // connections taken whose first request is not yet recorded
    size_t answered = 0;

    std::string error;
    bool portInUse = false;
    int port = 0;
    std::filesystem::path directory;
    std::optional<LocalCertificate> certificate;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread listener;

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest request;
        request.received = std::chrono::steady_clock::now();
        request.method = req.method;
        const auto question = req.target.find('?');
        request.path = req.target.substr(0, question);
        if (question != std::string::npos) request.query = req.target.substr(question + 1);
        for (const auto& [name, value] : req.headers)
            if (!isPseudoHeader(name)) request.headers.emplace_back(name, value);
        request.body = req.body;

        std::optional<Reply> reply;
        bool keepAlive = false;
        size_t finishesBefore = 0;  // as the request is recorded: a later finishTrickles() hurries its reply
        {
            std::lock_guard lock(mutex);
            finishesBefore = trickleFinishes;
            if (!scenario.hasOwnReply(request.path))
                reply = answerFromRequest(
                    request.path, request.body,
                    [this](const std::string& field) -> std::optional<std::string> {
                        auto base64 = unescapedCardField(field);
                        return base64 ? pages.decrypt(*base64) : std::nullopt;
                    },
                    &offeredPlans);
            if (!reply && !scenario.hasOwnReply(request.path))
                reply = answerSignIn(request.path, request.body);
            if (!reply && !scenario.hasOwnReply(request.path))
                reply = answerUPIFromRequest(request.path, request.body);
            if (!reply) reply = scenario.take(request.path);
            if (!reply) reply = answerImageRequest(request.method, request.path, request.query);
            // Whatever document answers the options, its EMI plans are priced for this order.
            if (reply && request.path == std::string(Gateway::apiBase) + "/getPaymentOptions")
                offeredPlans.followOrderAmount(request.body, *reply);
            if (!reply && request.path == "/transaction/bankResult") {
                // The merchant's key is the one its settings reply hands out, as the scenario has it now.
                const Reply* settings =
                    scenario.defaultReply(std::string(Gateway::apiBase) + "/getMerchantSetting");
                pages.setWorkingKey(settings ? merchantWorkingKey(settings->body) : std::nullopt);
            }
            if (!reply) reply = pages.answer(request.method, request.path, request.query, request.body);
            keepAlive = pages.keepsConnectionsAlive();
            record.push_back(std::move(request));
            ++answering;
            if (connectionUnread) {
                connectionUnread = false;
                --arriving;
            }
        }
        // Counted as sent on every way out, once the reply is in the server's hands.
        struct Handed {
            Impl& impl;
            ~Handed() {
                std::lock_guard lock(impl.mutex);
                --impl.answering;
                ++impl.answered;
            }
        } handed{*this};
        if (!reply) reply = Reply::json(notFoundBody, 404);
        // Fixtures name the gateway's own pages (the merchant's return page, a redirect's Location)
        // before its port is known.
        replaceOrigin(reply->body);
        for (auto& header : reply->headers) replaceOrigin(header.second);

        if (reply->delaySeconds > 0) {
            std::unique_lock lock(mutex);
            // An hour at most: a longer wait would overflow the wait's clock arithmetic.
            const auto wait = std::chrono::duration<double>(std::min(reply->delaySeconds, 3600.0));
            if (stopped.wait_for(lock, wait, [&] { return stopping; }))
                reply->delivery = Reply::Delivery::dropped;
        }

        if (reply->delivery == Reply::Delivery::dropped) {
            // Shut the socket under the TLS session: the client sees the connection end with no reply.
            if (req.ssl) shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
            return;
        }

        res.status = reply->status;
        // One request per connection unless the pages say otherwise: every request meets its own
        // reply on a fresh connection, and stop() need not wait out an idle one.
        if (!keepAlive) res.set_header("Connection", "close");
        for (const auto& [name, value] : reply->headers) res.set_header(name, value);
        if (reply->delivery == Reply::Delivery::truncated) {
            auto body = std::make_shared<std::string>(std::move(reply->body));
            const size_t promised = std::max<size_t>(body->size(), 1);
            const size_t sent = body->size() / 2;
            res.set_content_provider(promised, reply->contentType,
                                     [body, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                         if (offset >= sent) return false;  // closes the connection
                                         sink.write(body->data() + offset, std::min(length, sent - offset));
                                         return true;
                                     });
            return;
        }
        if (reply->delivery == Reply::Delivery::endless) {
            auto body = std::make_shared<std::string>(reply->body.empty() ? std::string(" ") : reply->body);
            std::weak_ptr<Impl> weak = weak_from_this();
            res.set_chunked_content_provider(reply->contentType,
                                             [weak, body](size_t, httplib::DataSink& sink) {
                                                 auto self = weak.lock();
                                                 if (!self || self->isStopping()) return false;
                                                 return sink.write(body->data(), body->size());
                                             });
            return;
        }
        if (reply->bytesPerSecond > 0) {
            trickle(res, std::move(*reply), finishesBefore);
            return;
        }
        // What set_content() does, with the body handed over instead of copied: a copy of megabytes
        // would hold back the reply's first byte.
        res.body = std::move(reply->body);
        const auto types = res.headers.equal_range("Content-Type");
        res.headers.erase(types.first, types.second);
        res.set_header("Content-Type", reply->contentType);
    }

    void replaceOrigin(std::string& body) const {
        const std::string origin = "https://127.0.0.1:" + std::to_string(port);
        for (size_t at = body.find(originMarker); at != std::string::npos;
             at = body.find(originMarker, at + origin.size()))
            body.replace(at, originMarker.size(), origin);
    }

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Sends the body in chunks (no Content-Length) at the reply's rate: at most ten chunks a second,
    // at least one byte each. A stop ends the reply at once, short of its end; a finishTrickles()
    // after `finishesBefore` sends the rest at once.
    void trickle(httplib::Response& res, Reply reply, size_t finishesBefore) {
        const double interval = std::max(0.1, 1.0 / reply.bytesPerSecond);
        const size_t step = std::max<size_t>(1, size_t(reply.bytesPerSecond * interval));
        auto body = std::make_shared<std::string>(std::move(reply.body));
        std::weak_ptr<Impl> weak = weak_from_this();
        res.set_chunked_content_provider(reply.contentType, [weak, body, interval, step, finishesBefore](
                                                                size_t offset, httplib::DataSink& sink) {
            auto self = weak.lock();
            if (!self) return false;
            bool finishing = false;
            {
                std::unique_lock lock(self->mutex);
                auto woken = [&] { return self->stopping || self->trickleFinishes != finishesBefore; };
                if (offset > 0) self->stopped.wait_for(lock, std::chrono::duration<double>(interval), woken);
                if (self->stopping) return false;
                finishing = self->trickleFinishes != finishesBefore;
            }
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            const size_t rest = body->size() - offset;
            return sink.write(body->data() + offset, finishing ? rest : std::min(step, rest));
        });
    }
};

std::vector<std::string> Gateway::servedPaths() {
    auto paths = Scenario::standard().paths();
    for (auto& page : PaymentPages::paths()) paths.push_back(std::move(page));
    return paths;
}

Gateway::Gateway(Scenario scenario) : impl_(std::make_shared<Impl>()) {
    impl_->pages.setSettings(scenario.paymentPages());
    impl_->scenario = std::move(scenario);
}

Gateway::~Gateway() { stop(); }

bool Gateway::start(int port) {
    auto& impl = *impl_;
    if (impl.server) {
        impl.error = "the gateway is running already";
        return false;
    }
    if (!impl.scenario.problems().empty()) {
        impl.error = impl.scenario.problems().front();
        return false;
    }

    std::error_code ec;
    auto pattern = (std::filesystem::temp_directory_path(ec) / "korvanta-gateway-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        impl.error = "cannot make a folder for the certificate";
        return false;
    }
    impl.directory = pattern;
    impl.certificate = LocalCertificate::make(impl.directory / "ca.pem", &impl.error);
    if (!impl.certificate) {
        stop();
        return false;
    }

    impl.server = std::make_unique<httplib::SSLServer>(impl.certificate->serverCertificate(),
                                                       impl.certificate->serverKey());
    if (!impl.server->is_valid()) {
        impl.error = "the TLS server cannot be set up";
        stop();
        return false;
    }
    // The catch-all handlers hold the state weakly: a late request after destruction finds nothing.
    std::weak_ptr<Impl> weak = impl_;
    auto handler = [weak](const httplib::Request& req, httplib::Response& res) {
        if (auto self = weak.lock()) self->handle(req, res);
    };
    impl.server->new_task_queue = [weak] {
        return new GrowingPool(CPPHTTPLIB_THREAD_POOL_COUNT, [weak](int step) {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->mutex);
                self->arriving += step;
            }
        });
    };
    impl.server->Get(".*", handler);
    impl.server->Post(".*", handler);
    impl.server->Put(".*", handler);
    impl.server->Patch(".*", handler);
    impl.server->Delete(".*", handler);
    impl.server->Options(".*", handler);
    // Each reply says whether its connection stays open (handle()); an idle one is given up soon.
    impl.server->set_keep_alive_max_count(100);
    impl.server->set_keep_alive_timeout(1);
    // A reply goes out as several TLS records; without this the last one waits for the client's
    // delayed acknowledgement of the first (about 40 ms a request on loopback).
    impl.server->set_tcp_nodelay(true);

    // httplib's own options add SO_REUSEPORT, which lets a second gateway share a port another one
    // serves, each taking some of its connections. SO_REUSEADDR alone still lets a gateway listen
    // again at once on the port it has just left.
    impl.server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    errno = 0;
    if (port == 0) {
        impl.port = impl.server->bind_to_any_port("127.0.0.1");
    } else {
        impl.port = impl.server->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (impl.port <= 0) {
        const int reason = errno;
        impl.portInUse = port != 0 && reason == EADDRINUSE;
        impl.error = "cannot listen on 127.0.0.1" + (port ? ":" + std::to_string(port) : std::string()) +
                     (reason ? ": " + std::generic_category().message(reason) : std::string());
        stop();
        return false;
    }
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = false;
    }
    impl.listener = std::thread([server = impl.server.get()] { server->listen_after_bind(); });
    // httplib's stop() does nothing until its loop runs, so a stop right after start would hang.
    while (!impl.server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Gateway::stop() {
    auto& impl = *impl_;
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
    }
    impl.stopped.notify_all();
    if (impl.server) impl.server->stop();
    if (impl.listener.joinable()) impl.listener.join();
    impl.server.reset();
    impl.certificate.reset();
    if (!impl.directory.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(impl.directory, ec);
        impl.directory.clear();
    }
}

const std::string& Gateway::error() const { return impl_->error; }
bool Gateway::portInUse() const { return impl_->portInUse; }
int Gateway::port() const { return impl_->port; }
std::string Gateway::origin() const { return "https://127.0.0.1:" + std::to_string(impl_->port); }
std::filesystem::path Gateway::caFile() const {
    return impl_->directory.empty() ? std::filesystem::path() : impl_->directory / "ca.pem";
}

void Gateway::setDefault(std::string path, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->scenario.setDefault(std::move(path), std::move(reply));
}

void Gateway::enqueue(std::string path, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->scenario.enqueue(std::move(path), std::move(reply));
}

std::vector<RecordedRequest> Gateway::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->record;
}

std::vector<RecordedRequest> Gateway::requests(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> result;
    for (const auto& request : impl_->record)
        if (request.path == path) result.push_back(request);
    return result;
}

void Gateway::finishTrickles() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->trickleFinishes;
    }
    impl_->stopped.notify_all();
}

size_t Gateway::requestsBeingAnswered() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->answering;
}

size_t Gateway::requestsArriving() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->arriving;
}

size_t Gateway::repliesSent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->answered;
}

void Gateway::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->record.clear();
}

void Gateway::setPaymentPageSettings(PaymentPageSettings settings) {
    std::lock_guard lock(impl_->mutex);
    impl_->pages.setSettings(std::move(settings));
}

std::vector<TransactionRecord> Gateway::transactions() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pages.transactions();
}

std::string Gateway::cardPublicKeyPEM() {
    std::lock_guard lock(impl_->mutex);
    return impl_->pages.cardPublicKeyPEM();
}

std::string Gateway::cardKeyPairPEM() {
    std::lock_guard lock(impl_->mutex);
    return impl_->pages.cardKeyPairPEM();
}

bool Gateway::useCardKeyPair(std::string_view pem) {
    std::lock_guard lock(impl_->mutex);
    return impl_->pages.useCardKeyPair(pem);
}

std::optional<std::string> Gateway::decryptCardField(const std::string& escapedBase64) {
    auto base64 = unescapedCardField(escapedBase64);
    if (!base64) return std::nullopt;
    std::lock_guard lock(impl_->mutex);
    return impl_->pages.decrypt(*base64);
}

}  // namespace korvanta::gateway
