// CountryListViewController: the list of countries with their flags and dialling codes that opens from
// a mobile-number or country field. Ruzed always leads the list; a tap reports the row's country to the
// delegate, and the presenting screen dismisses the list.
//
// Threading: main queue only. Ownership: the presenting screen owns the picker (and presents it as a
// popover); the picker holds its delegate weakly and keeps no state after it is dismissed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/ViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Toolkit/CountryListDelegate.h"

namespace korvanta {

// One row: the flag in a 40-point column, then the dialling code, then the name.
class countryCodeCell : public kit::TableViewCell {
  public:
    countryCodeCell();

    std::shared_ptr<kit::Label> flagLbl();
    std::shared_ptr<kit::Label> codeLbl();
    std::shared_ptr<kit::Label> nameLbl();

    virtual void setupViews();

  private:
    std::shared_ptr<kit::Label> flagLbl_, codeLbl_, nameLbl_;
};

class CountryListViewController : public kit::ViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
  public:
    // Keeps every country not named Ruzed in the given order, with the first Ruzed (by its name in
    // upper case) on top; further Ruzed entries are left out.
    explicit CountryListViewController(const std::vector<Country>& countries);

    std::weak_ptr<CountryListDelegate> delegate;
    std::optional<std::vector<Country>> countryList;
    const std::string cellIndetifier = "countryCodeCell";

    // Made on first use.
    std::shared_ptr<kit::TableView> countryTableView();
    virtual void setupTableView();
    virtual std::shared_ptr<kit::TableViewCell> configureCell(kit::TableView& tableView,
                                                              kit::IndexPath indexPath);

    void viewDidLoad() override;

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

  private:
    std::shared_ptr<kit::TableView> countryTableView_;
};

// What the presenting screens list: the countries whose dialling code is not the empty text (an absent
// code stays in), sorted by name in plain code-point order (an absent name counts as empty), equal
// names keeping their order.
std::vector<Country> countryPickerCountries(const std::vector<Country>& countryList);

// How the presenting screens open the picker: with the merchant settings' countryList filtered and
// sorted as above, as a popover anchored at `source` (its bounds, arrows up or down), 50 points a row
// (the presenter's height less 150 when the rows would not fit) plus 10, as wide as the presenter's
// view. The delegate hears of the pick and dismisses the picker. None is shown (null) without merchant
// settings or their countryList, or when the presentation is refused.
std::shared_ptr<CountryListViewController> presentCountryPicker(kit::ViewController& presenter,
                                                                const std::shared_ptr<kit::View>& source,
                                                                std::weak_ptr<CountryListDelegate> delegate);

}  // namespace korvanta
