// ViewDetailsController: the order-summary sheet: order amount, transaction fee, tax, discount or
// cashback, surcharge message and total payable, laid over the checkout screen as a bottom sheet on a
// dimmed background. It only shows the charge figures it is given and reports when the customer wants
// it closed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Checkout/ViewDetailsDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak. A new sheet is made each time the summary
// opens and filled once; it does not follow later changes of the figures.
class ViewDetailsController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "MainSB";
    static constexpr const char* storyboardIdentifier = "ViewDetailsController";

    // The checkout screen's charge figures, by the keys the charge display fills.
    using Figures = std::map<std::string, std::string>;

    // The checkout screen, which shows and removes this sheet.
    std::weak_ptr<ViewDetailsDelegate> delegate;
    // The order's currency, which every amount of the summary is written in; set before setData().
    std::string currency;

    // ---- Outlets (weak links into the sheet's own view tree) ----
    std::weak_ptr<kit::View> containerView;
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> closeBtn;
    std::weak_ptr<kit::StackView> orderAmtStackV;
    std::weak_ptr<kit::Label> orderAmtTitle;
    std::weak_ptr<kit::Label> orderAmt;
    std::weak_ptr<kit::StackView> transFeeStackV;
    std::weak_ptr<kit::Label> transactionFeeTitle;
    std::weak_ptr<kit::Label> transactionFee;
    std::weak_ptr<kit::StackView> serviceTaxStackV;
    std::weak_ptr<kit::Label> serviceTaxTitle;
    std::weak_ptr<kit::Label> serviceTaxAmt;
    std::weak_ptr<kit::StackView> discountStackV;
    std::weak_ptr<kit::Label> discountTitle;
    std::weak_ptr<kit::Label> discountAmt;
    std::weak_ptr<kit::Label> cashBackMsgLbl;
    std::weak_ptr<kit::Label> surChargeMessageLbl;
    std::weak_ptr<kit::View> bottomBorder;
    std::weak_ptr<kit::Label> totalPayableLbl;
    std::weak_ptr<kit::Label> totalAmountLbl;

    void loadView() override;
    // Slides the panel in, rounds its top corners, themes the sheet and adds the dimmed area's tap.
    void viewDidLoad() override;

    virtual void setupUI();
    // Fills and hides the rows from the figures, each amount written in `currency`: absent keys hide
    // their rows (order amount and total fall back to "0.00"); without figures the amounts are empty and the
    // other rows hidden. At most one of the discount row and the cashback line shows, the discount winning.
    virtual void setData(const std::optional<Figures>& figures);

    // The panel's frame becomes its own bounds (size unchanged).
    void moveContainerOnScreen();
    // Moves the panel to just below the sheet's bottom edge (its size kept); the checkout screen
    // animates this before it removes the sheet.
    void moveContainerOffScreen();
    // Whether a touch on `touched` is on the sheet's root view itself (both absent counts too), so that
    // taps inside the panel do not close the sheet.
    bool isTouchOnOwnView(const kit::View* touched) const;

    // ---- Actions ----
    void actionForCloseBtn();
    void didTapToCloseController();

  private:
    // Places the rows top down, the cashback and surcharge lines as tall as their wrapped text, and
    // makes the panel as tall as its rows.
    void layOutRows();
    std::shared_ptr<kit::LayoutConstraint> panelHeightConstraint_;
    std::weak_ptr<kit::View> totalStackV_;
};

}  // namespace korvanta
