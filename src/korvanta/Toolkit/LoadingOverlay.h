// LoadingOverlay: the one dimmed overlay with a spinner that covers the checkout while it waits.
//
// Threading: main queue only. Ownership: the shared instance and its two views live for the
// process; while shown, the overlay view is owned by the view it covers.
#pragma once

#include <memory>

#include "kit/ActivityIndicator.h"
#include "kit/NoDestructor.h"
#include "kit/View.h"
#include "kit/Window.h"

namespace korvanta {

class LoadingOverlay {
  public:
    static LoadingOverlay& shared();

    const std::shared_ptr<kit::View> overlayView;
    const std::shared_ptr<kit::ActivityIndicator> activityIndicator;
    // True between a show (with a key window) and the next hide.
    bool isShowing = false;

    // Covers `view` with the overlay, centring the spinner on the key window. Without a key window
    // nothing happens. Showing again moves the same overlay; there is never a second one.
    void showOverlay(const std::shared_ptr<kit::View>& on);
    // Removes the overlay; harmless when it is not shown.
    void hideOverlay();

    static std::shared_ptr<kit::Window> keyWindow();

    LoadingOverlay(const LoadingOverlay&) = delete;
    LoadingOverlay& operator=(const LoadingOverlay&) = delete;

  private:
    friend class kit::NoDestructor<LoadingOverlay>;  // the one instance
    LoadingOverlay();
};

}  // namespace korvanta
