// What a host app needs around a checkout: a window to present it in, the main queue to pump, the
// handler of the links the checkout opens outside itself (UPI apps) and the framework's resources.
//
// The framework's user interface is headless: its screens are objects that run on the main queue,
// which the host pumps from its own loop. Everything here is for the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The main thread is the thread that ran the framework's static initialisers: in a program linked
// with the framework, the thread that runs main(); in one that opens the shared library with
// dlopen, the thread that opened it. Only it may pump the main queue or touch a window or checkout.
KORVANTA_EXPORT bool isMainThread();

// A host with a loop of its own (poll, epoll, a GTK or Qt main loop) waits on these instead of the
// pumps above: until mainQueueDescriptor() is readable or mainQueueDeadline() passes, then it calls
// runMainQueuePending() and asks for the deadline again.
//
// A file descriptor that becomes readable when work is posted to the main queue, by background work
// (a gateway reply, a decoded picture) or by the main queue itself, or a timer is set on it. Made on
// the first call and owned by the framework: the host only waits on it (never reads or closes it).
KORVANTA_EXPORT int mainQueueDescriptor();
// When the main queue next has work without being woken: now when a task is ready, the deadline of
// its next timer, none when nothing is scheduled (only the descriptor will say).
KORVANTA_EXPORT std::optional<std::chrono::steady_clock::time_point> mainQueueDeadline();
// Runs what the main queue has ready now, without waiting for anything: the timers that are due,
// then the ready tasks for about 100 ms at most (what is left keeps the deadline at now). Empties
// the descriptor first.
KORVANTA_EXPORT void runMainQueuePending();

// Receives every URL the checkout hands to the system to open, such as a UPI app's payment link.
// Without a handler they are dropped.
KORVANTA_EXPORT void setOpenURLHandler(std::function<void(const std::string& url)> handler);
// Declares a URL scheme the host may open ("gpay"): UPI apps count as installed only when their
// scheme is declared and `installed`.
KORVANTA_EXPORT void declareURLScheme(const std::string& scheme, bool installed);

// The pictures (PNG or JPEG files) the device's camera sees, one after another and then again from
// the first, as a camera held over still cards; they stand for the camera (an empty list: the
// system's video device, if any). Setting any also declares the host's use of the camera, without
// which the card screen offers no scanner.
KORVANTA_EXPORT void setCameraPictures(std::vector<std::string> files);

// How the customer left the text-message composer the host showed.
enum class TextMessageOutcome { cancelled, sent, failed };
// The host's text-message composer: it shows a message to `recipients` with `body` to the customer
// and calls `finish` once with how the customer left it, on any thread, now or later. Without one
// (or with an empty function) the host cannot send texts.
using TextMessageSender =
    std::function<void(const std::vector<std::string>& recipients, const std::string& body,
                       std::function<void(TextMessageOutcome)> finish)>;
KORVANTA_EXPORT void setTextMessageSender(TextMessageSender sender);

// The folder where the app keeps what the checkout stores between runs (its user defaults and
// keychain); an empty text drops the setting (the platform's default places).
KORVANTA_EXPORT void setAppStorageFolder(const std::string& folder);

// The folder of the framework's resources (string tables, fonts, pictures). Without this setting
// the framework takes $KORVANTA_RESOURCES when set, else the folder installed beside the library
// (share/korvanta-checkout/resources); an empty text drops the setting.
KORVANTA_EXPORT void setResourcesFolder(const std::string& folder);

}  // namespace korvanta
