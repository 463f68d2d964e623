// Tests of the language picker and its rows.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Storyboard.h"
#include "kit/Window.h"
#include "korvanta/Public/KorvantaOrder.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LanguageCell.h"
#include "korvanta/Toolkit/LanguageViewController.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

// Drives the language picker as its presenter would: it is created from the storyboard, given a
// selected code and loaded or presented, and then its rows, tick and theme are read back. Row taps
// and close actions are expected to reach only the delegate, which here records them, while the
// picker's own selection stays as it was. The fixture controls the clock and the main queue,
// because presentation and the table's height are finished on later turns of that queue.
struct RecordingDelegate : LanguageViewControllerDelegate {
    std::vector<LanguageCode> picked;
    int closes = 0;
    void didSelectLanguage(LanguageCode language) override { picked.push_back(language); }
    void closeLanguageView() override { ++closes; }
};

// On the manual clock: a presentation's animation ends when the test moves the clock, however slow
// the machine.
class LanguagePickerTest : public testing::BundleFixture {
  protected:
    void SetUp() override {
        BundleFixture::SetUp();
        kit::useManualClock();
        // The class has to be registered before the storyboard is asked to instantiate it by name;
        // the two assertions below stop the set-up if either step yields nothing.
        LanguageViewController::registerInStoryboard();
        auto storyboard = kit::Storyboard::named("AccountSB");
        ASSERT_TRUE(storyboard);
        picker = storyboard->instantiate<LanguageViewController>("LanguageViewController");
        ASSERT_TRUE(picker);
        picker->delegate = delegate;
    }
    void TearDown() override {
        // Pending work is run off while the manual clock and the current order are still in place,
        // so that nothing queued by this test runs during the next one.
        kit::MainQueue::shared().runUntilIdle();
        kit::useSystemClock();
        clearCurrentOrder();
        BundleFixture::TearDown();
    }

    // The picker refers to its table weakly, so this is meant for use after the view has been
    // loaded or presented.
    std::shared_ptr<kit::TableView> table() { return picker->tableView.lock(); }
    std::shared_ptr<LanguageCell> row(int index) {
        // The cast yields null when the table has no such row or the cell is of another type,
        // which is why the tests assert on a row before reading it.
        return std::dynamic_pointer_cast<LanguageCell>(table()->cellForRow(kit::IndexPath{0, index}));
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<LanguageViewController> picker;
};

TEST_F(LanguagePickerTest, ListsTheEightLanguagesWithBanglaSecondAndTicksTheSelectedCode) {
    KorvantaOrder order;
    order.appColor = "#FF0000";
    // The order is set before the view loads, so its colour is there when the rows are built:
    // "#FF0000" becomes Color(1, 0, 0) on the name of the chosen row, while the other names keep
    // the theme's text colour.
    setCurrentOrder(order);
    picker->selectedLanguageCode = "bn";
    picker->loadViewIfNeeded();

    const char* names[] = {"English", "বাংলা", "हिंदी", "मराठी", "ગુજરાતી", "தமிழ்", "తెలుగు", "ಕನ್ನಡ"};
    ASSERT_EQ(table()->numberOfRows(0), 8);
    const auto& theme = ThemeManager::shared();
    for (int i = 0; i < 8; ++i) {
        auto cell = row(i);
        ASSERT_TRUE(cell) << i;
        auto name = cell->languageNameLbl.lock();
        auto tick = cell->selectionImageV.lock();
        EXPECT_EQ(name->text(), names[i]);
        EXPECT_EQ(name->font().size(), 14);
        EXPECT_EQ(name->font().weight(), kit::FontWeight::bold);
        EXPECT_EQ(table()->rectForRow(kit::IndexPath{0, i}).height(), 50);
        // The code "bn" belongs to the second row, so index 1 is the only one that may show a
        // tick.
        bool chosen = i == 1;
        EXPECT_EQ(tick->isHidden(), !chosen) << names[i];
        EXPECT_EQ(name->textColor(), chosen ? kit::Color(1, 0, 0) : *theme.textColor) << names[i];
        EXPECT_EQ(tick->tintColor(), *theme.offersColor);
        EXPECT_EQ(cell->bottomBorder.lock()->backgroundColor(), kit::Color::lightGray());
    }
    // The tick is the bundle's picture, drawn in its own colours.
    auto tick = row(1)->selectionImageV.lock()->image();
    ASSERT_TRUE(tick);
    EXPECT_TRUE(tick->hasPixels());
    EXPECT_EQ(tick->renderingMode(), kit::RenderingMode::alwaysOriginal);
}

TEST_F(LanguagePickerTest, ReopenedPickerTicksTheCodeItsPresenterSetsAfterPresenting) {
    auto window = std::make_shared<kit::Window>();
    auto host = std::make_shared<kit::ViewController>();
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    // The checkout screen presents the picker first and then sets the stored code; the rows exist
    // by then.
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        auto reopened = kit::Storyboard::named("AccountSB")
                            ->instantiate<LanguageViewController>("LanguageViewController");
        reopened->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
        host->present(reopened, animated);
        // Setting the code must update rows that already exist; a picker that read it only while
        // loading would leave the tick elsewhere. "hi" is the third language, hence index 2 below.
        reopened->selectedLanguageCode = "hi";
        kit::MainQueue::shared().runFor(0.5);

        auto table = reopened->tableView.lock();
        for (int i = 0; i < 8; ++i) {
            auto cell = std::dynamic_pointer_cast<LanguageCell>(table->cellForRow(kit::IndexPath{0, i}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->selectionImageV.lock()->isHidden(), i != 2) << i;
        }
        // Dismissing without animation frees the host at once, so the next round can present a new
        // picker on it.
        reopened->dismiss(false);
    }
}

TEST_F(LanguagePickerTest, ThemesHeaderAndTableAndFitsTheTableToItsRows) {
    picker->loadViewIfNeeded();
    auto title = picker->headerLbl.lock();
    EXPECT_EQ(title->text(), "Language");
    EXPECT_EQ(title->font().size(), 16);
    EXPECT_EQ(title->font().weight(), kit::FontWeight::semibold);
    EXPECT_EQ(picker->headerView.lock()->backgroundColor(), kit::Color::lightGray().withAlphaComponent(0.3));
    EXPECT_EQ(picker->closeBtn.lock()->tintColor(), *ThemeManager::shared().textColor);
    EXPECT_EQ(table()->separatorColor(), kit::Color::lightGray());
    EXPECT_EQ(table()->borderWidth(), 0.5);
    EXPECT_EQ(table()->cornerRadius(), 6);
    EXPECT_TRUE(table()->masksToBounds());
    // Nothing was stored or set: English carries the tick.
    EXPECT_FALSE(row(0)->selectionImageV.lock()->isHidden());

    // The height follows the rows on a later turn of the main queue.
    picker->tableViewHeightConstraint.lock()->setConstant(1);
    picker->viewWillLayoutSubviews();
    EXPECT_EQ(picker->tableViewHeightConstraint.lock()->constant(), 1);
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(picker->tableViewHeightConstraint.lock()->constant(), 400);
}

TEST_F(LanguagePickerTest, PickingAndClosingOnlyTellTheDelegate) {
    picker->selectedLanguageCode = "en";
    picker->loadViewIfNeeded();
    // The arguments are section and row: row 1 is Bangla and row 7, the last, is Kannada, and the
    // delegate must get them in the order of the taps.
    ASSERT_TRUE(table()->selectRow(0, 1));
    ASSERT_TRUE(table()->selectRow(0, 7));
    EXPECT_EQ(delegate->picked, (std::vector{LanguageCode::bangla, LanguageCode::kannada}));
    // The picker keeps its own state: English still carries the tick.
    EXPECT_EQ(picker->selectedLanguageCode, "en");
    EXPECT_FALSE(row(0)->selectionImageV.lock()->isHidden());
    EXPECT_TRUE(row(1)->selectionImageV.lock()->isHidden());

    // The close button and a tap on the backdrop take separate ways to the same delegate call, so
    // together they add up to two closes.
    EXPECT_TRUE(picker->closeBtn.lock()->tap());
    EXPECT_TRUE(kit::simulateTap(picker->view()));
    EXPECT_EQ(delegate->closes, 2);
    // A tap inside the sheet is not a tap on the backdrop.
    EXPECT_FALSE(kit::simulateTap(picker->headerView.lock()));
    EXPECT_EQ(delegate->closes, 2);

    // With the delegate gone, closing does nothing.
    delegate.reset();
    picker->closeController();
}

}  // namespace
}  // namespace korvanta
