// CheckoutGateway: the one way the checkout sends a gateway request and applies its answer. Every
// request goes through post() (a form: the common request fields, then the caller's) or send() (a
// request built by the caller), with its options: the sequence it belongs to, where only the latest
// request's answer applies, and whether the loading overlay covers the checkout until its answer.
//
// Before sending, in this order: a request of a sequence overtakes every earlier one of it; nothing
// is sent once the checkout has ended (the call returns false); the overlay is claimed, and shown
// over the checkout on the next turn, after the tapping handler has returned, unless the checkout
// has ended by then or a newer claim has taken the overlay.
//
// The request goes out through ServiceRequest; one of ServiceInterface's handlers reads the outcome
// on the thread the outcome arrives on (the gateway's delegate queue, or the main queue for the
// client's own failures) and its values are moved, never copied, into one hop to the main queue.
// There, in this order, for a success and a failure alike:
// - a weak hold whose owner is gone drops the answer (its overlay claim is released);
// - options.answered runs (bookkeeping every answer owes the owner, ended or not);
// - the answer of a checkout that has ended is dropped: it must not touch the module-wide values or
//   the overlay of a checkout that may have started since;
// - the answer of a request overtaken by a newer one of its sequence is dropped, the overlay left to
//   the newer request;
// - the request's overlay claim is released, and `apply` runs with the owner.
//
// Threading: main queue only; `apply` and options.answered run there, at most once.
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
#include "korvanta/Network/APIEndpoint.h"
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

    // What a request asks of the gateway besides being sent.
    template <class Owner>
    struct Options {
        // Set: the request overtakes every earlier one of this sequence, and its answer applies only
        // while no later one has been sent.
        std::optional<Sequence> sequence = std::nullopt;
        // The loading overlay covers the checkout until the answer applies or its owner is gone.
        bool overlay = false;
        // Runs for every answer that finds its owner, before an ended checkout's answer is dropped.
        void (*answered)(Owner&) = nullptr;
    };

    // A ServiceInterface handler whose completion takes `Values`.
    template <class... Values>
    using Reader = void (ServiceInterface::*)(bool success, const nlohmann::json& json,
                                              const std::optional<kit::Bytes>& data,
                                              std::function<void(Values...)> completion) const;

    // `hasEnded` says whether the owner's checkout has ended; `commonFields` gives the fields every
    // form request starts with; `checkout` the screen the overlay covers (none: it is never shown).
    // All are asked on the main queue while the owner lives.
    CheckoutGateway(std::function<bool()> hasEnded, std::function<FormBody()> commonFields,
                    std::function<std::shared_ptr<kit::ViewController>()> checkout);

    bool hasEnded() const { return hasEnded_(); }
    FormBody commonFields() const { return commonFields_(); }

    // The number of a new request of `sequence`, which overtakes every earlier one.
    uint64_t next(Sequence sequence) { return sequences_[index(sequence)].next(); }
    bool isLatest(Sequence sequence, uint64_t number) const {
        return sequences_[index(sequence)].isLatest(number);
    }

    // Posts the common request fields followed by `fields` to `endpoint`; `read` turns the outcome
    // into values and `apply(owner, values...)` applies them as the header says. False when nothing
    // was sent because the checkout has ended.
    template <class Hold, class... Values, class Apply>
    bool post(Hold hold, APIEndpoint endpoint, const FormBody& fields, Reader<Values...> read,
              Options<typename checkoutgateway::Held<Hold>::type> options, Apply apply);

    // The same for a request the caller built (a JSON one), which gets no common fields.
    template <class Hold, class... Values, class Apply>
    bool send(Hold hold, kit::Result<kit::URLRequest> request, Reader<Values...> read,
              Options<typename checkoutgateway::Held<Hold>::type> options, Apply apply);

  private:
    static constexpr size_t index(Sequence sequence) { return static_cast<size_t>(sequence); }

    // Claims the overlay and shows it over the checkout on the next turn (see the header).
    OverlayToken showOverlay();

    // The steps every request shares; `build` makes the request once the checkout is known not to
    // have ended.
    template <class Hold, class... Values, class Build, class Apply>
    bool start(Hold hold, Build build, Reader<Values...> read,
               Options<typename checkoutgateway::Held<Hold>::type> options, Apply apply);

    std::function<bool()> hasEnded_;
    std::function<FormBody()> commonFields_;
    std::function<std::shared_ptr<kit::ViewController>()> checkout_;
    std::array<RequestSequence, 4> sequences_;
};

template <class Hold, class... Values, class Apply>
bool CheckoutGateway::post(Hold hold, APIEndpoint endpoint, const FormBody& fields, Reader<Values...> read,
                           Options<typename checkoutgateway::Held<Hold>::type> options, Apply apply) {
    return start(
        std::move(hold),
        [this, endpoint, &fields] {
            FormBody body = commonFields();
            body.add(fields);
            return ServiceRequest().formRequest(endpoint, body);
        },
        read, options, std::move(apply));
}

template <class Hold, class... Values, class Apply>
bool CheckoutGateway::send(Hold hold, kit::Result<kit::URLRequest> request, Reader<Values...> read,
                           Options<typename checkoutgateway::Held<Hold>::type> options, Apply apply) {
    return start(
        std::move(hold), [&request] { return std::move(request); }, read, options, std::move(apply));
}

template <class Hold, class... Values, class Build, class Apply>
bool CheckoutGateway::start(Hold hold, Build build, Reader<Values...> read,
                            Options<typename checkoutgateway::Held<Hold>::type> options, Apply apply) {
    static_assert((!std::is_reference_v<Values> && ...), "a handler's values are moved, so taken by value");
    const uint64_t number = options.sequence ? next(*options.sequence) : 0;
    if (hasEnded()) return false;
    const OverlayToken overlay = options.overlay ? showOverlay() : OverlayToken();
    ServiceRequest().execute(
        build(),
        [gateway = this, hold = std::move(hold), read, options, number, overlay, apply = std::move(apply)](
            bool success, const nlohmann::json& json, const std::optional<kit::Bytes>& data) mutable {
            (ServiceInterface::shared().get()->*read)(success, json, data, [&](Values... values) {
                kit::MainQueue::shared().async([gateway, hold = std::move(hold), options, number, overlay,
                                                apply = std::move(apply),
                                                ... values = std::move(values)]() mutable {
                    auto owner = checkoutgateway::Held<Hold>::lock(hold);
                    if (!owner) return overlay.release();
                    if (options.answered) options.answered(*owner);
                    if (gateway->hasEnded()) return;
                    if (options.sequence && !gateway->isLatest(*options.sequence, number)) return;
                    overlay.release();
                    apply(*owner, std::move(values)...);
                });
            });
        });
    return true;
}

}  // namespace korvanta
