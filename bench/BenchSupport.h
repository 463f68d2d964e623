// What the benchmark programs share: child processes timed and measured, bare libcurl POSTs (the
// floor a checkout's start is held against), a checkout driven to its first step, medians, and the
// short run of the test command.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BarePosts.h"
#include "gateway/Gateway.h"
#include "gateway/ScenarioDocuments.h"
#include "kit/Curl.h"
#include "kit/Dispatch.h"
#include "kit/URLSession.h"
#include "kit/UserDefaults.h"
#include "kit/ViewController.h"
#include "kit/Window.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Public/Internal/KorvantaViewController.h"
#include "korvanta/Toolkit/KRTimerModel.h"

extern char** environ;

namespace korvanta::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The test command's run (KORVANTA_BENCH_QUICK set, not "0"): every benchmark once, to see that it
// runs to its figures; the figures themselves mean nothing then.
inline bool quickRun() {
    static const bool quick = [] {
        const char* value = std::getenv("KORVANTA_BENCH_QUICK");
        return value && *value && std::string(value) != "0";
    }();
    return quick;
}

// A benchmark's fixed number of iterations, or one in the quick run.
inline benchmark::IterationCount iterations(benchmark::IterationCount full) { return quickRun() ? 1 : full; }

// For a benchmark that lets the library choose its iterations: one in the quick run.
inline void onceWhenQuick(benchmark::internal::Benchmark* b) {
    if (quickRun()) b->Iterations(1);
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Reports the medians of a measurement and of its floor, taken in the same run, and their ratio.
inline void reportAgainstFloor(benchmark::State& state, const std::vector<double>& measured,
                               const std::vector<double>& floor, double unit = 1e3,
                               const char* unitName = "ms") {
    const double m = median(measured), f = median(floor);
    state.counters[std::string("median_") + unitName] = m * unit;
    state.counters[std::string("floor_") + unitName] = f * unit;
    state.counters["ratio"] = f > 0 ? m / f : 0;
}

inline std::vector<RecordedPost> postsOf(const std::vector<gateway::RecordedRequest>& requests) {
    std::vector<RecordedPost> posts;
    for (const auto& r : requests) posts.push_back({r.path, r.headers, r.body});
    return posts;
}

// A finished child process: its exit status, wall time and peak resident memory.
struct ChildRun {
    int status = -1;
    double seconds = 0;
    long peakKilobytes = 0;
    std::string output;
};

// Runs `argv` with its standard input empty and its output captured.
inline ChildRun runChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    ChildRun run;
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
    close(out[0]);
    rusage usage{};
    wait4(pid, &run.status, 0, &usage);
    run.seconds = secondsSince(start);
    run.peakKilobytes = usage.ru_maxrss;
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
        throw std::runtime_error(argv[0] + " failed: " + run.output);
    return run;
}

// The gateway's standard replies, or those of a merchant without address forms, whose checkout
// opens on the option list (the standard merchant's first step is the billing form).
inline gateway::Scenario benchScenario(bool optionListFirst) {
    auto scenario = gateway::Scenario::standard();
    std::string error;
    if (optionListFirst && !scenario.applyFile(gateway::scenarioDocument("settings/no-addresses"), &error))
        throw std::runtime_error(error);
    return scenario;
}

// Those replies with the start's two replies held back `delay` seconds.
inline gateway::Scenario scenarioDelayingStart(double delay, bool optionListFirst = false) {
    auto scenario = benchScenario(optionListFirst);
    for (const char* path : {"/TransKorvanta/v4/getMerchantSetting", "/TransKorvanta/v4/getPaymentOptions"}) {
        auto reply = scenario.take(path);
        if (!reply) throw std::runtime_error(std::string("no fixture for ") + path);
        scenario.setDefault(path, reply->delayed(delay));
    }
    return scenario;
}

inline KorvantaOrder benchOrder() {
    return KorvantaOrder("AVAB00KC00AA11ABAA", "INR", "100.00", "310009876543", "4f2a9c1e", "UAT", "all", "",
                         "bench-customer", "YES", "", "", std::nullopt, "#1F46BD", "#FFFFFF", "NO");
}

// A merchant app that opens checkouts against one gateway, one after the other.
class CheckoutDriver {
  public:
    CheckoutDriver(const std::string& origin, const std::string& caFile) {
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, origin);
        setGatewayCAFile(caFile);
        window_ = std::make_shared<kit::Window>();
        merchant_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(merchant_);
        window_->makeKeyAndVisible();
        kit::MainQueue::shared().runUntilIdle();
    }

    // From creating the checkout (or from `start`, when given) to its first step on screen with the
    // main queue idle, in seconds.
    double startToFirstStep(std::optional<Clock::time_point> since = std::nullopt) {
        const auto start = since.value_or(Clock::now());
        host_ = std::make_shared<Host>();
        checkout_ = std::make_shared<KorvantaViewController>(benchOrder(), host_);
        merchant_->present(checkout_, false);
        screen_ = checkout_->mainSBVC;
        kit::MainQueue::shared().runUntil([&] { return host_->answered || (screen_ && screen_->timer); }, 60);
        kit::MainQueue::shared().runUntilIdle();
        const double took = secondsSince(start);
        if (!screen_ || !screen_->timer)
            throw std::runtime_error("the checkout did not reach its first step");
        return took;
    }

    std::shared_ptr<MainSBViewController> screen() const { return screen_; }
    // The host has its one result.
    bool answered() const { return host_ && host_->answered; }

    // Closes the open checkout as a host would, and lets its traffic come to rest.
    void close() {
        if (screen_ && screen_->timer) screen_->timer->invalidateTimer();
        if (checkout_) merchant_->dismiss(false);
        checkout_.reset();
        screen_.reset();
        auto& main = kit::MainQueue::shared();
        main.runUntil([] { return kit::URLSession::tasksInFlight() == 0; }, 60);
        main.runUntilIdle();
    }

  private:
    struct Host : KorvantaDelegate {
        void onTransactionResponse(const std::optional<nlohmann::json>&) override { answered = true; }
        bool answered = false;
    };
    std::shared_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> merchant_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<KorvantaViewController> checkout_;
    std::shared_ptr<MainSBViewController> screen_;
};

// A folder of this run's own for the checkout's stored values, removed at exit.
inline const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanta-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        static struct Remover {
            std::filesystem::path path;
            ~Remover() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } remover{pattern};
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace korvanta::bench
