// Checkout start to first step against two bare libcurl POSTs of the same bodies to the same local
// gateway, resuming TLS sessions as the checkout does, warm (a checkout after others in the
// process) and cold (the first checkout of a fresh process), with the gateway answering at once and
// with each reply held back 50 ms; for the standard merchant, whose first step is the billing form,
// and for a merchant without address forms, whose first step is the option list. Each iteration
// measures both, one after the other, the floor first in every other warm iteration; a cold
// checkout's clock starts before the merchant's window is built. The counters give the medians and
// their ratio.
#include <cstring>
#include <iostream>

#include "BenchSupport.h"

namespace korvanta::bench {
namespace {

constexpr double kDelay = 0.05;

// One local gateway per reply timing, in this process, with the bodies a checkout sends it.
struct Setup {
    std::unique_ptr<gateway::Gateway> gateway;
    std::vector<RecordedPost> posts;
    std::filesystem::path postsFile;
};

Setup& setup(bool delayed, bool optionListFirst) {
    static Setup setups[4];
    Setup& s = setups[(delayed ? 1 : 0) + (optionListFirst ? 2 : 0)];
    if (s.gateway) return s;
    s.gateway = std::make_unique<gateway::Gateway>(delayed ? scenarioDelayingStart(kDelay, optionListFirst)
                                                           : benchScenario(optionListFirst));
    if (!s.gateway->start()) throw std::runtime_error(s.gateway->error());
    kit::UserDefaults::setStandardPath(benchFolder() / "defaults.json");
    // One checkout first: the requests it sends are the bodies the bare POSTs send.
    CheckoutDriver driver(s.gateway->origin(), s.gateway->caFile().string());
    driver.startToFirstStep();
    driver.close();
    s.posts = postsOf(s.gateway->requests());
    if (s.posts.size() != 2) throw std::runtime_error("a checkout's start sent other than two requests");
    s.postsFile = benchFolder() / (std::string(delayed ? "posts-delayed" : "posts") +
                                   (optionListFirst ? "-options.json" : ".json"));
    std::ofstream(s.postsFile) << toJSON(s.posts).dump();
    return s;
}

void warm(benchmark::State& state, bool delayed, bool optionListFirst = false) {
    Setup& s = setup(delayed, optionListFirst);
    const std::string origin = s.gateway->origin(), ca = s.gateway->caFile().string();
    CheckoutDriver driver(origin, ca);
    std::vector<double> checkout, floor;
    // The floor goes first in every other iteration, so neither side always runs just after a
    // checkout has closed.
    bool floorFirst = false;
    for (auto _ : state) {
        if (floorFirst) floor.push_back(barePosts(origin, ca, s.posts));
        const double took = driver.startToFirstStep();
        driver.close();
        if (!floorFirst) floor.push_back(barePosts(origin, ca, s.posts));
        floorFirst = !floorFirst;
        checkout.push_back(took);
        state.SetIterationTime(took);
    }
    reportAgainstFloor(state, checkout, floor);
}

double timeOfChild(const std::vector<std::string>& argv) {
    auto run = runChild(argv);
    return std::stod(run.output);
}

void cold(benchmark::State& state, bool delayed, bool optionListFirst = false) {
    Setup& s = setup(delayed, optionListFirst);
    const std::string origin = s.gateway->origin(), ca = s.gateway->caFile().string();
    const std::string self = selfPath(), defaults = (benchFolder() / "defaults.json").string();
    std::vector<double> checkout, floor;
    for (auto _ : state) {
        const double took = timeOfChild({self, "--cold-checkout", origin, ca, defaults});
        floor.push_back(timeOfChild({self, "--cold-posts", origin, ca, s.postsFile.string()}));
        checkout.push_back(took);
        state.SetIterationTime(took);
    }
    reportAgainstFloor(state, checkout, floor);
}

void BM_StartWarm(benchmark::State& state) { warm(state, false); }
void BM_StartCold(benchmark::State& state) { cold(state, false); }
void BM_StartWarmDelayed50ms(benchmark::State& state) { warm(state, true); }
void BM_StartColdDelayed50ms(benchmark::State& state) { cold(state, true); }
void BM_StartWarmOptionListFirst(benchmark::State& state) { warm(state, false, true); }
void BM_StartColdOptionListFirst(benchmark::State& state) { cold(state, false, true); }

BENCHMARK(BM_StartWarm)->UseManualTime()->Iterations(iterations(40))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartCold)->UseManualTime()->Iterations(iterations(15))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWarmDelayed50ms)
    ->UseManualTime()
    ->Iterations(iterations(15))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartColdDelayed50ms)
    ->UseManualTime()
    ->Iterations(iterations(10))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWarmOptionListFirst)
    ->UseManualTime()
    ->Iterations(iterations(40))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartColdOptionListFirst)
    ->UseManualTime()
    ->Iterations(iterations(15))
    ->Unit(benchmark::kMillisecond);

// The child processes of the cold runs print the seconds they measured.
int child(int argc, char** argv) {
    const std::string mode = argv[1];
    if (mode == "--cold-checkout" && argc == 5) {
        // The clock starts before the merchant's window is built: the first window of a process
        // also pays for set-up a checkout shown in it needs.
        const auto start = Clock::now();
        kit::UserDefaults::setStandardPath(std::filesystem::path(argv[4]));
        CheckoutDriver driver(argv[2], argv[3]);
        std::cout << driver.startToFirstStep(start) << std::endl;
        driver.close();
        return 0;
    }
    if (mode == "--cold-posts" && argc == 5) {
        std::ifstream in(argv[4]);
        auto posts = postsFromJSON(nlohmann::json::parse(in));
        std::cout << barePosts(argv[2], argv[3], posts) << std::endl;
        return 0;
    }
    std::cerr << "unknown child mode\n";
    return 2;
}

}  // namespace
}  // namespace korvanta::bench

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--cold-", 7) == 0) return korvanta::bench::child(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
