// EMIViewController: the EMI group chooser: one row per EMI group that has banks, with the lowest
// monthly amount of the group; a row hands its group to the owner, which opens the plan table on it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/ViewController.h"
#include "korvanta/EMI/EMIFigures.h"
#include "korvanta/EMI/EMIViewControllerDelegate.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

using EMIGroupKind = emiCardType;

// One row of the chooser.
struct EMICardTypeInfo {
    std::optional<EMIGroupKind> emiCardType;
    std::optional<std::string> message;
    std::optional<bool> isNoCostEMI;
};

// The row view: a bordered card with the group's title, its "starting at" line and a chevron.
class EMIAllOptionCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "EMIAllOptionCell";
    EMIAllOptionCell();

    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::ImageView> rightArrowImageV;
    std::weak_ptr<kit::Label> emiOptionLbl;
    std::weak_ptr<kit::Label> messageLbl;

    void configure(const EMICardTypeInfo& info);
    // The row's height for `info`: 70 points, more when the starting-at line takes more lines.
    static double height(const EMICardTypeInfo& info);
};

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the link back to the owner is weak.
class EMIViewController : public kit::ViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMIViewController";

    // The owner, which opens the plan table of a chosen group.
    std::weak_ptr<EMIViewControllerDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::Label> titleLbl;
    std::weak_ptr<kit::TableView> tableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    // The list's distance from the top, 10 points under the title.
    std::weak_ptr<kit::LayoutConstraint> tableViewTopConstraint;
    std::weak_ptr<kit::StackView> securedByStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::shared_ptr<SecuredByView> securedByView;

    // The rows, in display order, and the groups they were built from.
    std::vector<EMICardTypeInfo> cardTypeArray;
    std::optional<EmiOptionGroupingList> emiOptnGroupList;

    ~EMIViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Rebuilds the rows from the groups (the table reloads too, so the rows show at once).
    void configure(const std::optional<EmiOptionGroupingList>& groupingList);
    // The "starting at" line of a group's banks and whether it names a no-cost plan.
    static std::pair<std::string, bool> startingAtMessage(const std::vector<EMIOptionCardNamePOJO>& banks);

    // ---- Table ----
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

  private:
    void applyTheme();
    void addSecuredByFooter();
    void applyTexts();
};

}  // namespace korvanta
