// What a host app needs around a checkout: a window to present it in, the main queue to pump, the
// handler of the links the checkout opens outside itself (UPI apps) and the framework's resources.
//
// The framework's user interface is headless: its screens are objects that run on the main queue,
// which the host pumps from its own loop. Everything here is for the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "korvanta/Public/KorvantaExport.h"

namespace korvanta {

class KorvantaViewController;

// The host's key window, with an empty screen of the host's at its root, over which checkouts are
// presented.
class KORVANTA_EXPORT KorvantaWindow {
  public:
    KorvantaWindow();
    ~KorvantaWindow();
    KorvantaWindow(const KorvantaWindow&) = delete;
    KorvantaWindow& operator=(const KorvantaWindow&) = delete;

    // Presents `checkout` over the root screen: its view loads and the checkout starts. False when
    // `checkout` is null or a checkout is presented already.
    bool present(const std::shared_ptr<KorvantaViewController>& checkout);
    // Dismisses the presented checkout; the framework never dismisses itself. Dismissing before the
    // result ends nothing by itself: a checkout the host still holds (its KorvantaViewController)
    // runs on out of sight, its requests answered and its countdown running, and hands over its one
    // result as usual, at the latest when the countdown ends it with the abort's answer. A checkout
    // the host lets go of is destroyed: it sends no abort and hands over no result.
    void dismiss();
    // A text description of what the window shows, front-most screen first.
    std::string describe() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs what the main queue has ready (and what background work posts meanwhile) until every queue
// is idle.
KORVANTA_EXPORT void runMainQueueUntilIdle();
// Pumps the main queue until `done` holds or `timeoutSeconds` pass; true when it holds.
KORVANTA_EXPORT bool runMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds);

// Receives every URL the checkout hands to the system to open, such as a UPI app's payment link.
// Without a handler they are dropped.
KORVANTA_EXPORT void setOpenURLHandler(std::function<void(const std::string& url)> handler);
// Declares a URL scheme the host may open ("gpay"): UPI apps count as installed only when their
// scheme is declared and `installed`.
KORVANTA_EXPORT void declareURLScheme(const std::string& scheme, bool installed);

// The folder of the framework's resources (string tables, fonts, pictures). Without this setting
// the framework takes $KORVANTA_RESOURCES when set, else the folder installed beside the library
// (share/korvanta-checkout/resources); an empty text drops the setting.
KORVANTA_EXPORT void setResourcesFolder(const std::string& folder);

}  // namespace korvanta
