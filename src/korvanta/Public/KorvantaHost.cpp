// The host's side of a checkout over the platform layer: its window, the main queue, the system's
// URL opening and the resources folder.
#include "korvanta/Public/KorvantaHost.h"

#include <filesystem>
#include <map>
#include <utility>

#include "kit/Application.h"
#include "kit/Bundle.h"
#include "kit/Camera.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/Keychain.h"
#include "kit/MessageComposer.h"
#include "kit/UserDefaults.h"
#include "kit/ViewController.h"
#include "kit/Window.h"
#include "korvanta/Public/Internal/KorvantaViewController.h"
#include "korvanta/Public/Internal/PlatformWindow.h"

namespace korvanta {

// Passes the host's calls on to the platform layer's shared objects, converting arguments where
// the two sides differ. Each window owns its platform window and root screen through this state,
// and is also entered by address in one process-wide map, which the driver's lookups search from
// either side. The constructor adds the entry, a successful present records the checkout in it and
// the destructor removes it. Entries refer weakly to windows and checkouts, so the map keeps
// neither alive.
struct KorvantaWindow::State {
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
};

namespace {
// Each host window's platform window and the checkout it presented last, for the customer's driver:
// the checkout itself only while the host holds it, whether it has ended also after.
// Main thread only.
struct PlatformWindowEntry {
    std::weak_ptr<kit::Window> window;
    std::weak_ptr<KorvantaViewController> lastCheckout;
    // Null until the first successful present. Sharing ownership of the flag keeps it readable
    // after the checkout is destroyed.
    std::shared_ptr<const bool> lastCheckoutEnded;
};
std::map<const KorvantaWindow*, PlatformWindowEntry>& platformWindows() {
    // Allocated once and never freed, so a window destroyed during static destruction can still
    // erase its entry.
    static auto* windows = new std::map<const KorvantaWindow*, PlatformWindowEntry>();
    return *windows;
}
}  // namespace

std::shared_ptr<kit::Window> platformWindowOf(const KorvantaWindow& window) {
    // Unlike operator[], find adds no entry for an unknown window.
    auto found = platformWindows().find(&window);
    return found == platformWindows().end() ? nullptr : found->second.window.lock();
}

std::shared_ptr<KorvantaViewController> lastCheckoutIn(const kit::Window& window) {
    // The map is keyed by host window, so this direction is a linear scan. An expired entry locks
    // to null, which matches no window's address.
    for (const auto& [host, entry] : platformWindows())
        if (entry.window.lock().get() == &window) return entry.lastCheckout.lock();
    return nullptr;
}

bool lastCheckoutEndedIn(const kit::Window& window) {
    // A window that has presented nothing has a null flag, which is tested before it is read and
    // gives false.
    for (const auto& [host, entry] : platformWindows())
        if (entry.window.lock().get() == &window) return entry.lastCheckoutEnded && *entry.lastCheckoutEnded;
    return false;
}

KorvantaWindow::KorvantaWindow() : state_(std::make_unique<State>()) {
    state_->window->setRootViewController(state_->root);
    state_->window->makeKeyAndVisible();
    // The address is a stable key because a KorvantaWindow can be neither copied nor moved.
    platformWindows()[this].window = state_->window;
}

KorvantaWindow::~KorvantaWindow() { platformWindows().erase(this); }

bool KorvantaWindow::present(const std::shared_ptr<KorvantaViewController>& checkout) {
    // The entry is touched only after the root accepts the checkout, so a refused present leaves
    // the previous record in place.
    if (!checkout || !state_->root->present(checkout, false)) return false;
    auto& entry = platformWindows()[this];
    entry.lastCheckout = checkout;
    entry.lastCheckoutEnded = checkout->finishedFlag();
    return true;
}

void KorvantaWindow::dismiss() {
    // The entry is left alone, so the driver can still look up the checkout after it is dismissed.
    if (state_->root->presentedViewController()) state_->root->dismiss(false);
}

std::string KorvantaWindow::describe() const {
    auto top = state_->window->topMostViewController();
    return top ? kit::describe(top->view()) : std::string();
}

void runMainQueueUntilIdle() { kit::MainQueue::shared().runUntilIdle(); }

bool runMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds) {
    return kit::MainQueue::shared().runUntil(done, timeoutSeconds);
}

bool isMainThread() { return kit::MainQueue::isMainThread(); }

int mainQueueDescriptor() { return kit::MainQueue::shared().wakeupDescriptor(); }

std::optional<std::chrono::steady_clock::time_point> mainQueueDeadline() {
    return kit::MainQueue::shared().nextDeadline();
}

void runMainQueuePending() { kit::MainQueue::shared().runPending(); }

void setOpenURLHandler(std::function<void(const std::string& url)> handler) {
    kit::Application::shared().setOpenURLHandler(std::move(handler));
}

void declareURLScheme(const std::string& scheme, bool installed) {
    kit::Application::shared().declareScheme(scheme, installed);
}

void setCameraPictures(std::vector<std::string> files) {
    // Read before the move below, after which the list's contents are unspecified. An empty list
    // leaves an earlier camera declaration standing.
    const bool any = !files.empty();
    kit::Camera::setImageFiles(std::move(files));
    if (any) kit::Application::shared().setDeclaresCameraUsage(true);
}

void setTextMessageSender(TextMessageSender sender) {
    if (!sender) {
        // An empty function must not reach the wrapper below: the wrapping lambda would count as a
        // sender and throw std::bad_function_call when used.
        kit::MessageComposer::shared().setSender(nullptr);
        return;
    }
    kit::MessageComposer::shared().setSender([sender = std::move(sender)](
                                                 const kit::MessageComposeRequest& message,
                                                 std::function<void(kit::MessageComposeResult)> finish) {
        // The callback owns `finish`, so the host may keep it and answer after this call has
        // returned.
        sender(message.recipients, message.body, [finish = std::move(finish)](TextMessageOutcome outcome) {
            finish(outcome == TextMessageOutcome::sent        ? kit::MessageComposeResult::sent
                   : outcome == TextMessageOutcome::cancelled ? kit::MessageComposeResult::cancelled
                                                              : kit::MessageComposeResult::failed);
        });
    });
}

void setAppStorageFolder(const std::string& folder) {
    if (folder.empty()) {
        kit::UserDefaults::setStandardPath(std::nullopt);
        kit::Keychain::setStandardPath(std::nullopt);
        return;
    }
    // With "/data/app", the two stores become "/data/app/defaults.json" and
    // "/data/app/keychain.json".
    const std::filesystem::path base(folder);
    kit::UserDefaults::setStandardPath(base / "defaults.json");
    kit::Keychain::setStandardPath(base / "keychain.json");
}

void setResourcesFolder(const std::string& folder) {
    kit::Bundle::setMainResourcesPath(folder.empty() ? std::nullopt
                                                     : std::optional<kit::Bundle::Path>(folder));
}

}  // namespace korvanta
