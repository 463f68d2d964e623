// MessageComposer: the system's text-message composer, as a service the host app provides. A headless
// process has no messaging app of its own: without a host-provided sender, texts cannot be sent
// (canSendText() is false) and callers take their cannot-send route.
//
// Threading: every member may be called from any thread; the state is guarded by a lock. The host's
// sender runs on the thread that calls compose(), outside the lock. The outcome reaches compose()'s
// completion on the main queue, asynchronously, exactly once.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

// How the customer left the composer.
enum class MessageComposeResult { cancelled, sent, failed };

// The message the composer is filled with.
struct MessageComposeRequest {
    std::vector<std::string> recipients;
    std::string body;
};

class MessageComposer {
  public:
    // The host's composer: it shows `message` to the customer and calls `finish` once with the
    // outcome, on any thread, now or later.
    using Sender = std::function<void(const MessageComposeRequest& message,
                                      std::function<void(MessageComposeResult)> finish)>;
    using Completion = std::function<void(MessageComposeResult)>;

    static MessageComposer& shared();

    MessageComposer(const MessageComposer&) = delete;
    MessageComposer& operator=(const MessageComposer&) = delete;

    // Installs (or, with an empty sender, removes) the host's composer.
    void setSender(Sender sender);
    // Whether texts can be sent: a host composer is installed.
    bool canSendText() const;

    // Hands `message` to the host's composer. The completion runs once on the main queue with the
    // outcome; a sender that never answers leaves it uncalled, and without a sender the outcome is
    // `failed`. A sender that answers twice is heard once.
    void compose(const MessageComposeRequest& message, Completion completion);

    // Back to a fresh process's state: no composer.
    void reset();

  private:
    friend class NoDestructor<MessageComposer>;  // the one instance
    MessageComposer() = default;

    mutable std::mutex mutex_;
    Sender sender_;
};

}  // namespace korvanta::kit
