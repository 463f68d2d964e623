// CheckoutFixture: a clean process state for checkout tests: the manual clock, a folder of the
// test's own for user defaults and the temporary folder, and no module-wide order, settings or
// one-click record left behind.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "Settle.h"
#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/FileManager.h"
#include "kit/TempFolder.h"
#include "kit/URLSession.h"
#include "kit/UserDefaults.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Public/KorvantaDelegate.h"
#include "korvanta/Public/KorvantaOrder.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta::testing {

class CheckoutFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useManualClock();
        kit::Application::shared().reset();
        kit::UserDefaults::setStandardPath(folder / "defaults.json");
        temporary = folder / "tmp";
        ASSERT_TRUE(kit::FileManager::createDirectory(temporary).ok());
        kit::FileManager::setTemporaryDirectory(temporary);
        clearModuleState();
        // A checkout started here talks to a loopback port that takes connections and never
        // answers, so no request ends it while the test looks. Tests that need replies point the
        // origins at the local gateway.
        std::string silent = "https://127.0.0.1:" + std::to_string(silentPort());
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, silent);
    }

    // A listening socket that is never accepted from while a test looks, opened once for the process.
    struct SilentSocket {
        int fd = -1;
        int port = 9;  // nothing listens there: requests fail at once
    };
    static const SilentSocket& silentSocket() {
        static const SilentSocket silent = [] {
            SilentSocket made;
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
                ::listen(fd, 4096) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                return made;
            made.fd = fd;
            made.port = static_cast<int>(ntohs(address.sin_port));
            return made;
        }();
        return silent;
    }
    static int silentPort() { return silentSocket().port; }

    // Transfers a test left waiting on the silent port would otherwise end in a later test of the
    // same process: their connections are closed, so they fail now and their answers are handled here.
    static void endSilentTransfers() {
        const int fd = silentSocket().fd;
        if (fd < 0) return;
        kit::MainQueue::shared().runUntil(
            [fd] {
                for (int connection; (connection = ::accept(fd, nullptr, nullptr)) >= 0;) ::close(connection);
                return kit::URLSession::tasksInFlight() == 0;
            },
            hangSeconds);
        kit::MainQueue::shared().runUntilIdle();
    }

    void TearDown() override {
        kit::MainQueue::shared().runUntilIdle();
        endSilentTransfers();
        clearModuleState();
        resetEnvironmentOrigins();
        kit::FileManager::setTemporaryDirectory(std::nullopt);
        kit::UserDefaults::setStandardPath(std::nullopt);
        kit::Application::shared().reset();
    }

    static void clearModuleState() { resetModuleState(); }

    static KorvantaOrder sampleOrder() {
        return KorvantaOrder("AVAB00KC00AA11ABAA", "INR", "100.00", "310009876543", "f3a1c2", "uat", "", "",
                             "cust-1", "YES", "", "", std::nullopt, "#1F46BD", "#FFFFFF", "NO");
    }

    TempFolder folder;
    std::filesystem::path temporary;
};

// A host that records what it is handed.
class RecordingHost : public KorvantaDelegate {
  public:
    void onTransactionResponse(const std::optional<nlohmann::json>& response) override {
        responses.push_back(response);
    }
    std::vector<std::optional<nlohmann::json>> responses;
};

}  // namespace korvanta::testing
