// Application services: URL opening, declared schemes, background tasks, host declarations, screen.
#include "kit/Application.h"

#include <optional>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace {

// Keeps process-wide application state in one object behind one mutex. Methods lock it for short
// reads and writes and hand out copies, so callers hold no reference into guarded data. The mutex
// is not recursive, so openURL() calls the host's handler after unlocking. Schemes are lower-cased
// both when declared and when looked up, which makes the comparison ignore case.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Plain ASCII ranges, so the result does not depend on the locale.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowered(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = asciiLower(c);
    return out;
}

// The scheme of `url` when it starts with a well-formed one (a letter, then letters, digits, "+", "-"
// or ".", then ":"), lower-cased.
std::optional<std::string> schemeOf(const std::string& url) {
    auto colon = url.find(':');
    // "Tel:123" gives "tel", while ":x", "1a:b" and text without a colon give nothing.
    if (colon == std::string::npos || colon == 0 || !isAlpha(url[0])) return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return lowered(url.substr(0, colon));
}

}  // namespace

Application& Application::shared() {
    static NoDestructor<Application> app;  // never destroyed: see NoDestructor.h
    return *app;
}

void Application::openURL(const std::string& url) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(mutex_);
        openedURLs_.push_back(url);
        // Copied under the lock and called after it, so the handler may call back into this object
        // or replace itself without deadlock.
        handler = openURLHandler_;
    }
    if (handler) handler(url);
}

std::vector<std::string> Application::openedURLs() const {
    std::lock_guard lock(mutex_);
    return openedURLs_;
}

void Application::setOpenURLHandler(std::function<void(const std::string& url)> handler) {
    std::lock_guard lock(mutex_);
    openURLHandler_ = std::move(handler);
}

void Application::declareScheme(const std::string& scheme, bool installed) {
    std::lock_guard lock(mutex_);
    // Declaring a scheme again overwrites its earlier state.
    schemes_[lowered(scheme)] = installed;
}

bool Application::canOpenURL(const std::string& url) const {
    auto scheme = schemeOf(url);
    if (!scheme) return false;
    std::lock_guard lock(mutex_);
    auto it = schemes_.find(*scheme);
    // An undeclared scheme and one declared as not installed both answer false.
    return it != schemes_.end() && it->second;
}

BackgroundTaskIdentifier Application::beginBackgroundTask(const std::string& name,
                                                          std::function<void()> expiration) {
    std::lock_guard lock(mutex_);
    // Counting starts at 1, which keeps 0 free for invalidBackgroundTask.
    auto id = nextTask_++;
    backgroundTasks_[id] = BackgroundTask{name, std::move(expiration)};
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    // The handler may own things whose destruction calls back in here: release it outside the lock.
    BackgroundTask ended;
    {
        std::lock_guard lock(mutex_);
        auto it = backgroundTasks_.find(identifier);
        if (it == backgroundTasks_.end()) return;
        // Moved out before the erase, so the map entry destroyed under the lock no longer holds
        // the handler.
        ended = std::move(it->second);
        backgroundTasks_.erase(it);
    }
}

std::map<BackgroundTaskIdentifier, std::string> Application::activeBackgroundTasks() const {
    std::lock_guard lock(mutex_);
    std::map<BackgroundTaskIdentifier, std::string> out;
    // Copies names only; the expiration handlers stay inside.
    for (const auto& [id, task] : backgroundTasks_) out.emplace(id, task.name);
    return out;
}

bool Application::declaresCameraUsage() const {
    std::lock_guard lock(mutex_);
    return declaresCameraUsage_;
}

void Application::setDeclaresCameraUsage(bool declared) {
    std::lock_guard lock(mutex_);
    declaresCameraUsage_ = declared;
}

Size Application::screenSize() const {
    std::lock_guard lock(mutex_);
    return screenSize_;
}

void Application::setScreenSize(Size size) {
    std::lock_guard lock(mutex_);
    screenSize_ = size;
}

double Application::screenScale() const {
    std::lock_guard lock(mutex_);
    return screenScale_;
}

void Application::setScreenScale(double scale) {
    std::lock_guard lock(mutex_);
    screenScale_ = scale;
}

void Application::reset() {
    // Declared outside the locked block so that the old handler and tasks are destroyed after the
    // lock is released; their destructors may call back in here.
    std::function<void(const std::string&)> oldHandler;
    std::map<BackgroundTaskIdentifier, BackgroundTask> oldTasks;
    {
        std::lock_guard lock(mutex_);
        openedURLs_.clear();
        oldHandler = std::move(openURLHandler_);
        // Moving from a std::function leaves its value unspecified, so it is cleared explicitly.
        openURLHandler_ = nullptr;
        schemes_.clear();
        oldTasks = std::move(backgroundTasks_);
        backgroundTasks_.clear();
        declaresCameraUsage_ = false;
        // These repeat the member initialisers in the header and must change with them. nextTask_
        // is left alone, so an identifier from before the reset cannot end a task begun after it.
        screenSize_ = Size{390, 844};
        screenScale_ = 3;
    }
}

}  // namespace korvanta::kit
