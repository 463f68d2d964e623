// CheckoutGateway: the one way the checkout sends a gateway request and applies its answer. It
// checks the ending, adds the common request fields, numbers the requests of the kinds where only
// the latest answer applies, and owns the loading overlay through tokens.
//
// send() sends the request through ServiceRequest, reads the outcome with one of ServiceInterface's
// handlers on the thread the outcome arrives on (the gateway's delegate queue, or the main queue for
// the client's own failures) and moves the handler's values, never copying them, into one hop to the
// main queue. There, in this order, for a success and a failure alike:
// - a weak hold whose owner is gone drops the answer (its overlay token is released);
// - rules.answered runs (bookkeeping every answer owes the owner, ended or not);
// - the answer of a checkout that has ended is dropped: it must not touch the module-wide values or
//   the overlay of a checkout that may have started since;
// - the answer of a request overtaken by a newer one of its sequence is dropped, the overlay left to
//   the newer request;
// - the request's overlay token is released, and `apply` runs with the owner.
//
// Threading: main queue only; `apply` and rules.answered run there, at most once.
// Ownership: the gateway is a member of its owner (the checkout screen), so a hop that has locked
// the owner may use the gateway. A strong hold (std::shared_ptr) keeps the owner alive until the hop
// has run and releases it there, never on the session's queue; a weak hold (std::weak_ptr) lets the
// owner go meanwhile. Each caller says why it holds as it does.
#pragma once

#include <array>
#include <cstddef>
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
#include "kit/ViewController.h"
#include "korvanta/Checkout/RequestSequence.h"
#include "korvanta/Network/FormBody.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"

namespace korvanta {

// The loading overlay as claimed by one request. The latest claim owns the overlay: releasing it
// hides the overlay, releasing an older one does nothing, and an ending revokes every claim so that
// no reply of an ended checkout hides the overlay of a newer one. Copies share the claim. Main queue.
class OverlayToken {
  public:
    OverlayToken() = default;
    // Hides the overlay while this is the latest claim; harmless for an empty token and when repeated.
    void release() const;
    bool isLatest() const;
    // Every claim so far stops counting (a checkout ended and hid the overlay itself).
    static void revokeAll();

  private:
    friend class CheckoutGateway;
    static OverlayToken claim();
    uint64_t claim_ = 0;
};

namespace checkoutgateway {
template <class Hold>
struct Held;
template <class Owner>
struct Held<std::shared_ptr<Owner>> {
    using type = Owner;
    static std::shared_ptr<Owner> lock(const std::shared_ptr<Owner>& hold) { return hold; }
};
template <class Owner>
struct Held<std::weak_ptr<Owner>> {
    using type = Owner;
    static std::shared_ptr<Owner> lock(const std::weak_ptr<Owner>& hold) { return hold.lock(); }
};
}  // namespace checkoutgateway

class CheckoutGateway {
  public:
    // The kinds of request of which only the latest request's answer applies.
    enum class Sequence : size_t { cardLookup, emiPlans, charge, zipLookup };

    template <class Owner>
    struct Rules {
        // When set, the answer applies only while `number` (from next()) is the latest of its sequence.
        std::optional<Sequence> sequence = std::nullopt;
        uint64_t number = 0;
        // From showOverlay(): released once the answer applies, or when its owner is gone.
        OverlayToken overlay = {};
        // Runs for every answer that finds its owner, before an ended checkout's answer is dropped.
        void (*answered)(Owner&) = nullptr;
    };

    // A ServiceInterface handler whose completion takes `Values`.
    template <class... Values>
    using Reader = void (ServiceInterface::*)(bool success, const nlohmann::json& json,
                                              const std::optional<kit::Bytes>& data,
                                              std::function<void(Values...)> completion) const;

    // `hasEnded` says whether the owner's checkout has ended; `commonFields` gives the fields every
    // form request starts with. Both are asked on the main queue while the owner lives.
    CheckoutGateway(std::function<bool()> hasEnded, std::function<FormBody()> commonFields);

    bool hasEnded() const { return hasEnded_(); }
    FormBody commonFields() const { return commonFields_(); }

    // The number of a new request of `sequence`, which overtakes every earlier one.
    uint64_t next(Sequence sequence) { return sequences_[index(sequence)].next(); }
    bool isLatest(Sequence sequence, uint64_t number) const {
        return sequences_[index(sequence)].isLatest(number);
    }

    // Claims the overlay and shows it over `screen` on the next turn, after the tapping handler has
    // returned; not once the checkout has ended or a newer claim has taken the overlay.
    OverlayToken showOverlay(std::shared_ptr<kit::ViewController> screen);

    // Sends `request`; `read` turns the outcome into values and `apply(owner, values...)` applies
    // them on the main queue as the header says.
    template <class Hold, class... Values, class Apply>
    void send(Hold hold, kit::Result<kit::URLRequest> request, Reader<Values...> read,
              Rules<typename checkoutgateway::Held<Hold>::type> rules, Apply apply);

  private:
    static constexpr size_t index(Sequence sequence) { return static_cast<size_t>(sequence); }

    std::function<bool()> hasEnded_;
    std::function<FormBody()> commonFields_;
    std::array<RequestSequence, 4> sequences_;
};

template <class Hold, class... Values, class Apply>
void CheckoutGateway::send(Hold hold, kit::Result<kit::URLRequest> request, Reader<Values...> read,
                           Rules<typename checkoutgateway::Held<Hold>::type> rules, Apply apply) {
    static_assert((!std::is_reference_v<Values> && ...), "a handler's values are moved, so taken by value");
    ServiceRequest().execute(std::move(request), [gateway = this, hold = std::move(hold), read, rules,
                                                  apply = std::move(apply)](
                                                     bool success, const nlohmann::json& json,
                                                     std::optional<kit::Bytes> data) mutable {
        (ServiceInterface::shared().get()->*read)(success, json, data, [&](Values... values) {
            kit::MainQueue::shared().async([gateway, hold = std::move(hold), rules, apply = std::move(apply),
                                            ... values = std::move(values)]() mutable {
                auto owner = checkoutgateway::Held<Hold>::lock(hold);
                if (!owner) return rules.overlay.release();
                if (rules.answered) rules.answered(*owner);
                if (gateway->hasEnded()) return;
                if (rules.sequence && !gateway->isLatest(*rules.sequence, rules.number)) return;
                rules.overlay.release();
                apply(*owner, std::move(values)...);
            });
        });
    });
}

}  // namespace korvanta
