// Wake-ups of a process whose checkout sits on its first step with the countdown running, counted
// over ten seconds from every thread's context switches. The floor is the countdown's own tick,
// once a second: a process that only wakes for it (and the main thread's hop to show it) scores a
// ratio of about 2. The checkout runs in a child process, so the gateway's threads do not count.
#include <dirent.h>

#include <cstring>
#include <iostream>

#include "BenchSupport.h"

namespace korvanta::bench {
namespace {

// Ten seconds, one in the test command's quick run.
double spanSeconds() { return quickRun() ? 1 : 10; }

// Voluntary and involuntary context switches of every thread of this process so far.
long contextSwitches() {
    long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:"))
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    closedir(tasks);
    return total;
}

void BM_IdleCheckoutWakeups(benchmark::State& state) {
    gateway::Gateway gateway;
    if (!gateway.start()) throw std::runtime_error(gateway.error());
    const std::string defaults = (benchFolder() / "defaults.json").string();
    std::vector<double> perSecond;
    for (auto _ : state) {
        auto run =
            runChild({selfPath(), "--idle-checkout", gateway.origin(), gateway.caFile().string(), defaults});
        perSecond.push_back(std::stod(run.output) / spanSeconds());
        state.SetIterationTime(spanSeconds());
    }
    const double ticksPerSecond = 1;
    state.counters["wakeups_per_s"] = median(perSecond);
    state.counters["floor_ticks_per_s"] = ticksPerSecond;
    state.counters["ratio"] = median(perSecond) / ticksPerSecond;
}

BENCHMARK(BM_IdleCheckoutWakeups)->UseManualTime()->Iterations(iterations(3))->Unit(benchmark::kSecond);

// The child: a checkout on its first step, then ten seconds of a host pumping its main queue.
int idleChild(char** argv) {
    kit::UserDefaults::setStandardPath(std::filesystem::path(argv[4]));
    CheckoutDriver driver(argv[2], argv[3]);
    driver.startToFirstStep();
    kit::MainQueue::shared().runFor(1);  // let the start's stragglers settle
    const long before = contextSwitches();
    kit::MainQueue::shared().runFor(spanSeconds());
    std::cout << contextSwitches() - before << std::endl;
    driver.close();
    return 0;
}

}  // namespace
}  // namespace korvanta::bench

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--idle-checkout") == 0) return korvanta::bench::idleChild(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
