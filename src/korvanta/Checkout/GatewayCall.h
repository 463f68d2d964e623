// GatewayCall: the one way the checkout screen sends a gateway request and applies its answer.
//
// sendGatewayCall() sends the request through ServiceRequest, reads the outcome with one of
// ServiceInterface's handlers on the thread the outcome arrives on (the gateway's delegate queue, or
// the main queue for the client's own failures) and moves the handler's values, never copying them,
// into one hop to the main queue. There, in this order:
// - a weak hold whose screen is gone drops the answer;
// - rules.answered runs (bookkeeping every answer owes the screen, ended or not);
// - the answer of a checkout that has ended is dropped: it must not touch the module-wide values or
//   the overlay of a checkout that may have started since;
// - the answer of a request overtaken by a newer one of its kind (rules.kind) is dropped;
// - the overlay is hidden when rules.hideOverlay says so, and `apply` runs with the screen.
//
// Threading: call it on the main queue; `apply` and rules.answered run there, at most once.
// Ownership: the hold decides the screen's lifetime. A strong hold (std::shared_ptr) keeps the
// screen alive until the hop has run and releases it there, never on the session's queue; a weak
// hold (std::weak_ptr) lets the screen go meanwhile. Each caller says why it holds as it does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <type_traits>
#include <utility>

#include "kit/Bytes.h"
#include "kit/Dispatch.h"
#include "kit/Result.h"
#include "kit/URLRequest.h"
#include "korvanta/Checkout/RequestSequence.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {

template <class Screen>
struct GatewayCallRules {
    // Hide the shared loading overlay before the answer applies.
    bool hideOverlay = false;
    // When set, the answer applies only while `number` (from this sequence's next()) is the latest.
    RequestSequence Screen::*kind = nullptr;
    uint64_t number = 0;
    // Runs for every answer that finds its screen, before an ended checkout's answer is dropped.
    void (*answered)(Screen&) = nullptr;
};

namespace gatewaycall {

template <class Hold>
struct Held;
template <class Screen>
struct Held<std::shared_ptr<Screen>> {
    using type = Screen;
    static std::shared_ptr<Screen> lock(const std::shared_ptr<Screen>& hold) { return hold; }
};
template <class Screen>
struct Held<std::weak_ptr<Screen>> {
    using type = Screen;
    static std::shared_ptr<Screen> lock(const std::weak_ptr<Screen>& hold) { return hold.lock(); }
};

// A ServiceInterface handler whose completion takes `Values`.
template <class... Values>
using Reader = void (ServiceInterface::*)(bool success, const nlohmann::json& json,
                                          const std::optional<kit::Bytes>& data,
                                          std::function<void(Values...)> completion) const;

}  // namespace gatewaycall

// Sends `request`; `read` turns the outcome into values and `apply(screen, values...)` applies them
// on the main queue as the rules above say.
template <class Hold, class... Values, class Apply>
void sendGatewayCall(Hold hold, kit::Result<kit::URLRequest> request, gatewaycall::Reader<Values...> read,
                     GatewayCallRules<typename gatewaycall::Held<Hold>::type> rules, Apply apply) {
    static_assert((!std::is_reference_v<Values> && ...), "a handler's values are moved, so taken by value");
    ServiceRequest().execute(
        std::move(request),
        [hold = std::move(hold), read, rules, apply = std::move(apply)](
            bool success, const nlohmann::json& json, std::optional<kit::Bytes> data) mutable {
            (ServiceInterface::shared().get()->*read)(success, json, data, [&](Values... values) {
                kit::MainQueue::shared().async([hold = std::move(hold), rules, apply = std::move(apply),
                                                ... values = std::move(values)]() mutable {
                    auto screen = gatewaycall::Held<Hold>::lock(hold);
                    if (!screen) return;
                    if (rules.answered) rules.answered(*screen);
                    if (screen->hasEnded()) return;
                    if (rules.kind && !((*screen).*rules.kind).isLatest(rules.number)) return;
                    if (rules.hideOverlay) LoadingOverlay::shared().hideOverlay();
                    apply(*screen, std::move(values)...);
                });
            });
        });
}

}  // namespace korvanta
