// How the option list and the saved-card list grow with what the gateway offers: a warm start to the
// option list (a merchant without address forms) with 10, 100 and 1000 banks, none with a picture
// of its own (so the option list's icon scan looks at every bank); and the card row's list of saved cards
// with 10 and 100 cards, from the tap on the card row to the list on screen with the main queue idle. Each
// iteration measures every size one after the other, interleaved; the counters give the medians and the
// ratios against the smallest size.
#include <sstream>

#include "BenchSupport.h"
#include "host/ScriptRunner.h"
#include "korvanta/Checkout/Flows/CardFlow.h"

namespace korvanta::bench {
namespace {

using nlohmann::json;

constexpr const char* kOptionsPath = "/TransKorvanta/v4/getPaymentOptions";

// `list` grown (or cut) to `count` elements by copying its own, each copy told apart by its index
// in the text values of `keys`.
void grow(json& list, size_t count, std::initializer_list<const char*> keys) {
    const json originals = list;
    list = json::array();
    for (size_t i = 0; i < count; ++i) {
        json element = originals[i % originals.size()];
        for (const char* key : keys)
            if (element.contains(key) && element[key].is_string())
                element[key] = element[key].get<std::string>() + " " + std::to_string(i);
        list.push_back(std::move(element));
    }
}

json optionsReply(const std::filesystem::path& document) {
    std::ifstream in(document);
    json reply = json::parse(in);
    return reply.contains(kOptionsPath) ? reply[kOptionsPath]["body"] : reply;
}

gateway::Scenario scenarioWith(const char* more = nullptr) {
    auto scenario = benchScenario(true);
    std::string error;
    if (more && !scenario.applyFile(gateway::scenarioDocument(more), &error)) throw std::runtime_error(error);
    return scenario;
}

void runLine(const std::string& line) {
    std::ostringstream out, err;
    host::ScriptRunner runner(out, err);
    if (!runner.runLine(line, 1)) throw std::runtime_error(line + ": " + err.str());
}

void BM_StartWithBanks(benchmark::State& state) {
    const size_t sizes[] = {10, 100, 1000};
    gateway::Gateway gateway(scenarioWith());
    if (!gateway.start()) throw std::runtime_error(gateway.error());
    kit::UserDefaults::setStandardPath(benchFolder() / "defaults.json");
    std::vector<std::string> replies;
    for (size_t banks : sizes) {
        json reply = optionsReply(std::string(KORVANTA_GATEWAY_FIXTURES_DIR) + kOptionsPath + ".json");
        grow(reply["data"]["PaymentOptions"]["payOptionMap"]["OPTNBK"], banks,
             {"card_name", "card_display_name", "card_display_short_name"});
        replies.push_back(reply.dump());
    }
    CheckoutDriver driver(gateway.origin(), gateway.caFile().string());
    std::vector<std::vector<double>> times(std::size(sizes));
    for (auto _ : state) {
        for (size_t i = 0; i < std::size(sizes); ++i) {
            gateway.setDefault(kOptionsPath, gateway::Reply::json(replies[i]));
            times[i].push_back(driver.startToFirstStep());
            if (!driver.screen()->paymentOptionVC) throw std::runtime_error("the option list is not first");
            driver.close();
        }
        state.SetIterationTime(times.back().back());
    }
    for (size_t i = 0; i < std::size(sizes); ++i)
        state.counters["banks_" + std::to_string(sizes[i]) + "_ms"] = median(times[i]) * 1e3;
    state.counters["ratio_100_to_10"] = median(times[1]) / median(times[0]);
    // No floor: the figure is all of this, the local gateway's share included.
    state.SetLabel(
        "wall time, checkout made to option list idle; includes the local gateway in this process "
        "(its TLS, and building and sending the options reply of each size)");
}

void BM_SavedCardList(benchmark::State& state) {
    const size_t sizes[] = {10, 100};
    gateway::Gateway gateway(scenarioWith("saved-cards/cvv-less"));
    if (!gateway.start()) throw std::runtime_error(gateway.error());
    kit::UserDefaults::setStandardPath(benchFolder() / "defaults.json");
    std::vector<std::string> replies;
    for (size_t cards : sizes) {
        json reply = optionsReply(gateway::scenarioDocument("saved-cards/cvv-less"));
        grow(reply["data"]["PaymentOptions"]["vaultSettingList"], cards,
             {"customer_card_label", "customer_card_id"});
        replies.push_back(reply.dump());
    }
    CheckoutDriver driver(gateway.origin(), gateway.caFile().string());
    std::vector<std::vector<double>> times(std::size(sizes));
    std::vector<double> requests;
    for (auto _ : state) {
        for (size_t i = 0; i < std::size(sizes); ++i) {
            gateway.setDefault(kOptionsPath, gateway::Reply::json(replies[i]));
            driver.startToFirstStep();
            const size_t before = gateway.requests().size();
            const auto start = Clock::now();
            runLine("select tableView 0");
            times[i].push_back(secondsSince(start));
            requests.push_back(double(gateway.requests().size() - before));
            if (!driver.screen()->cardFlow().savedCardVC) throw std::runtime_error("no saved-card list");
            driver.close();
        }
        state.SetIterationTime(times.back().back());
    }
    for (size_t i = 0; i < std::size(sizes); ++i)
        state.counters["cards_" + std::to_string(sizes[i]) + "_ms"] = median(times[i]) * 1e3;
    state.counters["ratio_100_to_10"] = median(times[1]) / median(times[0]);
    state.counters["gateway_requests_per_tap"] = median(requests);
    state.SetLabel(
        "wall time, tap on the card row to the saved-card list idle; includes the local gateway in "
        "this process answering the tap's requests (gateway_requests_per_tap)");
}

BENCHMARK(BM_StartWithBanks)->UseManualTime()->Iterations(iterations(15))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavedCardList)->UseManualTime()->Iterations(iterations(15))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvanta::bench

BENCHMARK_MAIN();
