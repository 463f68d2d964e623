// The demo's local gateway, built as the module the demo opens when it starts one (LocalGateway.h).
#include <memory>
#include <optional>
#include <utility>

#include "LocalGateway.h"
#include "gateway/Gateway.h"

namespace {

using korvanta::gateway::Gateway;
using korvanta::gateway::Scenario;

// Lives in two phases. Until start(), scenario_ holds the replies and may be changed; start()
// hands them to the Gateway, and from then on the empty scenario_ marks the gateway as started,
// even if that start failed, so it cannot be retried.
class ModuleGateway final : public korvanta::host::LocalGateway {
  public:
    bool applyScenario(std::string_view document, std::string& error) override {
        if (!scenario_) {
            error = "the gateway has started already";
            return false;
        }
        const auto served = Gateway::servedPaths();
        return scenario_->apply(document, &error, &served);
    }
    bool start(std::string& error) override {
        if (!scenario_) {
            error = "the gateway has started already";
            return false;
        }
        gateway_ = std::make_unique<Gateway>(std::move(*scenario_));
        // Moving the value out leaves the optional engaged, so it must be emptied here, or
        // applyScenario() and a second start() would still pass their checks.
        scenario_.reset();
        if (!gateway_->start()) {
            error = gateway_->error();
            return false;
        }
        return true;
    }
    // This and the two getters below dereference gateway_, which is null until start() is called.
    std::string origin() const override { return gateway_->origin(); }
    std::string caFile() const override { return gateway_->caFile().string(); }
    std::string cardPublicKeyPEM() override { return gateway_->cardPublicKeyPEM(); }

  private:
    std::optional<Scenario> scenario_ = Scenario::standard();
    std::unique_ptr<Gateway> gateway_;
};

}  // namespace

extern "C" korvanta::host::LocalGateway* korvanta_demo_make_local_gateway() { return new ModuleGateway(); }
