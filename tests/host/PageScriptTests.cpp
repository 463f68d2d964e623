// The demo's script runner on a web view showing the local gateway's bank page: pressing its
// buttons, typing into its inputs, answering its panels as alerts, and the page in snapshots.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "host/ScriptRunner.h"
#include "kit/AlertController.h"
#include "kit/WebViewFixture.h"
#include "kit/Window.h"
#include "kit/web/WebView.h"

namespace korvanta::testing {
namespace {

using namespace kit;
using gateway::PaymentPageSettings;

// Page panels as native alerts, as the checkout shows them: no title, the page's message, "OKAY"
// and "CANCEL"; a prompt's field starts with the default text.
class AlertPanels : public WebViewUIDelegate {
  public:
    // The screen is held weakly, so this delegate does not keep it alive; show() looks it up again
    // for each panel.
    explicit AlertPanels(std::weak_ptr<ViewController> screen) : screen_(std::move(screen)) {}

    // The page's callback becomes the button's handler, so the page hears back when OKAY is
    // pressed and not when the alert is shown.
    void runJavaScriptAlertPanel(WebView&, const std::string& message, std::function<void()> done) override {
        auto alert = std::make_shared<AlertController>("", message);
        alert->addAction({"OKAY", AlertActionStyle::defaultStyle, std::move(done)});
        show(alert);
    }
    void runJavaScriptConfirmPanel(WebView&, const std::string& message,
                                   std::function<void(bool)> done) override {
        auto alert = std::make_shared<AlertController>("", message);
        // Both handlers take their own copy of the callback, since either button may be the one
        // pressed: OKAY answers true, CANCEL false.
        alert->addAction({"OKAY", AlertActionStyle::defaultStyle, [done] { done(true); }});
        alert->addAction({"CANCEL", AlertActionStyle::cancel, [done] { done(false); }});
        show(alert);
    }
    void runJavaScriptTextInputPanel(WebView&, const std::string& prompt, const std::string& defaultText,
                                     std::function<void(std::optional<std::string>)> done) override {
        auto alert = std::make_shared<AlertController>("", prompt);
        auto field = alert->addTextField([&](TextField& f) { f.setText(defaultText); });
        // The handler refers to the field weakly, so that the action stored in the alert does not
        // itself keep the field alive.
        std::weak_ptr<TextField> weakField = field;
        alert->addAction({"OKAY", AlertActionStyle::defaultStyle, [done, weakField, defaultText] {
                              auto f = weakField.lock();
                              // An emptied field answers with the default text, just as an
                              // untouched one does, so OKAY does not return an empty string unless
                              // the default is empty.
                              done(f && !f->text().empty() ? f->text() : defaultText);
                          }});
        // No value tells the page that the prompt was cancelled, which differs from any text the
        // customer could enter.
        alert->addAction({"CANCEL", AlertActionStyle::cancel, [done] { done(std::nullopt); }});
        show(alert);
    }

  private:
    void show(const std::shared_ptr<AlertController>& alert) {
        if (auto screen = screen_.lock()) screen->present(alert, true);
    }
    std::weak_ptr<ViewController> screen_;
};

// Puts the fixture's web view on a screen in a key window, because the runner looks for its
// targets there and not in a view passed to it. Tests first call openBankPage(), then run() a
// script and compare the gateway's records and the two output streams.
class PageScriptTest : public WebViewFixture {
  protected:
    void SetUp() override {
        WebViewFixture::SetUp();
        // Scripts reach into the page through this identifier, as in page/answer, and snapshots
        // print it as WebView #page.
        webView->setIdentifier("page");
        webView->setFrame(Rect(0, 0, 390, 844));
        panels = std::make_shared<AlertPanels>(screen);
        webView->setUIDelegate(panels);
        screen->view()->addSubview(webView);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }

    // The transaction form posted in the screen's web view, up to the bank page or its panel.
    void openBankPage(PaymentPageSettings settings = {}) {
        // Read before the settings are moved into the gateway, as the moved-from object can no
        // longer be relied on.
        const bool panel = settings.bankPanel != PaymentPageSettings::Panel::none;
        gateway.setPaymentPageSettings(std::move(settings));
        webView->load(transactionPost());
        // A page with a panel waits for its answer, so there the alert in front is the sign to go
        // on. Without a panel, the bank page's address alone is not enough: loading must have
        // ended too.
        settle(
            [&] {
                if (panel)
                    return std::dynamic_pointer_cast<AlertController>(window->topMostViewController()) !=
                           nullptr;
                return webView->url() == url("/transaction/bank") && !webView->isLoading();
            },
            "the bank page");
    }

    // Returns the runner's exit code: 0 when the whole script ran, 1 when a line failed, with the
    // reason in err.
    int run(const std::string& script) {
        std::istringstream in(script);
        return runner.runScript(in);
    }

    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<AlertPanels> panels;
    std::ostringstream out, err;
    // Declared after out and err, because members are built in order of declaration and the runner
    // is given both streams.
    host::ScriptRunner runner{out, err};
};

TEST_F(PageScriptTest, PressesAButtonOnTheBankPageAndSnapshotsTheResultingPage) {
    openBankPage();
    // No wait between the lines: each page action lets the page it starts load.
    ASSERT_EQ(run("type page/answer 777\ntap Pay\nsnapshot\n"), 0) << err.str();
    EXPECT_EQ(gateway.transactions().at(0).bankResult, "pay");
    // The typed 777 arrives as the answer and the pressed button as the result; T1 is the first
    // transaction of this test's gateway.
    EXPECT_EQ(gateway.requests("/transaction/bankResult").back().body, "txn=T1&result=pay&answer=777");
    const std::string page = url("/transaction/bankResult");
    // The whole output is compared, so the typing and the tap must print nothing themselves. The
    // snapshot lists the view tree first and then the page's own address, title and text.
    EXPECT_EQ(out.str(),
              "View\n"
              "  WebView #page \"" +
                  page +
                  "\" title=\"Korvanta - Payment complete\"\n"
                  "page of WebView #page:\n"
                  "  url: " +
                  page +
                  "\n"
                  "  title: Korvanta - Payment complete\n"
                  "  text: Your payment is complete. Returning to the merchant.\n");
}

TEST_F(PageScriptTest, AnswersThePagePanelsWithTheAlertCommand) {
    struct Case {
        PaymentPageSettings::Panel panel;
        std::string script;
        const char* posted;
    };
    // The last column is the answer the page posts after its panel: cancelling the confirm gives
    // "declined", and accepting the prompt untouched gives its default text.
    const Case cases[] = {
        {PaymentPageSettings::Panel::alert, "alert OKAY\n", "alerted"},
        {PaymentPageSettings::Panel::confirm, "alert CANCEL\n", "declined"},
        {PaymentPageSettings::Panel::prompt, "alert OKAY\n", "123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted);
        PaymentPageSettings settings;
        settings.bankPanel = c.panel;
        openBankPage(settings);
        // One script answers the panel and then presses Pay, which works only if the answer lets
        // the page carry on.
        ASSERT_EQ(run(c.script + "tap Pay\n"), 0) << err.str();
        EXPECT_EQ(window->topMostViewController(), screen);
        // The cases share one gateway, so transactions add up and the expected number is taken
        // from their count: T1, T2, then T3.
        EXPECT_EQ(gateway.requests("/transaction/bankResult").back().body,
                  std::string("txn=T") + std::to_string(gateway.transactions().size()) +
                      "&result=pay&answer=" + c.posted);
    }
}

TEST_F(PageScriptTest, RefusesPageElementsItCannotReach) {
    openBankPage();
    // Has the same frame as the web view, so it hides the whole page from touches once it is added
    // in front.
    auto cover = std::make_shared<View>(Rect(0, 0, 390, 844));
    cover->setIdentifier("cover");
    struct Case {
        std::string script;
        std::string error;
        std::function<void()> change;  // to the screen, undone after the case
    };
    // A hidden web view makes its elements count as not on screen, whereas under the cover they
    // are still found and the error names the view in the way.
    const Case cases[] = {
        {"tap Nowhere\n", "line 1: no view or button 'Nowhere' on screen\n", nullptr},
        {"tap page/Nowhere\n", "line 1: no view or button 'Nowhere' in 'page'\n", nullptr},
        {"type pay 1\n", "line 1: 'pay' is not a text field\n", nullptr},
        {"type answer\n", "line 1: type needs a text after the field\n", nullptr},
        {"tap Pay\n", "line 1: no view or button 'Pay' on screen\n", [&] { webView->setHidden(true); }},
        {"tap Pay\n", "line 1: 'Pay' is covered by a view in front of it (View #cover)\n",
         [&] { screen->view()->addSubview(cover); }},
        {"type answer 1\n", "line 1: 'answer' is covered by a view in front of it (View #cover)\n",
         [&] { screen->view()->addSubview(cover); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        if (c.change) c.change();
        // The stream gathers text across runs, so it is emptied to leave this case's error alone
        // in it.
        err.str("");
        EXPECT_EQ(run(c.script), 1);
        EXPECT_EQ(err.str(), c.error);
        // Both changes are undone after each case, whichever was made; for a case without a change
        // this has no effect.
        webView->setHidden(false);
        cover->removeFromSuperview();
    }
    // The refused lines must leave no trace: no result was posted, and the page's answer field is
    // still empty.
    EXPECT_TRUE(gateway.requests("/transaction/bankResult").empty());
    EXPECT_EQ(evaluate("document.getElementById('answer').value;").text(), "");
}

}  // namespace
}  // namespace korvanta::testing
