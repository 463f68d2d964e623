// The demo host app: shows a screen in a window and drives it with a script of customer actions.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "SampleScreen.h"
#include "ScriptRunner.h"
#include "kit/Dispatch.h"
#include "kit/Window.h"

namespace {

constexpr const char* usage =
    "Usage: korvanta-demo [--script FILE] [--snapshots] [--help]\n"
    "\n"
    "Shows the sample screen and carries out customer actions, one a line, read from FILE or from\n"
    "standard input (with a prompt when standard input is a terminal):\n"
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
    "A line that cannot be carried out is reported as \"line N: reason\" on standard error and ends\n"
    "the run with exit status 1 (at a terminal the session goes on). Bad options exit with 2.\n";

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
    window->setRootViewController(std::make_shared<host::SampleScreen>());
    window->makeKeyAndVisible();
    kit::MainQueue::shared().runUntilIdle();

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
