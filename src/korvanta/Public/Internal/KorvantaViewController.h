// KorvantaViewController, as the framework sees it: a view controller of the platform layer that
// embeds the checkout screen and hands its one result to the host. Hosts see it through
// korvanta/Public/KorvantaViewController.h.
//
// Threading: main queue only. The host's onTransactionResponse runs on a later turn of the main
// queue than the ending, after the checkout has been torn down.
//
// Ownership: the host owns this controller and dismisses it (it never dismisses itself). It owns
// the embedded checkout screen until tear-down and holds the host's delegate weakly, dropping it
// after the one hand-over.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "kit/ViewController.h"
#include "korvanta/Checkout/MainSBViewControllerDelegate.h"
#include "korvanta/Public/KorvantaDelegate.h"
#include "korvanta/Public/KorvantaOrder.h"
#include "korvanta/Public/KorvantaViewController.h"

namespace korvanta {

class MainSBViewController;

class KorvantaViewController : public kit::ViewController, public MainSBViewControllerDelegate {
  public:
    // What a storyboard of the host hands to the decoding initialiser.
    struct Coder {};

    // The host's initialiser: keeps the delegate weakly, makes `korvantaOrder` the current order
    // (replacing any earlier one) and registers the framework's fonts. Nothing is validated here.
    KorvantaViewController(KorvantaOrder korvantaOrder, const std::shared_ptr<KorvantaDelegate>& andDelegate);
    // The plain initialiser: no order is set and there is no delegate; the checkout runs on whatever
    // order is current.
    KorvantaViewController(const std::optional<std::string>& nibName,
                           const std::optional<std::string>& bundle);
    // The decoding initialiser, for a host that places the checkout in a storyboard of its own; the
    // same as the plain one.
    explicit KorvantaViewController(const Coder& coder);

    // The embedded checkout screen: absent before the view loads and after tear-down.
    std::shared_ptr<MainSBViewController> mainSBVC;
    // The host's receiver of the result; cleared after the one hand-over.
    std::weak_ptr<KorvantaDelegate> delegate;

    // Embeds the checkout screen and starts it.
    void viewDidLoad() override;
    // Puts the checkout screen in as a child pinned to this view's edges (its top a fifth of the
    // view's height down in dialog mode) and starts it.
    virtual void embedCheckoutScreen();
    // Removes the framework's cached images, resets the checkout screen's module-wide state, removes
    // its step screens and the screen itself.
    virtual void tearDown();

    // The checkout ended: tears it down at once, then delivers `response` to the host on a later
    // turn of the main queue. Only the first ending counts; later ones do nothing at all.
    void transactionDidFinish(const std::optional<nlohmann::json>& response) override;
    // Whether the checkout has ended (its result handed over or on its way).
    bool hasFinished() const { return *finished_; }
    // The same, readable after this controller has gone (the host's window keeps it).
    std::shared_ptr<const bool> finishedFlag() const { return finished_; }

  private:
    // The checkout whose module-wide state this controller's screen may clear.
    uint64_t checkoutGeneration_;
    std::shared_ptr<bool> finished_ = std::make_shared<bool>(false);
};

}  // namespace korvanta
