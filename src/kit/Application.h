// Application: the process-wide services an app gets from the system (opening URLs, the schemes of
// installed apps, background tasks, what the host declares, the screen).
//
// Threading: every member may be called from any thread; the state is guarded by a lock. Handlers the
// host plugs in run on the calling thread, outside the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kit/NoDestructor.h"
#include "kit/View.h"

namespace korvanta::kit {

using BackgroundTaskIdentifier = uint64_t;
inline constexpr BackgroundTaskIdentifier invalidBackgroundTask = 0;

class Application {
  public:
    static Application& shared();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // ---- Opening URLs ----
    // Records `url` (in call order) and hands it to the host's handler when one is set. Nothing is
    // checked: the system opens whatever it is given, or nothing.
    void openURL(const std::string& url);
    std::vector<std::string> openedURLs() const;
    void setOpenURLHandler(std::function<void(const std::string& url)> handler);

    // The host lists the URL schemes it may query and whether an app for each is installed.
    // Schemes compare without regard to case.
    void declareScheme(const std::string& scheme, bool installed);
    // True only when `url` has a well-formed scheme that the host declared and marked installed.
    bool canOpenURL(const std::string& url) const;

    // ---- Background tasks ----
    // Returns a new identifier (never invalidBackgroundTask). The expiration handler is kept with the
    // task; a headless process never runs out of background time, so it is not called by itself.
    BackgroundTaskIdentifier beginBackgroundTask(const std::string& name, std::function<void()> expiration);
    // Ends the task; unknown or already-ended identifiers are ignored.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    // Active tasks by identifier, with the names they were begun with.
    std::map<BackgroundTaskIdentifier, std::string> activeBackgroundTasks() const;

    // ---- What the host app declares ----
    // Whether the host declares why it uses the camera (without it the camera must not be asked for).
    bool declaresCameraUsage() const;
    void setDeclaresCameraUsage(bool declared);

    // ---- The main screen, in points ----
    Size screenSize() const;  // 390 x 844 unless set
    Rect screenBounds() const { return Rect(0, 0, screenSize().width, screenSize().height); }
    void setScreenSize(Size size);
    double screenScale() const;  // 3 unless set
    void setScreenScale(double scale);

    // Back to a fresh process's state: nothing opened, declared or running; the default screen.
    void reset();

  private:
    friend class NoDestructor<Application>;  // the one instance
    Application() = default;

    struct BackgroundTask {
        std::string name;
        std::function<void()> expiration;
    };

    mutable std::mutex mutex_;
    std::vector<std::string> openedURLs_;
    std::function<void(const std::string&)> openURLHandler_;
    std::map<std::string, bool> schemes_;  // lower-cased scheme -> installed
    std::map<BackgroundTaskIdentifier, BackgroundTask> backgroundTasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    bool declaresCameraUsage_ = false;
    Size screenSize_{390, 844};
    double screenScale_ = 3;
};

}  // namespace korvanta::kit
