// The demo's whole process (wall time and peak resident memory) against a minimal program that
// makes the same two requests to the same local gateway, which runs in this process, outside both
// (the demo is given its origin, so it starts no gateway of its own). The demo runs its checkout to
// the first step with an empty script and exits: the billing form for the standard merchant, the
// option list for a merchant without address forms. Each iteration runs both; the counters give
// the medians.
#include "BenchSupport.h"

namespace korvanta::bench {
namespace {

void demoProcess(benchmark::State& state, bool optionListFirst) {
    gateway::Gateway gateway(benchScenario(optionListFirst));
    if (!gateway.start()) throw std::runtime_error(gateway.error());
    const std::string origin = gateway.origin(), ca = gateway.caFile().string();
    const std::vector<std::string> demo = {KORVANTA_BENCH_DEMO, "--origin", origin, "--ca", ca};

    // The requests the demo sends are the ones the minimal program sends.
    runChild(demo);
    const auto posts = postsOf(gateway.requests());
    if (posts.size() != 2) throw std::runtime_error("the demo sent other than two requests");
    const auto postsFile = benchFolder() / (optionListFirst ? "demo-posts-options.json" : "demo-posts.json");
    std::ofstream(postsFile) << toJSON(posts).dump();
    const std::vector<std::string> minimal = {KORVANTA_BENCH_BARE_POSTS, origin, ca, postsFile.string()};

    std::vector<double> wall, floorWall, rss, floorRss;
    for (auto _ : state) {
        auto run = runChild(demo);
        auto bare = runChild(minimal);
        wall.push_back(run.seconds);
        rss.push_back(double(run.peakKilobytes));
        floorWall.push_back(bare.seconds);
        floorRss.push_back(double(bare.peakKilobytes));
        state.SetIterationTime(run.seconds);
    }
    reportAgainstFloor(state, wall, floorWall);
    state.counters["peak_RSS_MB"] = median(rss) / 1024;
    state.counters["floor_peak_RSS_MB"] = median(floorRss) / 1024;
    state.counters["ratio_RSS"] = median(rss) / median(floorRss);
}

void BM_DemoProcess(benchmark::State& state) { demoProcess(state, false); }
void BM_DemoProcessOptionListFirst(benchmark::State& state) { demoProcess(state, true); }

BENCHMARK(BM_DemoProcess)->UseManualTime()->Iterations(iterations(10))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoProcessOptionListFirst)
    ->UseManualTime()
    ->Iterations(iterations(10))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvanta::bench

BENCHMARK_MAIN();
