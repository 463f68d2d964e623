// EMIPlanViewController: the EMI plan table. Group mode shows one tab per EMI group with banks, a bank
// search and the group's banks, each expanding to its plans; card mode shows the one bank of a typed
// card, expanded, with the standing-instruction consent box where the order carries one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/GestureRecognizer.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/ScrollView.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/ViewController.h"
#include "korvanta/EMI/EMIFigures.h"
#include "korvanta/EMI/EMIPlanViewControllerDelegate.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// An EMI group's tab (also on the EMI card screen): its title and, when selected, a bar under it.
class CardTypeCell : public kit::CollectionViewCell {
  public:
    static constexpr const char* reuseIdentifier = "CardTypeCell";
    CardTypeCell();

    std::weak_ptr<kit::Label> optionName;
    std::weak_ptr<kit::View> borderView;

    void configure(const std::string& title, bool isSelected);
    // The title spans the tab, on two lines where one does not hold it.
    void layoutSubviews() override;
};

// The group tab strip both EMI screens show: the tab at `indexPath` titled with its group and marked
// when it is the selected one (a plain cell when none can be dequeued), and tabs sharing the strip's
// width, at most four across.
std::shared_ptr<kit::CollectionViewCell> cardTypeTabCell(kit::CollectionView& collection,
                                                         kit::IndexPath indexPath,
                                                         const std::vector<emiCardType>& groups,
                                                         int selectedIndex);
kit::Size cardTypeTabSize(const kit::CollectionView& collection, size_t groupCount);

// A bank's row: logo or initials, name, its no-cost line and a chevron.
class EMIPlanBankCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "EMIPlanBankCell";
    EMIPlanBankCell();

    std::weak_ptr<kit::View> logoImageHolderV;
    std::weak_ptr<kit::ImageView> logoImageV;
    std::weak_ptr<kit::Label> logoNameLbl;
    std::weak_ptr<kit::ImageView> uparrowImageV;
    std::weak_ptr<kit::Label> bankNameLbl;
    std::weak_ptr<kit::Label> emiMsgLbl;
    std::weak_ptr<kit::View> bottomBorder;

    void configure(const std::optional<EMIOptionCardNamePOJO>& bank, bool isExpanded, bool isLastSection);
    // The bank row's height: 64 points, more when its starting-at line takes a second line.
    static double height(const std::optional<EMIOptionCardNamePOJO>& bank);
};

// A plan's row: its name line and, when chosen, its figures.
class EMIOptionPlansCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "EMIOptionPlansCell";
    EMIOptionPlansCell();

    std::weak_ptr<kit::View> holderStackView;
    std::weak_ptr<kit::ImageView> checkBoxImageV;
    std::weak_ptr<kit::Label> planName;
    std::weak_ptr<kit::View> mainStackV;
    std::weak_ptr<kit::View> EMI_MonthStackV;
    std::weak_ptr<kit::Label> emipermonthTitle;
    std::weak_ptr<kit::View> emiPerMonthHolder;
    std::weak_ptr<kit::Label> emiPerMonthAmountLbl;
    std::weak_ptr<kit::View> interestStackV;
    std::weak_ptr<kit::Label> interestTitleLbl;
    std::weak_ptr<kit::View> interestAmountHolder;
    std::weak_ptr<kit::Label> interestAmountLbl;
    std::weak_ptr<kit::Label> yousaveLbl;
    std::weak_ptr<kit::View> payableStackV;
    std::weak_ptr<kit::Label> payableTitleLbl;
    std::weak_ptr<kit::View> payableAmtHolder;
    std::weak_ptr<kit::Label> payableAmountLbl;
    std::weak_ptr<kit::View> discountStackV;
    std::weak_ptr<kit::Label> discountMsgLbl;
    std::weak_ptr<kit::Label> upfrontDiscountLbl;
    std::weak_ptr<kit::Label> processingMsgLbl;
    std::weak_ptr<kit::View> leftBorder;
    std::weak_ptr<kit::View> rightBorder;
    std::weak_ptr<kit::View> bottomBorder;

    // Colours, fonts and titles; the details show only for a chosen plan, the interest line only
    // for a chosen discount plan.
    void configure(bool isSelected, bool isDiscountPlan);
    void setAmounts(const std::string& emiPerMonth, const std::string& interest, const std::string& payable);
    // Every text of the row for `plan` (absent: every figure at its default); `amount` is the order's.
    void fill(const std::optional<EmiPlanDetail>& plan, bool isSelected, bool isLastPlan,
              const std::string& amount);

    // The height of a chosen plan's row: the details' room, more when the total line, the upfront
    // discount line or the processing-fee line needs more lines than it leaves.
    static double selectedHeight(const std::optional<EmiPlanDetail>& plan, const std::string& amount);

    // The height of a plan's row while not chosen: 44 points, more when its name takes two lines.
    static double height(const std::optional<EmiPlanDetail>& plan);

    // How many points the name and each wrapping line of the details need beyond their least room.
    struct Growth {
        double name = 0, total = 0, upfront = 0, fee = 0;
        double sum() const { return name + total + upfront + fee; }
    };

  private:
    // The details' lines and what holds them take the room `growth` adds.
    void grow(const Growth& growth);
};

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the links back to the owner are weak.
class EMIPlanViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::CollectionViewDataSource,
                              public kit::CollectionViewDelegate,
                              public UITextFieldXDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMIPlanViewController";

    // The checkout's pay button; the owner (standing instruction, figures, a card-mode plan).
    std::weak_ptr<CommonDelegate> commonDelegate;
    std::weak_ptr<EMIPlanViewControllerDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::CollectionView> collectionView;
    std::weak_ptr<kit::LayoutConstraint> collectionViewHeightConstraint;
    std::weak_ptr<kit::View> border;
    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::View> scrollViewContentV;
    // The column inside the scrolling content: the search box above the table.
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::LayoutConstraint> holderViewTop;
    std::weak_ptr<kit::View> searchBankV;
    std::weak_ptr<kit::LayoutConstraint> searchBankVTop;
    std::weak_ptr<kit::LayoutConstraint> searchBankVHeight;
    std::weak_ptr<UITextFieldX> searchTF;
    std::weak_ptr<kit::ImageView> searchImageV;
    std::weak_ptr<kit::TableView> tableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewTop;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    std::weak_ptr<kit::View> siHolderV;
    std::weak_ptr<kit::Button> siBtn;
    std::weak_ptr<kit::ImageView> siCheckBox;
    std::weak_ptr<kit::Label> siMsgLbl;
    std::weak_ptr<kit::StackView> securedByStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::shared_ptr<SecuredByView> securedByView;

    // ---- State ----
    std::optional<EmiOptionGroupingList> emiGroupingListObj;
    std::vector<emiCardType> cardTypeArray;
    int selectedCardTypeIndex = 0;
    std::string amount = "0.00";
    std::optional<std::string> emiPlanId;
    std::optional<std::string> cardType;
    std::optional<EmiPlanDetail> selectedEmiPlanDetail;
    std::optional<std::vector<EMIOptionCardNamePOJO>> emiCardDataArray;
    std::optional<std::vector<EMIOptionCardNamePOJO>> filterEMICardDataArray;
    // The expanded bank (section) and, when its row is not 0, the chosen plan.
    struct RowSelection {
        std::optional<kit::IndexPath> indexPath;
        bool isExpand = false;
    };
    RowSelection selectedEMIDataIndexPath;
    bool isPaymentOptionCard = false;
    bool isSIEnabled = false;
    std::string allowNonSiTxns;
    std::string siCardCheckFlag;
    // The merchant's `setting_si_autocheck`; set before configure().
    std::optional<std::string> siAutoCheckSetting;

    ~EMIPlanViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

    // Group mode: the tabs of the non-empty groups, `selectedCardType`'s in front (else the first).
    void configure(const std::optional<EmiOptionGroupingList>& groupingList,
                   const std::optional<emiCardType>& selectedCardType, const std::string& amount);
    // Card mode: the one bank of the typed card, expanded.
    void configure(const std::optional<EMIOptionCardNamePOJO>& emiOption, const std::string& amount,
                   bool isSIEnabled, const std::string& allowNonSiTxns);

    // The pay button: enabled with a chosen plan; "PROCEED" in group mode with one, else "PAY_NOW".
    void updatePayButton();
    void disablePayButton();
    // Sends the chosen plan's net amount to the order summary; nothing while no plan row is chosen.
    void applySelectedPlanAmount();
    // True unless the consent box is mandatory and not ticked (then the consent alert shows).
    bool checkSIConsent();
    struct PlanInfo {
        std::string planId;
        std::string tenureId;
        std::string cardType;
        std::string siConsent;
    };
    PlanInfo selectedPlanInfo() const;
    // The bank of the expanded (else the first) section, and the chosen plan.
    std::pair<std::optional<EMIOptionCardNamePOJO>, std::optional<EmiPlanDetail>> selectedBankAndPlan() const;

    // ---- Events ----
    void selectTab(int index);
    void handleSwipe(kit::SwipeDirection direction);
    void searchTextDidChange();
    void toggleSIConsent();
    void textFieldDidSelectDoneButton(UITextFieldX& field) override;

    // ---- Table ----
    using kit::CollectionViewDataSource::numberOfSections;
    int numberOfSections(kit::TableView& table) override;
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

    // ---- Tabs ----
    int numberOfItemsInSection(kit::CollectionView& collection, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAt(kit::CollectionView& collection,
                                                           kit::IndexPath indexPath) override;
    void didSelectItemAt(kit::CollectionView& collection, kit::IndexPath indexPath) override;
    std::optional<kit::Size> sizeForItemAt(kit::CollectionView& collection,
                                           kit::IndexPath indexPath) override;

  private:
    void applyTheme();
    void prepareSIConsent();
    void setConsentBox(bool ticked);
    void showConsentAlert();
    void reloadTable();
    // After this layout pass, the table's height becomes its rows' and the screen is laid out again.
    void fitTableToRows();
    void clearSearchText();
    std::map<std::string, std::string> netAmountFigures(const std::optional<EmiPlanDetail>& plan) const;
    const EMIOptionCardNamePOJO* bankAt(int section) const;

    static constexpr double siHolderHeight = 60;
    // The consent box's height (none while hidden) and its distance and the plans' from the screen's
    // bottom; the plans' distance from the top (none without the tab strip and the search box).
    std::shared_ptr<kit::LayoutConstraint> siHolderHeightConstraint_;
    std::shared_ptr<kit::LayoutConstraint> siHolderBottomConstraint_;
    std::shared_ptr<kit::LayoutConstraint> contentBottomConstraint_;
    std::shared_ptr<kit::LayoutConstraint> scrollViewTopConstraint_;
    // The column's height: the search box's room and the table's, so the scrolling content follows.
    std::shared_ptr<kit::LayoutConstraint> holderViewHeightConstraint_;
};

}  // namespace korvanta
