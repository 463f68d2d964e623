// CheckoutGateway: the overlay's claims and the gateway's hooks into its checkout.
#include "korvanta/Checkout/CheckoutGateway.h"

#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {

namespace {
// The latest claim on the one overlay, process-wide as the overlay is; 0 when none counts.
uint64_t latestClaim = 0;
uint64_t claimsMade = 0;
}  // namespace

OverlayToken OverlayToken::claim() {
    OverlayToken token;
    token.claim_ = latestClaim = ++claimsMade;
    return token;
}

bool OverlayToken::isLatest() const { return claim_ != 0 && claim_ == latestClaim; }

void OverlayToken::release() const {
    if (!isLatest()) return;
    latestClaim = 0;
    LoadingOverlay::shared().hideOverlay();
}

void OverlayToken::revokeAll() { latestClaim = 0; }

CheckoutGateway::CheckoutGateway(std::function<bool()> hasEnded, std::function<FormBody()> commonFields,
                                 std::function<std::shared_ptr<kit::ViewController>()> checkout)
    : hasEnded_(std::move(hasEnded)),
      commonFields_(std::move(commonFields)),
      checkout_(std::move(checkout)) {}

OverlayToken CheckoutGateway::showOverlay() {
    OverlayToken token = OverlayToken::claim();
    auto screen = checkout_ ? checkout_() : nullptr;
    if (!screen) return token;
    // Strong: the screen stays until the turn has run; the gateway lives as long as it does.
    kit::MainQueue::shared().async([this, screen = std::move(screen), token] {
        if (!hasEnded() && token.isLatest()) LoadingOverlay::shared().showOverlay(screen->view());
    });
    return token;
}

}  // namespace korvanta
