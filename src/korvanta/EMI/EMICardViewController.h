// EMICardViewController: the card entry for a chosen EMI plan.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Label.h"
#include "kit/SensitiveString.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/EMI/EMICardViewControllerDelegate.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class EMICardViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMICardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<EMICardViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The group tabs copied from the plan table, and the one in front.
    std::vector<emiCardType> cardTypeArray;
    int selectedCardTypeIndex = 0;
    std::optional<EMIOptionCardNamePOJO> emiOptionObj;
    std::optional<EmiPlanDetail> selectedPlanDetail;
    bool showTokenize = false;
    // The plan the card pays: its bank, the plan and whether saving the card is offered.
    void configure(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                   const std::optional<EmiPlanDetail>& planDetail, bool showTokenize);

    // Shows the message under the card number (a green box when it is empty, else red); a card name
    // becomes the brand. The number field is not laid out on this screen yet, so nothing shows.
    void showCardNumberError(const std::optional<std::string>& cardName, const std::string& message);

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~EMICardViewController() override;

    void loadView() override;

    // ---- Read by the checkout screen's EMI card pay routine ----
    struct CardDetails {
        kit::SensitiveString number;  // without blanks
        std::string cardName;         // the gateway's name of the card
        kit::SensitiveString cvv;
        kit::SensitiveString expiryMonth;
        kit::SensitiveString expiryYear;
    };
    std::string saveCard;  // tokenisation consent, "Y" to save
    // True when the card may be paid; otherwise the form shows its own field errors.
    virtual bool validateCardForm();
    virtual CardDetails cardDetails() const;
};

}  // namespace korvanta
