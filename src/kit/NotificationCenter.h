// NotificationCenter: named broadcasts within the process (the keyboard showing and hiding, ...).
//
// Threading: observers may be added, removed and notified from any thread. post() calls the handlers
// synchronously on the posting thread, in the order they were added, outside any lock. A handler
// removed while a post is under way is not called after its removal.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvanta::kit {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    UserInfo userInfo;
};

// Keyboard notifications. Their user info holds the keyboard's final frame (a kit::Rect in screen
// coordinates) under keyboardFrameEndUserInfoKey.
inline constexpr const char* keyboardWillShowNotification = "keyboardWillShow";
inline constexpr const char* keyboardDidShowNotification = "keyboardDidShow";
inline constexpr const char* keyboardWillHideNotification = "keyboardWillHide";
inline constexpr const char* keyboardDidHideNotification = "keyboardDidHide";
inline constexpr const char* keyboardFrameEndUserInfoKey = "keyboardFrameEnd";

// Identifies one registration. A default token identifies none.
struct ObserverToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ObserverToken&) const = default;
};

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The handler must hold its owner weakly; the owner removes the token when it goes away.
    ObserverToken addObserver(const std::string& name, Handler handler);
    void removeObserver(ObserverToken token);
    void post(const std::string& name, UserInfo userInfo = {});

  private:
    struct Entry {
        uint64_t id;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace korvanta::kit
