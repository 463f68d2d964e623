// QuivoUPIBankListController: the in-app UPI bank chooser, a checkout step (tag 222): a searchable
// table of the banks the UPI service supports; a tapped bank goes back to the owner.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ImageView.h"
#include "kit/Layout.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListControllerDelegate.h"
#include "korvanta/Models/ListBanksModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the in-app UPI flow holds this screen strongly and the
// step container places its view; the links back are weak.
class QuivoUPIBankListController : public kit::ViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "QuivoUPISB";
    static constexpr const char* storyboardIdentifier = "quivoUPIBankListController";
    // The bottom bar's height when the checkout has no bottom bar view, and without a checkout.
    static constexpr double defaultBottomBarHeight = 110;
    static constexpr double noOwnerBottomBarHeight = 134;

    std::weak_ptr<CommonDelegate> commonDelegate;
    std::weak_ptr<QuivoUPIBankListControllerDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::View> searchBankView;
    std::weak_ptr<kit::TextField> searchTF;
    std::weak_ptr<kit::ImageView> searchIconView;
    std::weak_ptr<kit::TableView> bankTableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termsAndConditionsView;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::shared_ptr<SecuredByView> termsView;

    // Every bank in the order given, and the ones the search leaves.
    std::vector<Bank> banksNameList;
    std::vector<Bank> filterBanksNameList;
    // The field being edited.
    std::weak_ptr<kit::TextField> activeTextField;

    ~QuivoUPIBankListController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    virtual void keyboardWillShow(const kit::Notification& notification);
    virtual void setupTexts();
    virtual void addSecuredByFooter();
    void keyboardWillHide(const kit::Notification& notification);

    // Both lists become `banks` and the table shows them all.
    void setBanks(std::vector<Bank> banks);
    // Keeps the banks whose name, lower-cased, holds the lower-cased search text (untrimmed); an empty
    // text keeps all.
    void filterBanks();

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

  private:
    kit::ObserverToken keyboardShowToken_;
    kit::ObserverToken keyboardHideToken_;
};

}  // namespace korvanta
