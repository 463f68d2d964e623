// EMIViewController: the EMI group chooser.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta {

class MainSBViewController;

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class EMIViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMIViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<MainSBViewController> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    void loadView() override;
};

}  // namespace korvanta
