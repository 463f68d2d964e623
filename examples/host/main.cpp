// The demo host app: a merchant's screen that opens a checkout for a sample order, drives it with a
// script of customer actions and prints the one result it gets back.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "SampleScreen.h"
#include "ScriptRunner.h"
#include "kit/Dispatch.h"
#include "kit/Window.h"
#include "korvanta/Public/KorvantaViewController.h"

namespace {

constexpr const char* usage =
    "Usage: korvanta-demo [--script FILE] [--snapshots] [--help]\n"
    "\n"
    "Opens a checkout for a sample order over the merchant's sample screen, prints what it shows and\n"
    "carries out customer actions, one a line, read from FILE or from standard input (with a prompt\n"
    "when standard input is a terminal):\n"
    "  tap ID-or-title         tap a view by identifier, or a button by its title\n"
    "  type ID text            type into a text field, key by key, through its rules\n"
    "  clear ID                empty a text field\n"
    "  select ID row           tap a row of a table (section 0)\n"
    "  select ID section row\n"
    "  alert BUTTON-TITLE      tap a button of the alert in front\n"
    "  wait SECONDS            let time pass while the app runs\n"
    "  snapshot                print what the screen shows\n"
    "Lines starting with # are comments.\n"
    "\n"
    "Options:\n"
    "  --script FILE   read the actions from FILE\n"
    "  --snapshots     print a snapshot after every action\n"
    "  --help          print this text\n"
    "\n"
    "The checkout's result is printed as one line, \"RESULT\" and its JSON (null when absent).\n"
    "A line that cannot be carried out is reported as \"line N: reason\" on standard error and ends\n"
    "the run with exit status 1 (at a terminal the session goes on). Bad options exit with 2.\n";

// The merchant's side of the checkout: prints the result it is handed.
class DemoHost : public korvanta::KorvantaDelegate {
  public:
    void onTransactionResponse(const std::optional<nlohmann::json>& response) override {
        std::cout << korvanta::host::resultLine(response ? *response : nlohmann::json(nullptr)) << std::endl;
    }
};

korvanta::KorvantaOrder sampleOrder() {
    return korvanta::KorvantaOrder("AVAB00KC00AA11ABAA", "INR", "100.00", "310009876543", "4f2a9c1e", "UAT",
                                   "", "", "demo-customer", "YES", "", "", std::nullopt, "#1F46BD", "#FFFFFF",
                                   "NO");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korvanta;
    std::string scriptPath;
    bool snapshots = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg == "--snapshots") {
            snapshots = true;
        } else if (arg == "--script" && i + 1 < argc) {
            scriptPath = argv[++i];
        } else {
            std::cerr << "korvanta-demo: unknown or incomplete option '" << arg << "'\n\n" << usage;
            return 2;
        }
    }

    auto window = std::make_shared<kit::Window>();
    auto merchantScreen = std::make_shared<host::SampleScreen>();
    window->setRootViewController(merchantScreen);
    window->makeKeyAndVisible();
    kit::MainQueue::shared().runUntilIdle();

    // The checkout holds its host weakly: the host lives as long as the run.
    auto demoHost = std::make_shared<DemoHost>();
    auto checkout = std::make_shared<KorvantaViewController>(sampleOrder(), demoHost);
    merchantScreen->present(checkout, false);
    kit::MainQueue::shared().runUntilIdle();
    std::cout << host::ScriptRunner::snapshot() << std::flush;

    host::ScriptRunner runner(std::cout, std::cerr);
    runner.setSnapshotAfterEachAction(snapshots);
    if (!scriptPath.empty()) {
        std::ifstream file(scriptPath);
        if (!file) {
            std::cerr << "korvanta-demo: cannot read " << scriptPath << '\n';
            return 2;
        }
        return runner.runScript(file);
    }
    if (isatty(STDIN_FILENO)) return runner.runInteractive(std::cin);
    return runner.runScript(std::cin);
}
