// LanguageViewController: the modal language picker opened from the checkout header.
//
// Threading: main queue. Ownership: the presenter owns the picker; the picker holds its delegate
// weakly and never changes the stored language itself.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/TableView.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/LanguageCode.h"
#include "korvanta/Toolkit/LanguageViewControllerDelegate.h"

namespace korvanta {

// The picker is its own table's data source and delegate.
class LanguageViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
  public:
    // The storyboard and identifier the picker is registered under.
    static constexpr const char* storyboardName = "AccountSB";
    static constexpr const char* storyboardIdentifier = "LanguageViewController";
    // Registers the picker's factory under those names.
    static void registerInStoryboard();

    LanguageViewController();

    std::weak_ptr<LanguageViewControllerDelegate> delegate;

    // Outlets; the views belong to the picker's view tree.
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::Button> closeBtn;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::TableView> tableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    std::weak_ptr<kit::LayoutConstraint> sheetHeightConstraint;

    // The names in display order (Bangla second) and their codes.
    const std::vector<std::string> languageList;
    const std::map<std::string, LanguageCode> languageDict;
    // The code whose row carries the tick; "en" until the presenter sets it. The presenter sets it
    // right after present(), when the rows exist already: the picker reloads them on the next turn
    // of the main queue after it appears.
    std::string selectedLanguageCode = "en";

    virtual void applyTheme();
    virtual void closeController();

    // Actions wired to the close button and the background tap.
    void actionForCloseBtn();
    void didTapToCloseController();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // Table: one row per name of languageList, 50 points high.
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

  private:
    // The code of a row's name; english for a name the dictionary lacks.
    LanguageCode codeForRow(int row) const;

    // The selectedLanguageCode the rows were last configured with.
    std::string tickedLanguageCode_;
};

}  // namespace korvanta
