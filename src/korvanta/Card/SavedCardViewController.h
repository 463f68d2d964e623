// SavedCardViewController: the saved-card list, its rows (savedCardTableViewCell) and the way to a
// new card.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/IndexPath.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/SensitiveString.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/ViewController.h"
#include "korvanta/Card/SavedCardVCDelegate.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

class SavedCardViewController;

// What a row asks of the list: only the deletion of its card.
class SaveCardsCellDelegate {
  public:
    virtual void deleteCard(int row) = 0;

  protected:
    virtual ~SaveCardsCellDelegate() = default;
};

// One saved card: tick, bank logo (or initials), row text, brand icon, the "expired" mark, the delete
// control, and under a chosen card with EMI plans the EMI row. Main queue only.
class savedCardTableViewCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifierName = "savedCardCell";
    // Row heights without and with the EMI row, at their least (a text that needs more room grows them).
    static constexpr double rowHeight = 72;
    static constexpr double rowHeightWithEMI = 112;
    // The row text's font, and its width in a cell of `cellWidth`.
    static kit::Font textFont();
    static double textWidth(double cellWidth);
    // The card frame's top part (text, logo, tick and delete control) for a text of `textHeight`.
    static double topHeight(double textHeight, bool expired);
    // The height of a row showing `text` whole in a cell of `cellWidth`.
    static double heightFor(const std::string& text, double cellWidth, bool expired, bool emiRow);

    savedCardTableViewCell();

    std::weak_ptr<SaveCardsCellDelegate> saveCardDelegate;
    // The row the cell shows, as the list set it (hides the table's own reading of it).
    std::optional<kit::IndexPath> indexPath;
    bool isCardExpired = false;

    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::Button> checkBoxBtn;
    std::weak_ptr<kit::View> bankImgHolderV;
    std::weak_ptr<kit::ImageView> bankImageV;
    std::weak_ptr<kit::Label> logoNameLbl;
    std::weak_ptr<kit::Label> cardNumberLbl;
    std::weak_ptr<kit::ImageView> cardImageV;
    std::weak_ptr<kit::Label> expiredLbl;
    std::weak_ptr<kit::View> deleteHolerView;
    std::weak_ptr<kit::Button> deleteBtn;
    std::weak_ptr<kit::ImageView> deleteImageView;
    std::weak_ptr<kit::View> emiPlanHolderView;
    std::weak_ptr<kit::ImageView> viewAndApplyEMIImageV;
    std::weak_ptr<kit::ImageView> applyEMIArrowImageV;
    std::weak_ptr<kit::Label> emiAvailableLbl;
    std::weak_ptr<kit::Label> viewPlansLbl;
    std::weak_ptr<kit::View> border;

    // Colours, icons and fonts, then the look of the state: expired (wins), chosen (no delete
    // control, ticked, app-coloured borders, the EMI row when wanted) or neither.
    void applyState(bool chosen, bool emiWanted);
    void applyTheme();
    // The delete control: the list deletes the card of this row (nothing without a row).
    void actionForDeleteBtn();
    // The EMI row's button does nothing.
    void actionForViewAndApplyEMIPlan() {}

    void layoutSubviews() override;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class SavedCardViewController : public kit::ViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public SaveCardsCellDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "SavedCardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<SavedCardVCDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;

    // ---- The screen's views ----
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> savedCardsLbl;
    // The "add new card" row and its tap target.
    std::weak_ptr<kit::View> addNewCardView;
    std::weak_ptr<kit::View> plusView;
    std::weak_ptr<kit::ImageView> plusImageV;
    std::weak_ptr<kit::Label> addNewCardLbl;
    std::weak_ptr<kit::ImageView> rightArrawImg;
    std::weak_ptr<kit::Button> addNewcardBtn;
    std::weak_ptr<kit::TableView> tableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeighConstarint;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;

    // Takes the screen's view out of the view tree and drops it; the next access to view() builds a
    // new one. Used when the saved cards give way to card entry while the screen itself is kept.
    void putAway() {
        if (auto v = viewIfLoaded()) v->removeFromSuperview();
        setView(nullptr);
    }

    // The cards listed.
    std::vector<VaultSettingList> savedCardArray;
    // A non-empty list replaces the cards shown; an empty one gives way to card entry.
    void setSavedCards(const std::vector<VaultSettingList>& cards);
    // ---- The rows ----
    // "<bank> <type> • <last four>" for a card with a number, else its brand name.
    static std::string rowText(const VaultSettingList& card);
    // True when the card's expiry text is "Expired" in any letter case.
    static bool isCardExpired(const VaultSettingList& card);
    // A tap on a row: an expired card is ignored; any other is chosen and its CVV-less check starts.
    void didSelectRow(int row);
    // The delete control of a row: asks the checkout screen to delete the card by its id.
    void deleteCard(int row) override;
    // The "add new card" row: the list gives way to card entry.
    void actionForAddNewcard();

    // ---- The checkout's answers for the chosen card ----
    // "Y" in any letter case: the card is paid without CVV (its EMI plans are fetched first);
    // anything else prices it at once and the CVV sheet follows the charge.
    void handleCvvLessResult(const VaultSettingList& card, const std::string& cvvLessMid);
    // The charge is accepted: the pay button is enabled and a card that needs its CVV opens the sheet.
    void showCvvSheetForSelectedCard();
    // The chosen card (by its id; by row when it has none) and whether it is CVV-less.
    std::optional<std::pair<VaultSettingList, bool>> selectedCard() const;
    void setPayButtonEnabled(bool enabled);
    // The charge is refused: an empty text enables the pay button; any other text disables it and is
    // shown in an alert with no title and one "OKAY" button.
    void showMessage(const std::string& text);

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termsAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~SavedCardViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    // Fits the table's height to its rows on the next turn of the main queue.
    void viewWillLayoutSubviews() override;

    // ---- The table: one row per saved card ----
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

    // ---- Read by the checkout screen's saved-card pay routine ----
    // The selected row of savedCardArray and what the CVV-less check recorded for it.
    struct SelectedSavedCell {
        std::string cardName;
        std::string cardNumber;
        std::string cardId;
        std::optional<bool> cvvLess;
        bool hasEMI = false;
    };
    std::optional<kit::IndexPath> selectedIndexPath;
    std::optional<SelectedSavedCell> selectedSavedCell;
    // The chosen card's row text; none without a chosen card.
    virtual std::optional<std::string> selectedCardLabelText() const;

  private:
    // The stored choice names this card (by name, number and id).
    bool isChosen(const VaultSettingList& card) const;
    void reloadTable();
};

}  // namespace korvanta
