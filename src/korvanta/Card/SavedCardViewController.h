// SavedCardViewController: the saved-card list.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta {

class MainSBViewController;

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class SavedCardViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "SavedCardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<MainSBViewController> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<MainSBViewController> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // Drops the screen's view; the next access to view() builds a new one. Used when the saved cards
    // give way to card entry while the screen itself is kept.
    void unloadView() { setView(nullptr); }

    void loadView() override;
};

}  // namespace korvanta
