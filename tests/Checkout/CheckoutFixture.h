// CheckoutFixture: a clean process state for checkout tests: the manual clock, a folder of the
// test's own for user defaults and the temporary folder, and no module-wide order, settings or
// one-click record left behind.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/FileManager.h"
#include "kit/TempFolder.h"
#include "kit/UserDefaults.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Public/KorvantaDelegate.h"
#include "korvanta/Public/KorvantaOrder.h"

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
    }

    void TearDown() override {
        kit::MainQueue::shared().runUntilIdle();
        clearModuleState();
        resetEnvironmentOrigins();
        kit::FileManager::setTemporaryDirectory(std::nullopt);
        kit::UserDefaults::setStandardPath(std::nullopt);
        kit::Application::shared().reset();
    }

    static void clearModuleState() {
        clearCurrentOrder();
        currentMerchantSettings.reset();
        oneClickCustomer.reset();
    }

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
