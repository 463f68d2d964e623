// Strict decoding of a large payment-options reply (about 200 banks, 50 wallets, 20 UPI apps, 100
// EMI plans, 20 saved cards, 50 offers, grown from the gateway's fixture) against nlohmann's bare
// parse of the same bytes. The checkout parses each reply once in its gateway client and decodes
// that document; decoding the text parses it a second time. Each iteration times the floor and
// both ways, interleaved; the counters give the medians and the ratios against the bare parse.
// The gateway client's own parse of the options fixture is timed against nlohmann's the same way.
#include <fstream>
#include <sstream>

#include "BenchSupport.h"
#include "kit/BoundedJSON.h"
#include "korvanta/Models/PaymentOptions.h"

namespace korvanta::bench {
namespace {

using nlohmann::json;

// `list` grown (or cut) to `count` elements by copying its own, each copy told apart by its index.
void grow(json& list, size_t count, const char* nameKey) {
    const json originals = list;
    list = json::array();
    for (size_t i = 0; i < count; ++i) {
        json element = originals[i % originals.size()];
        if (nameKey && element.contains(nameKey) && element[nameKey].is_string())
            element[nameKey] = element[nameKey].get<std::string>() + " " + std::to_string(i);
        list.push_back(std::move(element));
    }
}

std::string optionsFixture() {
    std::ifstream in(std::string(KORVANTA_GATEWAY_FIXTURES_DIR) + "/TransKorvanta/v4/getPaymentOptions.json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string& largeReply() {
    static const std::string text = [] {
        json reply = json::parse(optionsFixture());
        json& options = reply["data"]["PaymentOptions"];
        json& map = options["payOptionMap"];
        grow(map["OPTNBK"], 200, "card_name");
        grow(map["OPTWLT"], 50, "card_name");
        grow(map["OPTUPI"], 20, "card_name");
        grow(options["emiOptionList"][0]["data"][0]["emi_plan_details"], 50, nullptr);
        grow(options["emiOptionGroupingList"]["CRDC"][0]["emi_plan_details"], 50, nullptr);
        grow(options["vaultSettingList"], 20, nullptr);
        grow(options["promotionList"], 50, nullptr);
        std::string dumped = reply.dump(2);
        if (!PaymentOptionsModel::decode(dumped).ok())
            throw std::runtime_error("the large reply does not decode");
        return dumped;
    }();
    return text;
}

template <typename F>
double timed(F&& f) {
    const auto start = Clock::now();
    f();
    return secondsSince(start);
}

void BM_DecodeLargePaymentOptions(benchmark::State& state) {
    const std::string& text = largeReply();
    std::vector<double> bare, document, twice;
    for (auto _ : state) {
        bare.push_back(timed([&] {
            auto parsed = json::parse(text.begin(), text.end(), nullptr, false);
            benchmark::DoNotOptimize(parsed);
        }));
        // As the checkout decodes: the client's one parse, then the model from that document.
        document.push_back(timed([&] {
            auto parsed = json::parse(text.begin(), text.end(), nullptr, false);
            auto model = PaymentOptionsModel::decode(parsed);
            benchmark::DoNotOptimize(model);
        }));
        // The client's parse, then the model decoded from the text (a second parse).
        twice.push_back(timed([&] {
            auto parsed = json::parse(text.begin(), text.end(), nullptr, false);
            benchmark::DoNotOptimize(parsed);
            auto model = PaymentOptionsModel::decode(text);
            benchmark::DoNotOptimize(model);
        }));
        state.SetIterationTime(document.back());
    }
    reportAgainstFloor(state, document, bare);
    state.counters["ratio_text_decode"] = median(twice) / median(bare);
    state.counters["reply_KB"] = double(text.size()) / 1024;
}

// The options reply as the gateway client parses it (kit::parseBoundedJSON) against nlohmann's parse
// of the same bytes into the same document, interleaved, in microseconds.
void BM_ParseOptionsReply(benchmark::State& state) {
    const std::string text = optionsFixture();
    if (kit::parseBoundedJSON(text).dump() != json::parse(text).dump())
        throw std::runtime_error("the two parses differ");
    std::vector<double> nlohmann, bounded;
    for (auto _ : state) {
        nlohmann.push_back(timed([&] {
            auto parsed = json::parse(text.begin(), text.end(), nullptr, false);
            benchmark::DoNotOptimize(parsed);
        }));
        bounded.push_back(timed([&] {
            auto parsed = kit::parseBoundedJSON(text);
            benchmark::DoNotOptimize(parsed);
        }));
        state.SetIterationTime(bounded.back());
    }
    reportAgainstFloor(state, bounded, nlohmann, 1e6, "us");
    state.counters["reply_KB"] = double(text.size()) / 1024;
}

BENCHMARK(BM_ParseOptionsReply)->UseManualTime()->Iterations(iterations(2000))->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_DecodeLargePaymentOptions)
    ->UseManualTime()
    ->Iterations(iterations(60))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvanta::bench

BENCHMARK_MAIN();
