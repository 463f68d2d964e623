// InternationalCardViewController: the CVV and currency sheet of a saved international card.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// What InternationalCardViewController asks of the checkout screen, which implements it: paying with the CVV
// and removing the sheet. Main queue only; held weakly as the screen's `delegate`.
class InternationalCardDelegate {
  public:
    // Pays with the sheet's saved card and the CVV typed on it.
    virtual void payWithInternationalCard() = 0;

  protected:
    virtual ~InternationalCardDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak.
class InternationalCardViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "InternationalCardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<InternationalCardDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;
    // The panel that carries the sheet's content.
    std::weak_ptr<kit::View> containerView;

    // Moves the panel to just below the sheet's bottom edge (its size kept); the checkout screen
    // animates this before it removes the sheet.
    void slideDown();

    // The saved card being paid and the label that names it.
    std::optional<VaultSettingList> savedCardData;
    std::string saveCardName;

    void loadView() override;

    // ---- The saved card this sheet pays with ----
    std::weak_ptr<UITextFieldX> cvvTF;
    // The pay button: the CVV field gives up the keyboard and the checkout screen pays.
    void pay();
};

}  // namespace korvanta
