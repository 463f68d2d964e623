// Text-field editing: the delegate's change rule in UTF-16 ranges, editing-changed only for accepted
// edits, focus hand-over, and the backspace hook; the field's size, measured without its text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/TextField.h"
#include "kit/TextLayout.h"

using namespace korvanta::kit;

namespace {

// Records every delegate call and editing-changed action as one line.
class Recorder : public TextFieldDelegate {
  public:
    // The fixture's editing-changed action writes here too, so the order between delegate calls
    // and control events can be compared as one sequence.
    std::vector<std::string> log;
    // Left empty, it accepts the edit. It runs after the call is logged, so a refused edit still
    // leaves its "change" line, without a "changed" after it.
    std::function<bool(TextField&, TextRange, const std::string&)> rule;
    bool allowBegin = true;
    bool allowEnd = true;

    bool textFieldShouldBeginEditing(TextField& f) override {
        log.push_back("shouldBegin " + f.identifier());
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField& f) override { log.push_back("didBegin " + f.identifier()); }
    bool textFieldShouldEndEditing(TextField& f) override {
        log.push_back("shouldEnd " + f.identifier());
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField& f) override { log.push_back("didEnd " + f.identifier()); }
    bool textFieldShouldChangeCharacters(TextField& f, TextRange range,
                                         const std::string& replacement) override {
        log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                      " \"" + replacement + "\"");
        return rule ? rule(f, range, replacement) : true;
    }
    bool textFieldShouldReturn(TextField&) override {
        log.push_back("return");
        return true;
    }
};

// An empty replacement passes, as there is no character to object to, so deletions are accepted
// under this rule.
bool digitsOnly(TextField&, TextRange, const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// SetUp leaves the field unfocused and the log empty. A test that types without focusing first
// therefore sees the begin-editing calls at the head of its log.
class TextFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root->addSubview(field);
        field->setIdentifier("card");
        field->setDelegate(delegate);
        field->addAction(ControlEvent::editingChanged, [this] { delegate->log.push_back("changed"); });
    }
    // The first responder is reached through a static call, not through this fixture's views.
    // Ending by force lets go of it even when a test left allowEnd false, so the next test starts
    // with nothing focused.
    void TearDown() override { root->endEditing(true); }

    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 320, 480));
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
};

TEST_F(TextFieldTest, TypingGoesKeystrokeByKeystrokeThroughTheRule) {
    delegate->rule = digitsOnly;
    // The result counts accepted keystrokes, not those sent: of the four, the "a" is refused.
    // Nothing was inserted for it, so the "3" that follows is asked about at the same location, 2.
    EXPECT_EQ(field->type("12a3"), 3u);
    EXPECT_EQ(field->text(), "123");
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"shouldBegin card", "didBegin card", "change 0,0 \"1\"", "changed",
                                        "change 1,0 \"2\"", "changed", "change 2,0 \"a\"", "change 2,0 \"3\"",
                                        "changed"}));
}

TEST_F(TextFieldTest, RangesCountUtf16UnitsAndKeystrokesAreGraphemes) {
    // 👍🏽 is two code points and four UTF-16 units, typed as one keystroke.
    EXPECT_EQ(field->type("a👍🏽b"), 3u);
    // The first deletion takes "b" at unit 5, as "a" is one unit and the emoji four. The second
    // takes the whole emoji as range 1,4, not just its last unit or code point.
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "a");
    std::vector<std::string> changes;
    // The space in the prefix matters: "change " matches the delegate's lines but not the
    // "changed" lines of the action.
    for (const auto& line : delegate->log)
        if (line.rfind("change ", 0) == 0) changes.push_back(line);
    EXPECT_EQ(changes, (std::vector<std::string>{"change 0,0 \"a\"", "change 1,0 \"👍🏽\"",
                                                 "change 5,0 \"b\"", "change 5,1 \"\"", "change 1,4 \"\""}));
    EXPECT_EQ(field->type("1\r\n2"), 3u);  // CR LF is one keystroke, ASCII as it is
}

TEST_F(TextFieldTest, RangesThatDoNotFitAreRefusedWithoutAsking) {
    // Three UTF-16 units: "a" at 0 and the surrogate pair at 1 and 2. Range 2,1 would start
    // between the halves, 3,1 starts at the end with nothing left to cover, and 1,2 covers the
    // pair exactly.
    field->setText("a👍");
    ASSERT_TRUE(field->focus());
    // Focusing has logged its own begin-editing lines; without this the check for an empty log
    // would fail.
    delegate->log.clear();
    EXPECT_FALSE(field->replace(TextRange{2, 1}, "x"));  // cuts the surrogate pair
    EXPECT_FALSE(field->replace(TextRange{3, 1}, "x"));  // past the end
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_TRUE(field->replace(TextRange{1, 2}, "b"));
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(TextFieldTest, TextSetFromCodeAsksAndSendsNothing) {
    field->setText("4111");
    EXPECT_EQ(field->text(), "4111");
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(TextFieldTest, DelegateThatRewritesTheTextKeepsItsText) {
    // A rule that formats the text itself and refuses the raw edit, as a long-paste rule does.
    delegate->rule = [](TextField& f, TextRange, const std::string& s) {
        // Sixteen digits are cut to "4111" here, inside the question itself. Since the answer is
        // false, the field must leave that text alone and neither insert the pasted digits nor put
        // the earlier text back.
        f.setText(s.substr(0, 4));
        return false;
    };
    EXPECT_FALSE(field->paste("4111222233334444"));
    EXPECT_EQ(field->text(), "4111");
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "changed"), 0);
}

TEST_F(TextFieldTest, PasteIsOneChangeAndClearOneDeletion) {
    field->setText("12");
    EXPECT_TRUE(field->paste("345"));
    EXPECT_TRUE(field->clear());
    EXPECT_EQ(field->text(), "");
    // Skips the begin-editing lines and keeps the last two edits, two lines each. The paste goes
    // in at the end of "12", hence 2,0, and clearing then covers all five characters, hence 0,5.
    std::vector<std::string> tail(delegate->log.end() - 4, delegate->log.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"change 2,0 \"345\"", "changed", "change 0,5 \"\"", "changed"}));
}

// Stands for an app's subclass that reacts to backspace, for instance to step back to the previous
// box of a one-time code.
class CountingField : public TextField {
  public:
    int backspaces = 0;
    void deleteBackward() override {
        TextField::deleteBackward();
        ++backspaces;
    }
};

TEST_F(TextFieldTest, BackspaceOnAnEmptyFieldStillReachesTheOverride) {
    auto otp = std::make_shared<CountingField>();
    root->addSubview(otp);
    otp->setDelegate(delegate);
    otp->deleteBackward();
    EXPECT_EQ(otp->backspaces, 1);
    // Without a trailing space the prefix matches both "change ..." and "changed", so this rules
    // out a question to the delegate as well as an editing-changed event.
    EXPECT_EQ(std::count_if(delegate->log.begin(), delegate->log.end(),
                            [](const std::string& l) { return l.rfind("change", 0) == 0; }),
              0);
}

TEST_F(TextFieldTest, FieldsThatCannotTakeFocusAreNotEdited) {
    struct Case {
        const char* name;
        std::function<void(TextField&, View&, Recorder&)> setUp;
    };
    std::vector<Case> cases = {
        {"disabled", [](TextField& f, View&, Recorder&) { f.setEnabled(false); }},
        {"hidden", [](TextField& f, View&, Recorder&) { f.setHidden(true); }},
        {"inside a non-interactive view",
         [](TextField&, View& r, Recorder&) { r.setUserInteractionEnabled(false); }},
        {"delegate declines", [](TextField&, View&, Recorder& d) { d.allowBegin = false; }},
    };
    // Views and delegate are built anew for each case, so that a flag set by one cannot be what
    // blocks the next.
    for (const auto& c : cases) {
        auto r = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto f = std::make_shared<TextField>();
        auto d = std::make_shared<Recorder>();
        r->addSubview(f);
        f->setDelegate(d);
        c.setUp(*f, *r, *d);
        EXPECT_EQ(f->type("12"), 0u) << c.name;
        EXPECT_EQ(f->text(), "") << c.name;
        EXPECT_FALSE(f->isFirstResponder()) << c.name;
    }
}

TEST_F(TextFieldTest, FocusMovesFromFieldToFieldEndingTheFirst) {
    auto other = std::make_shared<TextField>();
    other->setIdentifier("cvv");
    other->setDelegate(delegate);
    root->addSubview(other);
    ASSERT_TRUE(field->focus());
    delegate->log.clear();
    ASSERT_TRUE(other->focus());
    // The new field is asked first, and the old one is asked to end only after that. The new
    // field's didBegin comes last, when the old one has already finished.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"shouldBegin cvv", "shouldEnd card", "didEnd card", "didBegin cvv"}));
    EXPECT_EQ(View::currentFirstResponder(), other);

    // A field that will not end its editing keeps the focus, unless editing is ended by force.
    delegate->allowEnd = false;
    // The card field itself may begin, as allowBegin is still true; it is the cvv field's refusal
    // to end that makes this fail.
    EXPECT_FALSE(field->focus());
    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_TRUE(root->endEditing(true));
    EXPECT_EQ(View::currentFirstResponder(), nullptr);
}

TEST_F(TextFieldTest, ReturnKeyAsksTheDelegateAndEndsEditingWhenWired) {
    EXPECT_FALSE(field->returnKey());  // not being edited
    ASSERT_TRUE(field->focus());
    EXPECT_TRUE(field->returnKey());
    EXPECT_TRUE(field->isFirstResponder());
    // The action does nothing: its being registered for this event is enough to make the return
    // key end editing. Before it, the key was accepted and the focus stayed.
    field->addAction(ControlEvent::editingDidEndOnExit, [] {});
    EXPECT_TRUE(field->returnKey());
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldTest, WithoutItsDelegateTheFieldAcceptsEverything) {
    delegate->rule = digitsOnly;
    // The fixture's action uses the delegate pointer, which the next line makes null, so it has to
    // go before anything is typed.
    field->removeAllActions();
    // Drops the fixture's reference. Had the field kept the delegate alive, digitsOnly would
    // refuse both letters; a count of 2 shows that it did not.
    delegate.reset();
    EXPECT_EQ(field->type("ab"), 2u);
    EXPECT_EQ(field->text(), "ab");
}

// The field is measured by a stand-in (the text itself must not reach the measurement cache); the
// layout must not see the difference: the same line height, about the same width.
TEST_F(TextFieldTest, SizeIsAboutTheTextsOwnWithoutMeasuringIt) {
    struct Case {
        const char* text;
        bool secure;
        double widthTolerance;  // of the text's own width
    };
    const std::vector<Case> cases{
        {"4012 8888 8888 1881", false, 0.01},  // every digit as wide in the system face
        {"08/38", false, 0.01},
        {"Rahul Sharma", false, 0.15},
        {"rahul.sharma@example.com", false, 0.15},
        {"राहुल शर्मा", false, 0.25},  // another script: its own face and line height
        {"947", true, 0},            // shown as dots, measured as them
    };
    for (const auto& c : cases) {
        field->setSecureTextEntry(c.secure);
        field->setText(c.text);
        // Three bullets, one for each character of "947", the only secure case.
        const std::string shown = c.secure ? "\u2022\u2022\u2022" : c.text;
        const Size own = measureText(shown, field->font());
        const Size measured = field->intrinsicContentSize();
        EXPECT_EQ(measured.height, own.height) << c.text;
        // The fixed 0.01 leaves room for rounding where the tolerance is 0, as in the secure case.
        // The height has no such slack and must match exactly.
        EXPECT_NEAR(measured.width, own.width, own.width * c.widthTolerance + 0.01) << c.text;
    }
    // With secure entry off and no text, the width comes from the placeholder, which is measured
    // as it is and so must match exactly.
    field->setSecureTextEntry(false);
    field->setText("");
    field->setPlaceholder("Card number");
    EXPECT_EQ(field->intrinsicContentSize().width, measureText("Card number", field->font()).width);
}

}  // namespace
