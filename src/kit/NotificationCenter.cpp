// NotificationCenter: registrations by name and synchronous delivery.
#include "kit/NotificationCenter.h"

#include <algorithm>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: screens that outlive main() remove their observers during exit.
    static NoDestructor<NotificationCenter> center;
    return *center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, Handler handler) {
    if (!handler) return {};
    std::lock_guard lock(mutex_);
    auto id = nextId_++;
    entries_.push_back(Entry{id, name, std::make_shared<Handler>(std::move(handler))});
    return ObserverToken{id};
}

void NotificationCenter::removeObserver(ObserverToken token) {
    std::shared_ptr<Handler> removed;  // released outside the lock: it may own things that call back
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == token.id; });
    if (it == entries_.end()) return;
    removed = std::move(it->handler);
    entries_.erase(it);
}

void NotificationCenter::post(const std::string& name, UserInfo userInfo) {
    Notification note{name, std::move(userInfo)};
    std::vector<uint64_t> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.name == name) ids.push_back(e.id);
    }
    for (auto id : ids) {
        std::shared_ptr<Handler> handler;
        {
            std::lock_guard lock(mutex_);
            auto it =
                std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
            if (it == entries_.end()) continue;  // removed by an earlier handler
            handler = it->handler;
        }
        (*handler)(note);
    }
}

}  // namespace korvanta::kit
