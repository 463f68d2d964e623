// MessageComposer: hands texts to the host's composer and brings the outcome to the main queue.
#include "kit/MessageComposer.h"

#include <atomic>
#include <memory>
#include <utility>

#include "kit/Dispatch.h"

namespace korvanta::kit {

MessageComposer& MessageComposer::shared() {
    static NoDestructor<MessageComposer> instance;
    return *instance;
}

void MessageComposer::setSender(Sender sender) {
    std::lock_guard lock(mutex_);
    sender_ = std::move(sender);
}

bool MessageComposer::canSendText() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(sender_);
}

void MessageComposer::compose(const MessageComposeRequest& message, Completion completion) {
    Sender sender;
    {
        std::lock_guard lock(mutex_);
        sender = sender_;
    }
    // The outcome is delivered once, whatever the host's composer does.
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    auto finish = [delivered, completion = std::move(completion)](MessageComposeResult result) {
        if (delivered->exchange(true) || !completion) return;
        MainQueue::shared().async([completion, result] { completion(result); });
    };
    if (!sender) {
        finish(MessageComposeResult::failed);
        return;
    }
    sender(message, std::move(finish));
}

void MessageComposer::reset() { setSender({}); }

}  // namespace korvanta::kit
