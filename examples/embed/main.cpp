// A merchant app that embeds Korvanta Checkout from its installed package: it points the gateway
// environments at one gateway, presents a checkout for an order in its window, runs the main queue
// from a loop of its own and prints the one result it is handed. Its integration test is built in:
// the customer's driver pays by a new card (the local gateway's test Visa card), as a person would.
//
//   korvanta-embed-example ORIGIN CA-FILE CARD-KEY-FILE [AMOUNT]
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "korvanta/Driver/KorvantaDriver.h"
#include "korvanta/Public/KorvantaCheckout.h"

class Merchant : public korvanta::KorvantaDelegate {
  public:
    void onTransactionResponse(const std::optional<nlohmann::json>& response) override {
        std::cout << "RESULT " << (response ? response->dump() : "null") << std::endl;
        answered = true;
    }
    bool answered = false;
};

// The app's own loop, as a GTK, Qt or epoll app has one: asleep in poll() on the main queue's
// descriptor, until background work posts to the main queue or its next deadline comes, then it
// runs what is ready. Until `done` holds or `limit` passes; true when it holds.
bool runLoopUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    pollfd wakeup{korvanta::mainQueueDescriptor(), POLLIN, 0};
    while (!done()) {
        const auto now = Clock::now();
        if (now >= end) return false;
        auto until = end;
        if (auto deadline = korvanta::mainQueueDeadline()) until = std::min(until, *deadline);
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration(0)));
        (void)poll(&wakeup, 1, int(wait.count()));
        korvanta::runMainQueuePending();
    }
    return true;
}

int main(int argc, char** argv) {
    using namespace korvanta;
    if (argc < 4) {
        std::cerr << "usage: korvanta-embed-example ORIGIN CA-FILE CARD-KEY-FILE [AMOUNT]\n";
        return 2;
    }
    if (!isMainThread()) return 1;  // the framework's main thread is the one that runs main()
    for (auto environment : {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
        setEnvironmentOrigin(environment, argv[1]);
    setGatewayCAFile(argv[2]);
    // Copied through the stream, which takes a read error for the end: its buffer's iterator would
    // throw it instead.
    std::ostringstream key;
    if (std::ifstream file(argv[3]); file) key << file.rdbuf();
    setGatewayPublicKeyPEM(key.str());
    setOpenURLHandler([](const std::string& url) { std::cout << "OPEN " << url << std::endl; });

    KorvantaWindow window;
    auto merchant = std::make_shared<Merchant>();
    KorvantaOrder order("AVAB00KC00AA11ABAA", "INR", argc > 4 ? argv[4] : "100.00", "310009876543",
                        "4f2a9c1e", "UAT", "all", "", "customer-1", "YES", "", "", std::nullopt, "#1F46BD",
                        "#FFFFFF", "NO");
    window.present(makeKorvantaViewController(order, merchant));

    // The customer: a new card, typed key by key, then the bank page's Pay. Each action waits, up
    // to a minute, for its view to be shown and within reach; an order the gateway refuses ends
    // the checkout first, and the actions say so.
    KorvantaDriver customer(window);
    customer.setActionTimeout(60);
    runLoopUntil(
        [&] { return merchant->answered || customer.describe().find("tableView") != std::string::npos; },
        std::chrono::seconds(60));
    const std::vector<std::function<KorvantaDriverOutcome()>> actions = {
        [&] { return customer.select("tableView", 0); },
        [&] { return customer.type("cardNumberTF", "4111111111111111"); },
        [&] { return customer.type("monthAndYearTF", "1239"); },
        [&] { return customer.type("cvvTF", "123"); },
        [&] { return customer.type("nameOnCardTF", "Rahul Sharma"); },
        [&] { return customer.tap("payBtn"); },
        [&] { return customer.tap("pay"); },
    };
    for (const auto& action : actions) {
        if (merchant->answered) break;
        if (auto outcome = action(); !outcome) {
            std::cerr << "customer: " << outcome.reason << '\n';
            break;
        }
    }
    // The payment page goes on to the merchant by itself; the result comes on a later turn.
    const bool ended = runLoopUntil([&] { return merchant->answered; }, std::chrono::seconds(120));
    window.dismiss();
    return ended ? 0 : 1;
}
