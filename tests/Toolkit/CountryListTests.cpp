// Tests of the country picker: Ruzed first, the rows, the report of a tap, and how screens open it.
#include <gtest/gtest.h>

#include "kit/Application.h"
#include "kit/Window.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CountryListViewController.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

// The name comes first here because most cases vary only that, while Country itself is filled in
// the order code, name, alpha2: country("India", "91", "IN") builds {"91", "India", "IN"}. Passing
// std::nullopt leaves a field absent, which the tests keep apart from an empty string.
Country country(std::optional<std::string> name, std::optional<std::string> code = "1",
                std::optional<std::string> alpha2 = "US") {
    return Country{std::move(code), std::move(name), std::move(alpha2)};
}

// An absent name is written as "(none)", so its place in the order can be checked and it can't be
// mistaken for an empty name.
std::vector<std::string> names(const std::vector<Country>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.countryName.value_or("(none)"));
    return out;
}

struct CountryListRecordingDelegate : CountryListDelegate {
    std::vector<Country> picked;
    void didSelectCountry(const Country& c) override { picked.push_back(c); }
};

// The match on Ruzed ignores case, and nothing is sorted at this stage. In the second case seven
// countries go in and six come out: "Ruzed" moves from index 3 to the front, "RUZED" at index 6 is
// dropped, and the nameless entry stays between Bhutan and Chile.
TEST(CountryListTest, RuzedLeadsOnceAndTheRestKeepTheirOrder) {
    struct Case {
        std::vector<Country> given;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{country("India"), country("Nepal"), country("Bhutan")}, {"India", "Nepal", "Bhutan"}},
        {{country("India"), country("Nepal"), country("Ruzed", "7"), country("Bhutan"), country(std::nullopt),
          country("Chile"), country("RUZED", "8")},
         {"Ruzed", "India", "Nepal", "Bhutan", "(none)", "Chile"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        CountryListViewController picker(c.given);
        ASSERT_TRUE(picker.countryList);
        EXPECT_EQ(names(*picker.countryList), c.shown);
    }
    // The first Ruzed is the one kept.
    CountryListViewController picker({country("ruzed", "7"), country("Ruzed", "8")});
    // The two entries carry different codes because the names alone could not tell which one
    // survived.
    ASSERT_EQ(picker.countryList->size(), 1u);
    EXPECT_EQ(picker.countryList->front().countryIsdCode, "7");
}

TEST(CountryListTest, RowsShowFlagCodeAndNameAndATapReportsTheCountry) {
    auto picker = std::make_shared<CountryListViewController>(
        std::vector<Country>{country("India", "91", "IN"), country("Ruzed", std::nullopt, std::nullopt),
                             country("Nepal", "977", "NP")});
    // The picker holds its delegate weakly, so this local has to own the recorder until the tap
    // has been reported.
    auto delegate = std::make_shared<CountryListRecordingDelegate>();
    picker->delegate = delegate;
    picker->view()->layoutIfNeeded();
    auto table = picker->countryTableView();
    EXPECT_EQ(table->superview(), picker->view());
    ASSERT_EQ(table->numberOfRows(0), 3);

    struct Row {
        std::string flag, code, name;
    };
    // Ruzed was given second but shows in row 0, which pushes India to row 1. Its absent code
    // leaves the brackets empty and its absent alpha2 gives no flag. Every name is expected with a
    // leading blank.
    const Row rows[] = {
        {"", "+()", " Ruzed"}, {flagEmoji("IN"), "+(91)", " India"}, {flagEmoji("NP"), "+(977)", " Nepal"}};
    for (int i = 0; i < 3; ++i) {
        auto cell = std::dynamic_pointer_cast<countryCodeCell>(table->cellForRow(kit::IndexPath{0, i}));
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->flagLbl()->text(), rows[i].flag);
        EXPECT_EQ(cell->codeLbl()->text(), rows[i].code);
        EXPECT_EQ(cell->nameLbl()->text(), rows[i].name);
        EXPECT_EQ(table->rectForRow(kit::IndexPath{0, i}).height(), 50);
    }

    ASSERT_TRUE(table->selectRow(0, 2));
    // Asserted before picked[0] is read, so a tap that reports nothing stops the test instead of
    // indexing an empty vector.
    ASSERT_EQ(delegate->picked.size(), 1u);
    EXPECT_EQ(delegate->picked[0].countryName, "Nepal");
    // Dismissing is the presenting screen's part.
    EXPECT_EQ(picker->presentingViewController(), nullptr);
}

TEST(CountryListTest, AnEmptyOrAbsentListGivesAnEmptyTable) {
    auto picker = std::make_shared<CountryListViewController>(std::vector<Country>{});
    // The constructor sets countryList even for an empty vector, so the absent state is reached
    // only by resetting it, here before the view is laid out.
    picker->countryList.reset();
    picker->view()->layoutIfNeeded();
    EXPECT_EQ(picker->countryTableView()->numberOfRows(0), 0);
}

class CountryPickerPresentationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<kit::Window>();
        screen = std::make_shared<kit::ViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        source = std::make_shared<kit::View>(kit::Rect(10, 10, 80, 30));
        screen->view()->addSubview(source);
    }
    // The merchant settings and the application are shared by all tests in the process. Settings
    // left behind would break the first expectation below, which needs them absent.
    void TearDown() override {
        currentMerchantSettings.reset();
        kit::Application::shared().reset();
    }
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::ViewController> screen;
    std::shared_ptr<kit::View> source;
    std::shared_ptr<CountryListRecordingDelegate> delegate = std::make_shared<CountryListRecordingDelegate>();
};

TEST_F(CountryPickerPresentationTest, ScreensListCountriesWithACodeByNameAsAPopoverAtTheTappedControl) {
    EXPECT_EQ(presentCountryPicker(*screen, source, delegate), nullptr) << "no merchant settings";
    // Fresh settings hold no country list, so this reaches the second reason for a null result
    // separately from the first.
    currentMerchantSettings.emplace();
    EXPECT_EQ(presentCountryPicker(*screen, source, delegate), nullptr) << "no country list";

    // Nepal is dropped for its empty code, leaving six of seven. By name they sort as absent,
    // Bhutan, Chile, India, Ruzed, india; the picker then moves Ruzed to the front.
    currentMerchantSettings->countryList =
        std::vector<Country>{country("india", "91"),          country("Nepal", ""),
                             country("India", "91"),          country(std::nullopt, "5"),
                             country("Bhutan", std::nullopt), country("Ruzed", "7"),
                             country("Chile", "56")};
    auto picker = presentCountryPicker(*screen, source, delegate);
    ASSERT_TRUE(picker);
    // Capitals before small letters; an absent name sorts as empty; an absent code stays in.
    EXPECT_EQ(names(*picker->countryList),
              (std::vector<std::string>{"Ruzed", "(none)", "Bhutan", "Chile", "India", "india"}));
    EXPECT_EQ(screen->presentedViewController(), picker);
    EXPECT_EQ(picker->modalPresentationStyle(), kit::ModalPresentationStyle::popover);
    const double width = screen->view()->frame().width();
    // Six rows of 50 plus 10 give a height of 310, at the screen's full width.
    EXPECT_EQ(picker->preferredContentSize(), (kit::Size{width, 6 * 50 + 10}));
    EXPECT_EQ(picker->popoverAnchor().sourceView.lock(), source);
    // The anchor rect is in the control's own coordinates, hence bounds and not the frame placed
    // at (10, 10).
    EXPECT_EQ(picker->popoverAnchor().sourceRect, source->bounds());
    EXPECT_EQ(picker->popoverAnchor().permittedArrowDirections, kit::popoverArrowUp | kit::popoverArrowDown);
    EXPECT_EQ(picker->delegate.lock(), delegate);
    // The first picker is taken down so that the same screen can present the next one.
    screen->dismiss(false);

    // More rows than the screen holds: the screen's height less 150.
    std::vector<Country> many(40, country("Peru", "51"));
    currentMerchantSettings->countryList = many;
    picker = presentCountryPicker(*screen, source, delegate);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->preferredContentSize().height, screen->view()->frame().height() - 150 + 10);
}

}  // namespace
}  // namespace korvanta
