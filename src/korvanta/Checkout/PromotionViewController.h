// PromotionViewController: the offers and coupons sheet. The customer picks a listed offer or coupon,
// or types a coupon code; the choice goes to the delegate, which closes the sheet. No gateway call.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/IndexPath.h"
#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"
#include "korvanta/Checkout/PromotionViewControllerDelegate.h"
#include "korvanta/Models/DiscountCouponList.h"
#include "korvanta/Models/PromotionList.h"

namespace korvanta {

enum class PromotionType { OFFERS, COUPONS };

// One offer or coupon: its code badge, headline, how to use it, and terms shown on request.
class OffersCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "OffersCell";
    using IndexPathHandler = std::function<void(std::optional<kit::IndexPath>)>;

    OffersCell();

    std::optional<kit::IndexPath> indexPath;
    std::weak_ptr<kit::View> containerView;
    std::weak_ptr<kit::Label> promoNameLbl;
    std::weak_ptr<kit::Label> msgHeaderLbl;
    std::weak_ptr<kit::Label> msgDescLbl;
    std::weak_ptr<kit::Label> termsAndConTitle;
    std::weak_ptr<kit::Label> termsAndConLbl;
    std::weak_ptr<kit::Button> moreDetailsBtn;
    std::weak_ptr<kit::Button> applyBtn;
    IndexPathHandler promoApplyForIndexPath;
    IndexPathHandler didTappedMoreDetails;

    virtual void configure(const std::string& name, const std::string& header, const std::string& description,
                           const std::string& terms, std::optional<kit::IndexPath> indexPath);
    // Shows or collapses the terms and reports the row, whose height changes.
    virtual void toggleDetails(kit::Button& sender);

    void layoutSubviews() override;

  private:
    // Takes the height the texts need at the cell's width, terms shown or not.
    void fitToTexts();
    // Sets the card's parts one under another at a cell `width`; returns the cell height they need.
    double arrangeCard(double width);
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly; the delegate and
// the rows' closures refer back weakly.
class PromotionViewController : public kit::ViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "PromotionSB";
    static constexpr const char* storyboardIdentifier = "PromotionViewController";

    std::weak_ptr<PromotionViewControllerDelegate> delegate;
    // Absent and empty lists differ: only an empty one hides the tab bar.
    std::optional<std::vector<PromotionList>> promotionDataArray;
    std::optional<std::vector<DiscountCouponList>> discountDataArray;
    PromotionType selectedPromotionType = PromotionType::OFFERS;
    // The merchant lets coupons be listed.
    bool settingDisplayDiscountList = false;

    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> closeBtn;
    std::weak_ptr<kit::View> border;
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::View> textFieldHolderView;
    std::weak_ptr<kit::TextField> textField;
    std::weak_ptr<kit::Button> applyBtn;
    std::weak_ptr<kit::Label> couponErrLbl;
    std::weak_ptr<kit::View> offersHolderV;
    std::weak_ptr<kit::View> couponsHolderV;
    std::weak_ptr<kit::Button> offerBtn;
    std::weak_ptr<kit::Button> couponsBtn;
    std::weak_ptr<kit::View> offerBtnBorder;
    std::weak_ptr<kit::View> couponsBtnBorder;
    std::weak_ptr<kit::Button> viewAllOffersBtn;
    std::weak_ptr<kit::TableView> tableView;

    void loadView() override;
    void viewDidLoad() override;
    // The parts are placed from the sheet's own size (see arrangeParts()).
    void viewWillLayoutSubviews() override;
    // Lays the parts out across the sheet's width, the list down to its bottom; the heading takes the
    // lines it needs, moving what lies below it; the coupon box's Apply takes its title's width.
    void arrangeParts();

    virtual void applyTheme();
    virtual void applyFonts();
    // Puts OFFERS in front when there are offers, hides the tab bar when a list is empty or coupons
    // are not listed, and reloads the rows.
    virtual void reloadOffers();
    virtual void updateTabSelection();

    // The four texts of a row of the tab in front: name, header, description, terms.
    struct OfferText {
        std::string name, header, description, terms;
    };
    OfferText offerText(kit::IndexPath indexPath) const;
    // The localized name of an option code; empty for codes without one (the card pair too).
    static std::string paymentModeName(const std::string& code);

    // Apply on a row: the row's record goes to the delegate.
    void applyOffer(std::optional<kit::IndexPath> indexPath);
    // APPLY beside the field: the coupon whose code the customer typed, else "INVALID_COUPON_CODE".
    void applyEnteredCoupon();
    // Every offer of the order, under the general header.
    void showAllOffers();
    // The header's text, and whether the button for every offer of the order shows beside it.
    void setHeader(const std::string& text, bool allOffersShown);
    void updateRowHeights();

    void actionForCloseBtn();
    void actionForOffersBtn();
    void actionForCouponsBtn();
    void textFieldDidChange();

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
};

}  // namespace korvanta
