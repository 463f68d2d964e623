// The host's side of a checkout over the platform layer: its window, the main queue, the system's
// URL opening and the resources folder.
#include "korvanta/Public/KorvantaHost.h"

#include <utility>

#include "kit/Application.h"
#include "kit/Bundle.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/ViewController.h"
#include "kit/Window.h"
#include "korvanta/Public/Internal/KorvantaViewController.h"

namespace korvanta {

struct KorvantaWindow::State {
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
};

KorvantaWindow::KorvantaWindow() : state_(std::make_unique<State>()) {
    state_->window->setRootViewController(state_->root);
    state_->window->makeKeyAndVisible();
}

KorvantaWindow::~KorvantaWindow() = default;

bool KorvantaWindow::present(const std::shared_ptr<KorvantaViewController>& checkout) {
    return checkout && state_->root->present(checkout, false);
}

void KorvantaWindow::dismiss() {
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

void setOpenURLHandler(std::function<void(const std::string& url)> handler) {
    kit::Application::shared().setOpenURLHandler(std::move(handler));
}

void declareURLScheme(const std::string& scheme, bool installed) {
    kit::Application::shared().declareScheme(scheme, installed);
}

void setResourcesFolder(const std::string& folder) {
    kit::Bundle::setMainResourcesPath(folder.empty() ? std::nullopt
                                                     : std::optional<kit::Bundle::Path>(folder));
}

}  // namespace korvanta
