// The demo's script runner: customer actions carried out on the key window, failures by line.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "host/ScriptRunner.h"
#include "kit/ActivityIndicator.h"
#include "kit/AlertController.h"
#include "kit/Button.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/TableView.h"
#include "kit/TextField.h"
#include "kit/Window.h"

using namespace korvanta::kit;
using korvanta::host::ScriptRunner;

namespace {

// Judges each change as a whole: one character that is not a digit refuses the entire inserted
// text. Typing 41a1 therefore leaves 411 only because the runner enters it piece by piece; entered
// in one go, it would be refused altogether.
class DigitsOnly : public TextFieldDelegate {
  public:
    bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::string& s) override {
        // An empty replacement, which is how a deletion arrives, holds no offending character and
        // is allowed, so the field can still be cleared.
        return s.find_first_not_of("0123456789") == std::string::npos;
    }
};

// Two sections of banks, each row with its own info button; remembers what was tapped.
class Banks : public TableViewDataSource, public TableViewDelegate {
  public:
    int numberOfSections(TableView&) override { return 2; }
    // Section 0 has rows 0 to 2 and section 1 has row 0, so "select banks 3" and "select banks 2
    // 0" each ask for the first index past the end.
    int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? 3 : 1; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath p) override {
        // The cell may be a reused one that already has its info button from an earlier row, so
        // the button is looked up first and added only when missing.
        auto cell = table.dequeueReusableCell("bank");
        auto info = std::dynamic_pointer_cast<Button>(cell->viewWithIdentifier("info"));
        if (!info) {
            info = std::make_shared<Button>(Rect(300, 0, 80, 44));
            info->setIdentifier("info");
            cell->addSubview(info);
        }
        // Without this a reused cell would keep the action of the row it showed before, and one
        // tap would record both rows.
        info->removeAllActions();
        info->addAction(ControlEvent::touchUpInside, [this, p] { infoRows.push_back(p); });
        return cell;
    }
    void didSelectRowAt(TableView&, IndexPath p) override { selected.push_back(p); }
    std::vector<IndexPath> selected;
    // Kept apart from selected, so a test can tell a tap on a row's button from a tap on the row
    // itself.
    std::vector<IndexPath> infoRows;
};

// A screen with one of each thing a script can touch.
class Screen : public ViewController {
  public:
    std::shared_ptr<TextField> card = std::make_shared<TextField>(Rect(0, 0, 200, 40));
    std::shared_ptr<Label> status = std::make_shared<Label>(Rect(0, 50, 200, 20));
    std::shared_ptr<TableView> banks = std::make_shared<TableView>(Rect(0, 100, 390, 300));
    std::shared_ptr<View> backdrop = std::make_shared<View>(Rect(0, 400, 390, 100));
    std::shared_ptr<DigitsOnly> digits = std::make_shared<DigitsOnly>();
    // The screen shares ownership of the table's data source and delegate, as it does of the
    // field's delegate above, so they last as long as the views that use them.
    std::shared_ptr<Banks> bankRows = std::make_shared<Banks>();
    // Handlers append a word here when they run, so tests can check both what was triggered and in
    // which order.
    std::vector<std::string> events;

    void viewDidLoad() override {
        card->setIdentifier("card");
        card->setDelegate(digits);
        status->setIdentifier("status");
        banks->setIdentifier("banks");
        // The cell type is registered before the data source is set, because cellForRowAt dequeues
        // by this name.
        banks->registerCell("bank", [] { return std::make_shared<TableViewCell>(); });
        banks->setDataSource(bankRows);
        banks->setDelegate(bankRows);
        backdrop->setIdentifier("backdrop");
        // A plain view reacts to a tap through this recognizer; the status label is given none, so
        // "tap status" is refused.
        addGestureRecognizer(backdrop, std::make_shared<TapGestureRecognizer>(
                                           [this](GestureRecognizer&) { events.push_back("backdrop"); }));
        for (auto& v : std::vector<std::shared_ptr<View>>{card, status, banks, backdrop})
            view()->addSubview(v);

        addButton("go", "Continue", [this] {
            auto alert = std::make_shared<AlertController>("Sure?", "");
            alert->addAction({"OKAY", AlertActionStyle::defaultStyle, [this] { events.push_back("okay"); }});
            // Has no handler of its own, so pressing it leaves no entry in events; the tests use
            // it to get rid of the alert.
            alert->addAction({"Cancel", AlertActionStyle::cancel, nullptr});
            present(alert, false);
        });
        addButton("later", "Later", [this] {
            // Goes by the queue's clock, so under the manual clock a script's wait lines bring it
            // about: 1.5 seconds is too early, 0.5 more is enough.
            MainQueue::shared().asyncAfter(2, [this] { status->setText("two seconds on"); });
        });
        // Disabled and hidden buttons fail differently: this one is found but does not respond,
        // while the hidden one is reported as not on screen.
        addButton("off", "Off", nullptr)->setEnabled(false);
        addButton("hidden", "Hidden", nullptr)->setHidden(true);
    }

    // A sheet over the whole screen, clear but for its panel, with a "Continue" of its own.
    void showSheet() {
        auto sheet = std::make_shared<View>(view()->bounds());
        sheet->setIdentifier("sheet");
        // Covers y 422 to 844. Views above that are blocked by the clear sheet itself, views
        // within it by the panel, and the errors name whichever is hit.
        auto panel = std::make_shared<View>(Rect(0, 422, 390, 422));
        panel->setIdentifier("panel");
        // Placed relative to the panel, so on the screen it spans y 722 to 770.
        auto go = std::make_shared<Button>(Rect(16, 300, 358, 48));
        go->setIdentifier("sheetGo");
        go->setTitle("Continue");
        go->addAction(ControlEvent::touchUpInside, [this] { events.push_back("sheet"); });
        panel->addSubview(go);
        sheet->addSubview(panel);
        // Added last, so it lies in front of the views already on the screen; a view added later
        // lies in front of the sheet.
        view()->addSubview(sheet);
    }

  private:
    std::shared_ptr<Button> addButton(const std::string& id, const std::string& title,
                                      std::function<void()> action) {
        // One under the other, so that none covers another.
        auto b = std::make_shared<Button>(Rect(0, 500 + 45 * buttons_++, 100, 40));
        b->setIdentifier(id);
        b->setTitle(title);
        // A button without an action gets no handler at all, so "off" would not respond even if it
        // were enabled, until a test adds one.
        if (action) b->addAction(ControlEvent::touchUpInside, std::move(action));
        view()->addSubview(b);
        return b;
    }
    // Counts the buttons made so far and sets the next one's top edge: 500, 545, 590, 635. At a
    // height of 40 this leaves a gap of 5 between neighbours.
    int buttons_ = 0;
};

// Runs scripts against a Screen in a key window on a manual clock, so waits of seconds cost no
// real time and can be measured exactly. Each test gets a new screen, window and runner, while the
// main queue and the clock are shared by the process and are put back in order by TearDown().
class ScriptRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Switched before the window is shown, so that whatever the screen schedules already goes
        // by the manual clock.
        useManualClock();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Runs what is left in the queue while the fixture's members still exist, since closures
        // hold the screen or the test by plain pointer; the system clock comes back after that.
        MainQueue::shared().runUntilIdle();
        useSystemClock();
    }

    int run(const std::string& script) {
        std::istringstream in(script);
        return runner.runScript(in);
    }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::ostringstream out, err;
    // Comes after the streams it is given, so they are built before it and destroyed after it.
    ScriptRunner runner{out, err};
};

// Runs the actions in one script, along with a comment, an empty line and a line ending in CR LF,
// which must not upset the parsing or the line after them.
TEST_F(ScriptRunnerTest, CarriesOutEveryActionOfAScript) {
    EXPECT_EQ(run("# a customer at the sample screen\n"
                  "type card 41a1\r\n"
                  "\n"
                  "tap Continue\n"
                  "alert OKAY\n"
                  "select banks 1 0\n"
                  "select banks 2\n"
                  "tap backdrop\n"
                  "tap later\n"
                  "wait 1.5\n"
                  "snapshot\n"
                  "wait 0.5\n"
                  "snapshot\n"
                  "clear card\n"),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(screen->card->text(), "") << "typed 411 (the letter refused), then cleared";
    EXPECT_EQ(screen->events, (std::vector<std::string>{"okay", "backdrop"}));
    // With two numbers the section comes first, so "1 0" is row 0 of section 1; a single number is
    // a row of section 0, so "2" gives {0, 2}.
    EXPECT_EQ(screen->bankRows->selected, (std::vector<IndexPath>{{1, 0}, {0, 2}}));
    EXPECT_EQ(window->topMostViewController(), screen) << "the alert went away";

    // The delayed change shows in the second snapshot only.
    auto text = out.str();
    // The card field is printed once per snapshot, so its second appearance marks where the second
    // snapshot begins.
    auto second = text.find("TextField #card", text.find("TextField #card") + 1);
    ASSERT_NE(second, std::string::npos) << text;
    // Equal positions mean that the first appearance in the whole output is already in the second
    // snapshot. If the text were missing altogether both searches would return npos, so this line
    // checks the order and not the presence.
    EXPECT_EQ(text.find("\"two seconds on\""), text.find("\"two seconds on\"", second)) << text;
    EXPECT_NE(text.find("TextField #card \"411\""), std::string::npos) << text;
}

// Runs each faulty script on the same screen and compares the exact message. Several scripts go on
// with a valid line after the bad one, to show that it is not reached.
TEST_F(ScriptRunnerTest, ReportsTheFirstLineItCannotCarryOutAndStops) {
    struct Case {
        std::string script;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"dance\ntype card 1\n",
         "line 1: unknown action 'dance' (the actions: tap, type, clear, select, alert, wait, snapshot, "
         "reveal, help)\n"},
        {"tap Nowhere\n", "line 1: no view or button 'Nowhere' on screen\n"},
        {"tap Hidden\n", "line 1: no view or button 'Hidden' on screen\n"},
        {"tap off\n",
         "line 1: 'off' does not respond to a tap (disabled, out of reach or without a tap action)\n"},
        {"tap status\n",
         "line 1: 'status' does not respond to a tap (disabled, out of reach or without a tap action)\n"},
        {"alert OKAY\n", "line 1: no alert in front\n"},
        {"tap Continue\nalert Maybe\ntype card 1\n", "line 2: the alert has no button 'Maybe'\n"},
        {"type status 12\n", "line 1: 'status' is not a text field\n"},
        {"type card\n", "line 1: type needs a text after the field\n"},
        {"type\n", "line 1: type needs a view\n"},
        {"select banks 3\n", "line 1: there is no row 3 of section 0 of 'banks'\n"},
        {"select banks 2 0\n", "line 1: there is no row 0 of section 2 of 'banks'\n"},
        {"select banks -1\n",
         "line 1: select needs a row, or a section and a row, as whole numbers from 0\n"},
        {"select banks 0 0 0\n",
         "line 1: select needs a row, or a section and a row, as whole numbers from 0\n"},
        {"select card 0\n", "line 1: 'card' is not a table\n"},
        {"wait soon\n", "line 1: wait needs a number of seconds, not 'soon'\n"},
        {"wait -1\n", "line 1: wait needs a number of seconds, not '-1'\n"},
        {"\n# fine\nsnapshot now\n", "line 3: snapshot takes nothing after it\n"},
        {"tap nowhere/info\n", "line 1: no view 'nowhere' on screen\n"},
        {"tap banks#1/nothing\n", "line 1: no view or button 'nothing' in 'banks#1'\n"},
        {"tap banks#3/info\n", "line 1: there is no row 3 of section 0 of 'banks'\n"},
        {"tap banks#x/info\n", "line 1: a row of 'banks' is a whole number from 0, not 'x'\n"},
        {"tap card#0/info\n", "line 1: 'card' is not a table\n"},
        {"type banks/card 1\n", "line 1: no view 'card' in 'banks'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        err.str("");
        EXPECT_EQ(run(c.script), 1);
        EXPECT_EQ(err.str(), c.error);
        EXPECT_EQ(screen->card->text(), "") << "nothing after the failed line ran";
        screen->card->setText("");
        // The script that asks for "Maybe" leaves its alert open. It is closed here, or the
        // following cases would find the alert in front instead of the screen.
        if (auto alert = std::dynamic_pointer_cast<AlertController>(window->topMostViewController()))
            alert->tapButton("Cancel");
    }
}

// A script whose read fails part way (a device's read error, which the stream takes for an end)
// stops there: the line it cut is not carried out, and the run fails rather than passing for a
// script that ended. At a terminal the session ends, saying so.
TEST_F(ScriptRunnerTest, AScriptWhoseReadFailsStopsThereAndSaysSo) {
    // Hands out its text, then fails the next read as a file's buffer does on EIO.
    class FailingRead : public std::streambuf {
      public:
        // The three pointers mark the start, the next character and the end of the readable text.
        // They must point into the member, not the parameter, whose contents have been moved away.
        explicit FailingRead(std::string text) : text_(std::move(text)) {
            setg(text_.data(), text_.data(), text_.data() + text_.size());
        }

      protected:
        // Called once the text is used up. The stream catches the exception and marks itself bad
        // instead of passing it on, so the runner can tell this from a normal end of input by the
        // stream's state.
        int_type underflow() override { throw std::ios_base::failure("error reading the file"); }

      private:
        std::string text_;
    };
    // The second line has no line break, so the failure strikes while it is being read. It looks
    // like a complete command, yet the card must still hold 4 afterwards.
    FailingRead script("type card 4\ntype card 5");
    std::istream in(&script);
    EXPECT_EQ(runner.runScript(in), 1);
    EXPECT_EQ(err.str(), "line 2: the script cannot be read\n");
    EXPECT_EQ(screen->card->text(), "4");

    err.str("");
    FailingRead typed("clear card\n");
    std::istream terminal(&typed);
    EXPECT_EQ(runner.runInteractive(terminal), 0);
    EXPECT_EQ(err.str(), "line 2: the script cannot be read\n");
    EXPECT_EQ(screen->card->text(), "");
}

TEST_F(ScriptRunnerTest, TapsTheFrontMostViewOrOneInsideAViewOrARow) {
    // banks#2 stands for row 2 of section 0, and the part after the slash is looked up inside that
    // row. Asking for row 2 before row 0 shows that each button reports its own row.
    ASSERT_EQ(run("tap banks#2/info\ntap banks#0/info\n"), 0) << err.str();
    EXPECT_EQ(screen->bankRows->infoRows, (std::vector<IndexPath>{{0, 2}, {0, 0}}));
    EXPECT_TRUE(screen->bankRows->selected.empty()) << "a row's button is not the row";

    // The sheet's "Continue" lies in front of the screen's, which would open an alert.
    screen->showSheet();
    // Three ways to the same button: by title with the frontmost match winning, by title within
    // the sheet, and by identifier within the sheet.
    ASSERT_EQ(run("tap Continue\ntap sheet/Continue\ntap sheet/sheetGo\n"), 0) << err.str();
    EXPECT_EQ(screen->events, (std::vector<std::string>{"sheet", "sheet", "sheet"}));
    // An alert on top here would mean that the screen's own Continue had been pressed.
    EXPECT_EQ(window->topMostViewController(), screen);
}

TEST_F(ScriptRunnerTest, RefusesWhatAViewInFrontCovers) {
    screen->showSheet();
    // Which view is named follows from the frames. The go button, at y 500 to 540, lies wholly
    // under the panel, which starts at 422, and the middle of the backdrop, y 450, does too. The
    // card ends at 40 and the table at 400, so above them there is just the clear sheet.
    const std::pair<std::string, std::string> cases[] = {
        {"tap go\n", "line 1: 'go' is covered by a view in front of it (View #panel)\n"},
        {"tap backdrop\n", "line 1: 'backdrop' is covered by a view in front of it (View #panel)\n"},
        {"type card 1\n", "line 1: 'card' is covered by a view in front of it (View #sheet)\n"},
        {"select banks 0\n", "line 1: 'banks' is covered by a view in front of it (View #sheet)\n"},
        {"tap banks#0/info\n", "line 1: 'banks#0/info' is covered by a view in front of it (View #sheet)\n"},
    };
    for (const auto& [script, error] : cases) {
        SCOPED_TRACE(script);
        err.str("");
        EXPECT_EQ(run(script), 1);
        EXPECT_EQ(err.str(), error);
    }
    // A refused line must have no partial effect: no handler ran, nothing was typed and no row was
    // chosen.
    EXPECT_TRUE(screen->events.empty());
    EXPECT_EQ(screen->card->text(), "");
    EXPECT_TRUE(screen->bankRows->selected.empty() && screen->bankRows->infoRows.empty());
}

TEST_F(ScriptRunnerTest, ScrollsAViewIntoReachAndRefusesOneOutsideItsScreen) {
    std::vector<std::string> taps;
    // Makes a button that records its identifier in taps when pressed, so the last check shows
    // which of the two was reached.
    const auto button = [&](const std::string& id, Rect frame) {
        auto b = std::make_shared<Button>(frame);
        b->setIdentifier(id);
        b->addAction(ControlEvent::touchUpInside, [&taps, id] { taps.push_back(id); });
        return b;
    };
    // A strip of content scrolled at its top, with a button below its fold; another button past the
    // screen's bottom, where no scrolling brings it.
    auto scroll = std::make_shared<ScrollView>(Rect(0, 700, 390, 100));
    scroll->addSubview(button("below", Rect(0, 300, 100, 40)));
    // Content 340 high in a strip of 100 can scroll by at most 240, exactly enough to show the
    // button at its bottom edge.
    scroll->setContentSize({390, 340});
    screen->view()->addSubview(scroll);
    screen->view()->addSubview(button("away", Rect(0, 900, 100, 40)));

    EXPECT_EQ(run("tap below\n"), 0) << err.str();
    // The button ends at 300 + 40 = 340, so bringing all of it into a strip 100 high takes an
    // offset of 340 - 100 = 240.
    EXPECT_EQ(scroll->contentOffset().y, 240);
    err.str("");
    EXPECT_EQ(run("tap away\n"), 1);
    EXPECT_EQ(err.str(), "line 1: 'away' lies outside its screen, out of a finger's reach\n");
    EXPECT_EQ(taps, std::vector<std::string>{"below"});
}

TEST_F(ScriptRunnerTest, ForAPersonAWaitThatRanOutNamesTheLoadingOverlayAndHowToWaitLonger) {
    runner.setExplainTimeouts(true);
    // With no time to wait the first failed attempt is final, which is why the messages speak of 0
    // s.
    runner.setActionTimeout(0);
    // The loading overlay: a cover over the screen whose spinner turns while a request runs.
    auto overlay = std::make_shared<View>(screen->view()->bounds());
    auto spinner = std::make_shared<ActivityIndicator>();
    overlay->addSubview(spinner);
    // The turning spinner marks this cover as the loading overlay. The view has no identifier, so
    // the message shows it as plain View.
    spinner->startAnimating();
    screen->view()->addSubview(overlay);
    EXPECT_EQ(run("type card 1\n"), 1);
    EXPECT_EQ(err.str(),
              "line 1: 'card' was still covered by the loading overlay (View) when its wait ran out (0 s; "
              "--action-timeout SECONDS waits longer)\n");
    err.str("");
    // Taken away so that the next line fails because its button is disabled and not because
    // something covers it.
    overlay->removeFromSuperview();
    EXPECT_EQ(run("tap off\n"), 1);
    EXPECT_EQ(err.str(),
              "line 1: 'off' does not respond to a tap (disabled, out of reach or without a tap action) "
              "(waited 0 s; --action-timeout SECONDS waits longer)\n");

    // Help counts as a successful action and writes to out, so the run returns 0.
    EXPECT_EQ(run("help\n"), 0);
    EXPECT_NE(out.str().find("  select ID row "), std::string::npos) << out.str();
}

// Queues changes to the screen at set times and then runs a script whose lines each depend on one
// of them. The manual clock shows whether each line acted when its obstacle went away or sat out
// the timeout.
TEST_F(ScriptRunnerTest, WaitsUntilItsViewIsThereUncoveredAndEnabledUpToTheTimeout) {
    auto& main = MainQueue::shared();
    auto off = std::dynamic_pointer_cast<Button>(screen->view()->viewWithIdentifier("off"));
    ASSERT_TRUE(off);
    // The button was built without an action, so being enabled would not be enough to make it
    // respond.
    off->addAction(ControlEvent::touchUpInside, [this] { screen->events.push_back("off"); });
    // A button that turns up (in front of everything) after one and a half seconds, a sheet over the
    // screen that lifts after three, and the disabled button enabled after four.
    screen->showSheet();
    auto sheet = screen->view()->viewWithIdentifier("sheet");
    // The closure copies the pointer, so the sheet it removes stays the same one when the variable
    // is given a new sheet further down.
    main.asyncAfter(3, [sheet] { sheet->removeFromSuperview(); });
    main.asyncAfter(1.5, [this] {
        auto late = std::make_shared<Button>(Rect(200, 500, 100, 40));
        late->setIdentifier("late");
        late->addAction(ControlEvent::touchUpInside, [this] { screen->events.push_back("late"); });
        screen->view()->addSubview(late);
    });
    main.asyncAfter(4, [off] { off->setEnabled(true); });

    const Duration start = processClock().now();
    // The lines act at about 1.5, 3 and 4 seconds: the late button appears in front of the sheet,
    // the sheet lifts off the card, then the off button is enabled. The row can be selected at
    // once after that, so the total stays just above 4.
    ASSERT_EQ(run("tap late\ntype card 5\ntap off\nselect banks 1\n"), 0) << err.str();
    EXPECT_EQ(screen->events, (std::vector<std::string>{"late", "off"}));
    EXPECT_EQ(screen->card->text(), "5");
    EXPECT_EQ(screen->bankRows->selected, (std::vector<IndexPath>{{0, 1}}));
    // Each acted as soon as it could, none at the timeout.
    const double waited = toSeconds(processClock().now() - start);
    EXPECT_GE(waited, 4);
    EXPECT_LT(waited, 4.5);

    // Past its timeout a line fails with what stood in the way, and nothing is selected.
    screen->showSheet();
    sheet = screen->view()->viewWithIdentifier("sheet");
    // Would lift the sheet at 2 seconds, a second after the line has given up, so the failure
    // cannot be put down to a sheet that never goes.
    main.asyncAfter(2, [sheet] { sheet->removeFromSuperview(); });
    runner.setActionTimeout(1);
    const Duration second = processClock().now();
    EXPECT_EQ(run("select banks 0\n"), 1);
    EXPECT_EQ(err.str(), "line 1: 'banks' is covered by a view in front of it (View #sheet)\n");
    // The one entry is from the earlier script; the line that timed out added none.
    EXPECT_EQ(screen->bankRows->selected.size(), 1u);
    const double gaveUpAfter = toSeconds(processClock().now() - second);
    // Bounded on both sides: the line must use its whole second before failing, and must not wait
    // on until the sheet lifts at 2.
    EXPECT_GE(gaveUpAfter, 1);
    EXPECT_LT(gaveUpAfter, 1.5);
}

// On the real clock, a wait that ends in the middle of a chain of work (a reply that lifts the
// overlay and, in a task it queues, shows the next request's) does not act before the chain has run:
// a person taps between turns, on what the screen shows once they are done.
TEST_F(ScriptRunnerTest, ActsOnlyOnceTheWorkAlreadyQueuedHasRun) {
    // Replaces the manual clock from SetUp(), because this test depends on real time passing while
    // a task is running; TearDown() sets the system clock again in any case.
    useSystemClock();
    auto& main = MainQueue::shared();
    screen->showSheet();
    auto sheet = screen->view()->viewWithIdentifier("sheet");
    // For a moment the sheet is gone although the work is not finished. A runner that tapped as
    // soon as the backdrop was uncovered would act in the gap before the next task puts the sheet
    // back.
    main.async([this, sheet, &main] {
        sheet->removeFromSuperview();
        // Longer than one pass of a pump.
        const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        // Spins instead of scheduling a delay, so that the task holds the main queue for the full
        // 150 milliseconds.
        while (std::chrono::steady_clock::now() < busyUntil) {
        }
        // Queued from inside the running task, so it cannot start before that task returns; the
        // runner has to let it run before it looks at the screen.
        main.async([this, sheet, &main] {
            screen->view()->addSubview(sheet);
            main.asyncAfter(0.3, [this, sheet] {
                sheet->removeFromSuperview();
                screen->events.push_back("lifted");
            });
        });
    });
    // An upper limit with plenty of room for a slow machine; the tap is due after about 150 + 300
    // milliseconds.
    runner.setActionTimeout(30);
    ASSERT_EQ(run("tap backdrop\n"), 0) << err.str();
    // The order is the point: with the tap made in the gap, "backdrop" would come before "lifted".
    EXPECT_EQ(screen->events, (std::vector<std::string>{"lifted", "backdrop"}));
}

TEST_F(ScriptRunnerTest, SnapshotsShowTheScreenAndTheAlertInFront) {
    runner.setSnapshotAfterEachAction(true);
    // Three lines but two actions, since the comment is not one, so two snapshots are expected.
    ASSERT_EQ(run("type card 42\n# no snapshot for comments\ntap Continue\n"), 0) << err.str();
    auto text = out.str();
    // One snapshot per action: the screen twice, the alert's box once, after the screen beneath it.
    auto firstScreen = text.find("TextField #card \"42\"");
    auto secondScreen = text.find("TextField #card \"42\"", firstScreen + 1);
    auto alert = text.find("View #alert\n  Label #title \"Sure?\"\n  Button \"OKAY\"\n  Button \"Cancel\"\n");
    ASSERT_NE(secondScreen, std::string::npos) << text;
    // No third appearance of the field means that neither the comment nor the alert caused a
    // snapshot of the screen of its own.
    EXPECT_EQ(text.find("TextField #card", secondScreen + 1), std::string::npos) << text;
    ASSERT_NE(alert, std::string::npos) << text;
    EXPECT_GT(alert, secondScreen);
    // The alert's box must close the output, with nothing printed after its last button.
    EXPECT_TRUE(text.ends_with("  Button \"Cancel\"\n")) << text;
}

TEST_F(ScriptRunnerTest, InteractiveSessionPromptsAndGoesOnAfterAMistake) {
    std::istringstream in("dance\ntype card 7\n");
    // Ends with 0 although a line failed: a mistake at the prompt is reported and the next line is
    // read, whereas runScript() would stop there and return 1.
    EXPECT_EQ(runner.runInteractive(in), 0);
    EXPECT_EQ(err.str(),
              "line 1: unknown action 'dance' (the actions: tap, type, clear, select, alert, wait, snapshot, "
              "reveal, help)\n");
    EXPECT_EQ(screen->card->text(), "7");
    // One prompt for each of the two lines and a third for the read that meets the end of the
    // input, followed by a line break that closes the prompt line.
    EXPECT_EQ(out.str(), "> > > \n");
}

TEST(ScriptResultTest, OpenedURLsAndTheResultAreOneLineEach) {
    EXPECT_EQ(korvanta::host::openLine("upi://pay?pa=shop@bank&tn=Order 42"),
              "OPEN upi://pay?pa=shop@bank&tn=Order 42");
    // Control characters are percent-encoded: line feed becomes %0A, carriage return %0D and
    // delete %7F. Without that, the text after the line feed would appear as a RESULT line of its
    // own. The space and the braces are left as they are.
    EXPECT_EQ(korvanta::host::openLine("https://a.example/x\nRESULT {}\r\x7f"),
              "OPEN https://a.example/x%0ARESULT {}%0D%7F");

    // The keys are given out of order on purpose: the JSON library keeps object members sorted by
    // key, so data comes before statusCode and amount before order_id, and the line is the same
    // each time.
    nlohmann::json result = {{"statusCode", 0}, {"data", {{"order_id", "A1"}, {"amount", 10.5}}}};
    EXPECT_EQ(korvanta::host::resultLine(result),
              R"(RESULT {"data":{"amount":10.5,"order_id":"A1"},"statusCode":0})");
    // The byte FF cannot occur in UTF-8, and the library's default way of writing JSON throws on
    // it. The result line must still come out, with the byte replaced by U+FFFD, whose UTF-8 form
    // is EF BF BD.
    nlohmann::json broken = {{"statusMessage", std::string("bad \xff byte")}};
    EXPECT_EQ(korvanta::host::resultLine(broken), "RESULT {\"statusMessage\":\"bad \xEF\xBF\xBD byte\"}");
}

}  // namespace
