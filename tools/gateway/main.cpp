// korvanta-gateway: runs the local gateway as a program, for a host's tests, until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/Gateway.h"
#include "gateway/KeptCardKey.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: korvanta-gateway [--port N] [--scenario FILE]...\n"
                 "  --port N         listen on 127.0.0.1:N (default: a free port)\n"
                 "  --scenario FILE  replies to use over the standard fixtures; given again, each document\n"
                 "                   is laid over the ones before\n"
                 "The operations, fixtures and scenarios: PREFIX/share/korvanta-checkout/gateway/README.md,\n"
                 "PREFIX the folder above this program's bin/ (tools/gateway/README.md in the sources).\n");
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::vector<std::string> scenarioFiles;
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
            scenarioFiles.emplace_back(argv[++i]);
        } else {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    auto scenario = korvanta::gateway::Scenario::standard();
    const auto served = korvanta::gateway::Gateway::servedPaths();
    for (const auto& scenarioFile : scenarioFiles) {
        std::string error;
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
    // The same card key at every start: a host's checkout keeps each key it is given.
    std::string keyError;
    if (!korvanta::gateway::useKeptCardKey(gateway, korvanta::gateway::keptCardKeyFile(), keyError))
        std::fprintf(stderr, "korvanta-gateway: the card key is not kept (%s); this run makes its own\n",
                     keyError.c_str());
    if (!gateway.start(port)) {
        std::fprintf(stderr, "korvanta-gateway: %s\n", gateway.error().c_str());
        // A port taken by another program is a bad --port.
        return gateway.portInUse() ? 2 : 1;
    }
    // The payment pages' card key: a client encrypts card fields with it, the pages decrypt them.
    const auto cardKey = gateway.caFile().parent_path() / "card-key.pem";
    if (FILE* file = std::fopen(cardKey.c_str(), "w")) {
        const std::string pem = gateway.cardPublicKeyPEM();
        std::fwrite(pem.data(), 1, pem.size(), file);
        std::fclose(file);
    }
    // One "name value" line each, then "ready": a program reading them knows it has them all.
    std::printf("origin %s\nca-file %s\ncard-key %s\nready\n", gateway.origin().c_str(),
                gateway.caFile().c_str(), cardKey.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    gateway.stop();
    return 0;
}
