// Tests of the pay-later OTP panel: digit entry, focus, the offered one-time code, and closing.
#include <gtest/gtest.h>

#include "../Golden.h"
#include "../Toolkit/ToolkitFixtures.h"
#include "kit/Describe.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

// Counts the close callbacks, so a test can tell a button that reported nothing (0) from one that
// reported the close once (1).
struct RecordingDelegate : PLOTPViewControllerDelegate {
    int closes = 0;
    void didClosePLOTPViewController() override { ++closes; }
};

// Each test gets a fresh panel with its own recording delegate. `fields` holds the four text
// fields in entry order, so fields[0] takes the first digit of the code and fields[3] the last.
class PLOTPTest : public testing::BundleFixture {
  protected:
    void SetUp() override {
        BundleFixture::SetUp();
        panel = std::make_shared<PLOTPViewController>();
        panel->delegate = delegate;
        // The view is loaded before the four fields are taken from the panel, since the tests read
        // and type through the pointers collected here.
        panel->loadViewIfNeeded();
        fields = {panel->firstTF.lock(), panel->secondTF.lock(), panel->thirdTF.lock(),
                  panel->fourthTF.lock()};
    }
    // Focus is reached through a static call, not through the panel, so a field left focused could
    // carry over into the next test. The keystroke test, for one, ends with the third field
    // focused.
    void TearDown() override {
        if (auto responder = kit::View::currentFirstResponder()) responder->resignFirstResponder();
        BundleFixture::TearDown();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& f : fields) out.push_back(f->text());
        return out;
    }
    // Null means that no field has the focus, which the tests read as the keyboard being closed.
    static std::shared_ptr<kit::View> focused() { return kit::View::currentFirstResponder(); }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<PLOTPViewController> panel;
    std::vector<std::shared_ptr<UITextFieldX>> fields;
};

TEST_F(PLOTPTest, ShowsTheProviderIconFieldsAndFooter) {
    auto icon = panel->PLIconImageView.lock()->image();
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->hasPixels());
    const auto& theme = ThemeManager::shared();
    for (const auto& border : {panel->firstTFBorder, panel->fourthTFBorder})
        EXPECT_EQ(border.lock()->backgroundColor(), theme.borderColor);
    ASSERT_TRUE(panel->termsView);
    EXPECT_EQ(panel->termsView->superview(), panel->termAndConditionsStackV.lock());
    EXPECT_EQ(panel->termAndConHeightConstraint.lock()->constant(), 35);
    EXPECT_EQ(panel->otpMessageLbl.lock()->font().size(), 16);
    for (const auto& field : fields) EXPECT_EQ(field->customDelegate().get(), panel.get());
    EXPECT_TRUE(testing::matchesGolden("pl-otp-panel", kit::describe(*panel->view())));
}

// Each digit is typed directly on its own field, so the focus checks in between are what prove the
// walk: second, third, fourth, then none.
TEST_F(PLOTPTest, OneDigitPerFieldWalksTheFocusAndTheKeyboardClosesAfterTheFourth) {
    EXPECT_EQ(fields[0]->type("4"), 1u);
    EXPECT_EQ(focused(), fields[1]);
    EXPECT_EQ(fields[1]->type("3"), 1u);
    EXPECT_EQ(focused(), fields[2]);
    EXPECT_EQ(fields[2]->type("2"), 1u);
    EXPECT_EQ(focused(), fields[3]);
    EXPECT_EQ(fields[3]->type("1"), 1u);
    EXPECT_EQ(focused(), nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"4", "3", "2", "1"}));
}

TEST_F(PLOTPTest, EntryRulesForSingleKeystrokes) {
    struct Case {
        const char* name;
        std::string before;
        std::string typed;  // empty: the backspace key
        std::string after;
        // True expects the focus on the third field afterwards, false expects it to stay on the
        // second.
        bool focusMoves;
    };
    // Only a digit that lands in an empty field moves the focus on. Typing "5" over "7" leaves "5"
    // and the focus stays, as it does after a deletion or a refused character.
    const Case cases[] = {
        {"a digit over a digit replaces it", "7", "5", "5", false},
        {"a deleted digit empties the field", "7", "", "", false},
        {"letters are refused", "", "a", "", false},
        {"a blank first is refused", "", " ", "", false},
        {"a non-ASCII digit is refused", "", "٣", "", false},
        {"a digit into an empty field", "", "9", "9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text and focus are set anew for each case, so no case depends on where the one before
        // left the focus.
        fields[1]->setText(c.before);
        ASSERT_TRUE(fields[1]->focus());
        if (c.typed.empty())
            fields[1]->deleteBackward();
        else
            fields[1]->type(c.typed);
        EXPECT_EQ(fields[1]->text(), c.after);
        EXPECT_EQ(focused(), c.focusMoves ? fields[2] : fields[1]);
    }
}

TEST_F(PLOTPTest, AFourDigitCodeOfferedByTheKeyboardFillsAllFourAndClosesTheKeyboard) {
    // The code is pasted into the third field to show that filling starts at the first one
    // whichever field receives it.
    ASSERT_TRUE(fields[2]->focus());
    // The false result goes with the panel spreading the digits itself: the third field ends up
    // with "2", not with "5821".
    EXPECT_FALSE(fields[2]->paste("5821"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"5", "8", "2", "1"}));
    EXPECT_EQ(focused(), nullptr);

    struct Case {
        const char* name;
        std::string code;
        bool oneTimeCodeField;
    };
    // Each code is four characters long, so length alone does not refuse it. "9999" would be a
    // good code, but the field it goes into is not marked for one-time codes.
    const Case refused[] = {
        {"three digits and a blank trim to three", "123 ", true},
        {"letters", "12ab", true},
        {"a field of another type", "9999", false},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        for (const auto& f : fields) f->setText("");
        fields[0]->setTextContentType(c.oneTimeCodeField ? PLOTPViewController::oneTimeCodeContentType : "");
        // An accepted code returns false as well, so it is the four empty texts below that show
        // the refusal.
        EXPECT_FALSE(fields[0]->paste(c.code));
        EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "", ""}));
    }
}

TEST_F(PLOTPTest, BackReportsTheCloseAndResendOrDoneChangeNothing) {
    fields[0]->setText("1");
    panel->resendOTPBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    ASSERT_TRUE(fields[0]->focus());
    fields[0]->doneButtonPressed();
    EXPECT_EQ(texts(), (std::vector<std::string>{"1", "", "", ""}));
    // Checked before the back button is tapped, so that the single close counted below can come
    // only from that button.
    EXPECT_EQ(delegate->closes, 0);
    panel->backBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    EXPECT_EQ(delegate->closes, 1);
}

}  // namespace
}  // namespace korvanta
