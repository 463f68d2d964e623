// korvanta-gateway: runs the local gateway as a program for the demo, until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gateway/Gateway.h"

namespace {

void usage() {
    std::fprintf(
        stderr,
        "usage: korvanta-gateway [--port N] [--scenario FILE]\n"
        "  --port N         listen on 127.0.0.1:N (default: a free port)\n"
        "  --scenario FILE  replies to use over the standard fixtures (see tools/gateway/README.md)\n");
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string scenarioFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end || value < 1 || value > 65535) {
                usage();
                return 2;
            }
            port = int(value);
        } else if (arg == "--scenario" && i + 1 < argc) {
            scenarioFile = argv[++i];
        } else {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    auto scenario = korvanta::gateway::Scenario::standard();
    if (!scenarioFile.empty()) {
        std::string error;
        const auto served = korvanta::gateway::Gateway::servedPaths();
        if (!scenario.applyFile(scenarioFile, &error, &served)) {
            // A file that cannot be read is named by the error already.
            const std::string where = error.starts_with(scenarioFile) ? "" : scenarioFile + ": ";
            std::fprintf(stderr, "korvanta-gateway: %s%s\n", where.c_str(), error.c_str());
            return 2;
        }
    }

    // Block the stop signals before any thread starts, so that they all arrive at sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    korvanta::gateway::Gateway gateway(std::move(scenario));
    if (!gateway.start(port)) {
        std::fprintf(stderr, "korvanta-gateway: %s\n", gateway.error().c_str());
        return 1;
    }
    // The payment pages' card key: a client encrypts card fields with it, the pages decrypt them.
    const auto cardKey = gateway.caFile().parent_path() / "card-key.pem";
    if (FILE* file = std::fopen(cardKey.c_str(), "w")) {
        const std::string pem = gateway.cardPublicKeyPEM();
        std::fwrite(pem.data(), 1, pem.size(), file);
        std::fclose(file);
    }
    std::printf("origin %s\nca-file %s\ncard-key %s\n", gateway.origin().c_str(), gateway.caFile().c_str(),
                cardKey.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    gateway.stop();
    return 0;
}
