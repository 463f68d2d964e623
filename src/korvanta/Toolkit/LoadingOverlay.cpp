// LoadingOverlay: the shared dimmed overlay and its spinner.
#include "korvanta/Toolkit/LoadingOverlay.h"

#include "kit/Application.h"
#include "kit/NoDestructor.h"

namespace korvanta {

// Covers a view with a dimmed layer and a spinner, and takes them off again. Both views are
// created once with the shared instance and used for each show: showOverlay() sets them up afresh
// and attaches them, while hideOverlay() detaches the overlay with the spinner still inside. Shows
// are not counted, so a single hide ends several.
LoadingOverlay::LoadingOverlay()
    : overlayView(std::make_shared<kit::View>()),
      activityIndicator(std::make_shared<kit::ActivityIndicator>()) {}

LoadingOverlay& LoadingOverlay::shared() {
    static kit::NoDestructor<LoadingOverlay> instance;
    return *instance;
}

std::shared_ptr<kit::Window> LoadingOverlay::keyWindow() { return kit::Window::keyWindow(); }

void LoadingOverlay::showOverlay(const std::shared_ptr<kit::View>& on) {
    auto window = keyWindow();
    if (!window) return;
    isShowing = true;

    overlayView->setFrame(kit::Application::shared().screenBounds());
    overlayView->setBackgroundColor(kit::Color::black());
    overlayView->setAlpha(0.4);

    kit::Rect windowFrame = window->frame();
    // Half of the spinner's 100 points is taken off each centre coordinate: a 390 by 844 window
    // puts it at 145, 372.
    activityIndicator->setFrame(
        kit::Rect(windowFrame.width() / 2 - 50, windowFrame.height() / 2 - 50, 100, 100));
    activityIndicator->setColor(kit::Color::white());
    activityIndicator->setStyle(kit::ActivityIndicator::Style::medium);
    activityIndicator->setBackgroundColor(kit::Color::clear());

    overlayView->addSubview(activityIndicator);
    activityIndicator->startAnimating();
    if (on) on->addSubview(overlayView);
}

void LoadingOverlay::hideOverlay() {
    isShowing = false;
    activityIndicator->stopAnimating();
    overlayView->removeFromSuperview();
}

}  // namespace korvanta
