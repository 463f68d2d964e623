// A merchant app that embeds Korvanta Checkout from its installed package: it points the gateway
// environments at one gateway, presents a checkout for an order in its window and prints the one
// result it is handed.
//
//   korvanta-embed-example ORIGIN CA-FILE CARD-KEY-FILE [AMOUNT]
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "korvanta/Public/KorvantaCheckout.h"

class Merchant : public korvanta::KorvantaDelegate {
  public:
    void onTransactionResponse(const std::optional<nlohmann::json>& response) override {
        std::cout << "RESULT " << (response ? response->dump() : "null") << std::endl;
        answered = true;
    }
    bool answered = false;
};

int main(int argc, char** argv) {
    using namespace korvanta;
    if (argc < 4) {
        std::cerr << "usage: korvanta-embed-example ORIGIN CA-FILE CARD-KEY-FILE [AMOUNT]\n";
        return 2;
    }
    for (auto environment : {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
        setEnvironmentOrigin(environment, argv[1]);
    setGatewayCAFile(argv[2]);
    std::ifstream key(argv[3]);
    setGatewayPublicKeyPEM(std::string(std::istreambuf_iterator<char>(key), {}));
    setOpenURLHandler([](const std::string& url) { std::cout << "OPEN " << url << std::endl; });

    KorvantaWindow window;
    auto merchant = std::make_shared<Merchant>();
    KorvantaOrder order("AVAB00KC00AA11ABAA", "INR", argc > 4 ? argv[4] : "100.00", "310009876543",
                        "4f2a9c1e", "UAT", "all", "", "customer-1", "YES", "", "", std::nullopt, "#1F46BD",
                        "#FFFFFF", "NO");
    window.present(makeKorvantaViewController(order, merchant));
    // The customer has the checkout until it ends; this example waits two minutes at most.
    const bool ended = runMainQueueUntil([&] { return merchant->answered; }, 120);
    window.dismiss();
    return ended ? 0 : 1;
}
