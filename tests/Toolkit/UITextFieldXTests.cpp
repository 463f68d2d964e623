// Tests of the form text field: its look, the Done bar, and the Done and backspace reports.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Font.h"
#include "korvanta/Public/KorvantaOrder.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {
namespace {

using kit::Color;
using kit::Font;

using testing::kDebianFonts;

// Records the reports, with whether the field still had the keyboard and its text at that moment.
class RecordingFieldDelegate : public UITextFieldXDelegate {
  public:
    // A snapshot taken inside the callback, because reading the field afterwards would show just
    // its final state. The plain field pointer serves to compare identity and does not keep the
    // field alive.
    struct Report {
        std::string kind;
        const UITextFieldX* field;
        bool editing;
        std::string text;
    };
    void textFieldDidSelectDoneButton(UITextFieldX& field) override { record("done", field); }
    void onBackspace(UITextFieldX& field) override { record("backspace", field); }
    std::vector<Report> reports;

  private:
    // Both reports come through here and are appended in order of arrival, so the size of the list
    // also tells how often the field reported.
    void record(const char* kind, UITextFieldX& field) {
        reports.push_back({kind, &field, field.isFirstResponder(), field.text()});
    }
};

class UITextFieldXTest : public testing::LanguageFixture {
  protected:
    // The base goes first, so the test's own user defaults are in place before anything here can
    // ask for the language. Fonts, application and current order are shared by the whole process,
    // so they are put into a known state here and cleared again in TearDown.
    void SetUp() override {
        LanguageFixture::SetUp();
        writeTable("en", {{"DONE", "Done"}});
        writeTable("hi", {{"DONE", "हो गया"}});
        useResources();
        kit::FontRegistry::shared().resetForTesting();
        kit::Application::shared().reset();
        KorvantaOrder order;
        // This red is what the Done title is checked against later: "#FF0000" becomes Color(1, 0,
        // 0).
        order.appColor = "#FF0000";
        setCurrentOrder(order);
    }
    void TearDown() override {
        // The first responder is shared state as well: a field left focused by one test would
        // otherwise still hold the keyboard in the next.
        if (auto responder = kit::View::currentFirstResponder()) responder->endEditing(true);
        clearCurrentOrder();
        kit::Application::shared().reset();
        kit::FontRegistry::shared().resetForTesting();
        // The base goes last, the reverse of SetUp, so the test's resources and defaults stay in
        // place while the state above is cleared.
        LanguageFixture::TearDown();
    }
    // Left to the tests that want the faces, as SetUp empties the registry. Both files are needed:
    // the field's text uses the regular face and the Done button the bold one.
    static void registerOpenSans() {
        for (const char* file : {"OpenSans-Regular.ttf", "OpenSans-Bold.ttf"})
            kit::FontRegistry::shared().registerFile(kDebianFonts / file);
    }
    // Gives null when there is no bar, when the bar is empty or when its first subview is not a
    // button, so a test can assert on the result. It relies on the button being the first subview
    // of the bar.
    static std::shared_ptr<kit::Button> doneButton(const UITextFieldX& field) {
        if (!field.inputAccessoryView()) return nullptr;
        auto& subviews = field.inputAccessoryView()->subviews();
        return subviews.empty() ? nullptr : std::dynamic_pointer_cast<kit::Button>(subviews.front());
    }
};

TEST_F(UITextFieldXTest, CustomSetupAppliesTheFrameworkLookAndTheDoneBar) {
    registerOpenSans();
    // Set before the set-up, because the bar is expected to take its width of 414 from the screen.
    kit::Application::shared().setScreenSize(kit::Size{414, 896});
    auto field = std::make_shared<UITextFieldX>();
    // Given before the set-up, which turns the plain placeholder into the attributed one checked
    // below.
    field->setPlaceholder("Card number");
    field->setCustomSetup(true);

    EXPECT_TRUE(field->customSetup());
    ASSERT_TRUE(field->attributedPlaceholder());
    ASSERT_EQ(field->attributedPlaceholder()->runs().size(), 1u);
    EXPECT_EQ(field->attributedPlaceholder()->runs()[0].text, "Card number");
    EXPECT_EQ(field->attributedPlaceholder()->runs()[0].color, Color::lightGray());
    EXPECT_EQ(field->textColor(), ThemeManager::shared().textColor);
    EXPECT_EQ(field->font(), Font::named("OpenSans", 14));
    EXPECT_EQ(field->inputTraits(), (kit::TextInputTraits{false, false, false, false, false}));

    auto bar = field->inputAccessoryView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), kit::Rect(0, 0, 414, 44));
    auto done = doneButton(*field);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(kit::ControlState::normal), "Done");
    EXPECT_EQ(done->currentTitleColor(), Color(1, 0, 0));
    EXPECT_EQ(done->font(), Font::named("OpenSans-Bold", 18));
    // Placed by its constraints: 16 points in from the bar's trailing edge, centred vertically.
    bar->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(done->frame().maxX(), 414 - 16);
    // The bar is 44 high, so its middle is at 22. Comparing the button's middle keeps the check
    // independent of the button's own height.
    EXPECT_DOUBLE_EQ(done->frame().minY() + done->frame().height() / 2, 22);
}

// registerOpenSans is left out on purpose: with the registry emptied by SetUp, the named faces
// cannot be found and the fallback shows.
TEST_F(UITextFieldXTest, WithoutTheOpenSansFacesTheSystemFontsOfTheSameSizesApply) {
    auto field = std::make_shared<UITextFieldX>();
    field->setCustomSetup(true);
    EXPECT_EQ(field->font(), Font::system(14));
    ASSERT_TRUE(doneButton(*field));
    EXPECT_EQ(doneButton(*field)->font(), Font::system(18, kit::FontWeight::bold));
    // No placeholder: an empty one, still in light grey.
    ASSERT_TRUE(field->attributedPlaceholder());
    EXPECT_EQ(field->attributedPlaceholder()->string(), "");
}

TEST_F(UITextFieldXTest, OnlySettingTrueAppliesTheLookAndEachTimeAfresh) {
    // A field that was given false from the start must look like one that was never set up: no
    // bar, default traits, no attributed placeholder.
    auto plain = std::make_shared<UITextFieldX>();
    plain->setCustomSetup(false);
    EXPECT_FALSE(plain->inputAccessoryView());
    EXPECT_EQ(plain->inputTraits(), kit::TextInputTraits{});
    EXPECT_FALSE(plain->attributedPlaceholder());

    auto field = std::make_shared<UITextFieldX>();
    field->setCustomSetup(true);
    // Keeping the first bar also keeps its address in use, so the later comparison cannot mistake
    // a new bar at a reused address for the old one.
    auto firstBar = field->inputAccessoryView();
    // False undoes nothing.
    field->setCustomSetup(false);
    EXPECT_FALSE(field->customSetup());
    EXPECT_EQ(field->inputAccessoryView(), firstBar);
    EXPECT_EQ(doneButton(*field)->title(kit::ControlState::normal), "Done");

    // The title and colour are those of the moment of the set-up: a later language or brand colour
    // reaches the field only when it is set up again, with a new bar.
    Localization().setLanguage(LanguageCode::hindi);
    KorvantaOrder order;
    order.appColor = "#00FF00";
    setCurrentOrder(order);
    EXPECT_EQ(doneButton(*field)->title(kit::ControlState::normal), "Done");
    // The flag is false at this point, and the second set-up builds everything again: the Hindi
    // title comes from the "hi" table and "#00FF00" gives Color(0, 1, 0).
    field->setCustomSetup(true);
    EXPECT_NE(field->inputAccessoryView(), firstBar);
    EXPECT_EQ(doneButton(*field)->title(kit::ControlState::normal), "हो गया");
    EXPECT_EQ(doneButton(*field)->currentTitleColor(), Color(0, 1, 0));
}

TEST_F(UITextFieldXTest, DoneResignsTheKeyboardThenReportsToADelegateThatIsStillThere) {
    // Whoever listens, the keyboard goes; only a live delegate that wants the report hears of it.
    enum class Listener { recording, none, released, notInterested };
    for (Listener listener :
         {Listener::recording, Listener::none, Listener::released, Listener::notInterested}) {
        SCOPED_TRACE(static_cast<int>(listener));
        auto field = std::make_shared<UITextFieldX>();
        field->setCustomSetup(true);
        auto recording = std::make_shared<RecordingFieldDelegate>();
        // The base delegate can be created as it is, so its reports have default bodies; it stands
        // for a listener that overrides none of them.
        auto notInterested = std::make_shared<UITextFieldXDelegate>();
        if (listener == Listener::recording) field->setCustomDelegate(recording);
        if (listener == Listener::notInterested) field->setCustomDelegate(notInterested);
        // The temporary pointer is the sole owner outside the field, so a field that holds its
        // delegate weakly is left with an expired one as soon as this statement ends.
        if (listener == Listener::released)
            field->setCustomDelegate(std::make_shared<RecordingFieldDelegate>());

        // The field must really have the keyboard first; otherwise the check after the tap would
        // pass without Done having done anything.
        ASSERT_TRUE(field->focus());
        auto done = kit::findButton(*field->inputAccessoryView(), "Done");
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->tap());
        EXPECT_FALSE(field->isFirstResponder());
        // The other three listeners have nothing to inspect: for them the round shows that the tap
        // works and the keyboard goes.
        if (listener == Listener::recording) {
            ASSERT_EQ(recording->reports.size(), 1u);
            EXPECT_EQ(recording->reports[0].kind, "done");
            EXPECT_EQ(recording->reports[0].field, field.get());
            // Not editing at the moment of the report proves the order: the keyboard was given up
            // before the delegate was called.
            EXPECT_FALSE(recording->reports[0].editing);
        }
    }
}

TEST_F(UITextFieldXTest, EveryBackspaceIsReportedAfterItsDeletionEvenOnAnEmptyField) {
    struct Case {
        const char* text;
        const char* after;
    };
    const Case cases[] = {
        {"4111", "411"},
        {"", ""},
        {"a\U0001F44D\U0001F3FD", "a"},  // a whole emoji with its skin tone goes at once
    };
    // Backspace reports do not depend on the custom look, so the cases run on a field with it and
    // on one without.
    for (bool setUp : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (setUp ? " (set up)" : " (plain)"));
            auto field = std::make_shared<UITextFieldX>();
            field->setCustomSetup(setUp);
            auto delegate = std::make_shared<RecordingFieldDelegate>();
            field->setCustomDelegate(delegate);
            field->setText(c.text);
            // The field was not focused before, yet the report below finds it editing, so
            // deleteBackward takes the keyboard itself.
            field->deleteBackward();
            EXPECT_EQ(field->text(), c.after);
            ASSERT_EQ(delegate->reports.size(), 1u);
            EXPECT_EQ(delegate->reports[0].kind, "backspace");
            // The text recorded inside the callback is already the shortened one, "411" for
            // "4111", which shows that the deletion comes before the report.
            EXPECT_EQ(delegate->reports[0].text, c.after);
            EXPECT_TRUE(delegate->reports[0].editing);
        }
    }
}

TEST_F(UITextFieldXTest, AFieldThatCannotTakeTheKeyboardGetsNoBackspace) {
    auto field = std::make_shared<UITextFieldX>();
    auto delegate = std::make_shared<RecordingFieldDelegate>();
    field->setCustomDelegate(delegate);
    field->setText("12");
    field->setEnabled(false);
    field->deleteBackward();
    // Enabled again before it is hidden, so that the second attempt is refused for being hidden
    // and not for still being disabled.
    field->setEnabled(true);
    field->setHidden(true);
    field->deleteBackward();
    EXPECT_EQ(field->text(), "12");
    EXPECT_TRUE(delegate->reports.empty());
}

TEST_F(UITextFieldXTest, TheDoneBarDoesNotKeepItsFieldAlive) {
    auto field = std::make_shared<UITextFieldX>();
    field->setCustomSetup(true);
    auto bar = field->inputAccessoryView();
    // The field owns the bar and the bar owns the button. If the button's action owned the field
    // in turn, the cycle would keep the three alive and this pointer would not expire.
    std::weak_ptr<UITextFieldX> watch = field;
    field.reset();
    EXPECT_TRUE(watch.expired());
    auto done = kit::findButton(*bar, "Done");
    ASSERT_TRUE(done);
    done->tap();  // nothing left to report to; must not crash
}

}  // namespace
}  // namespace korvanta
