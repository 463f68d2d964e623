// The in-app UPI screens against fake owners: the verification sheet's states and its closing, the
// text-message link and the choice of the virtual number, the UPI bank list's search, separators and
// keyboard inset, and the linked-account sheet's line and rows.
#include <gtest/gtest.h>

#include "../Toolkit/ToolkitFixtures.h"
#include "Settle.h"
#include "TextFit.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/UserDefaults.h"
#include "kit/Window.h"
#include "korvanta/Checkout/Flows/InAppUPIFlow.h"
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/InAppUPI/UPIDeviceBindingManager.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {
namespace {

// Counts the sheet's calls to its delegate, so that a test can tell a tap that reached the owner
// from one that only changed the sheet.
struct SheetOwner : QuivoUPIMobileNumberDelegate {
    int sends = 0, closes = 0;
    void sendVerificationSMS() override { ++sends; }
    void closeMobileVerification() override { ++closes; }
};

class InAppUPIScreensTest : public testing::BundleFixture {};

// Walks one sheet through its states in order, so each check also shows that nothing of the state
// before is left over.
TEST_F(InAppUPIScreensTest, TheVerificationSheetGoesThroughItsStates) {
    auto owner = std::make_shared<SheetOwner>();
    auto sheet = std::make_shared<BHIMMobileVerificationController>();
    sheet->delegate = owner;
    sheet->loadViewIfNeeded();
    struct State {
        std::string title;
        std::string message;
        bool sendHidden, closeHidden, spinnerShown;
    };
    // Compares the whole visible state in one go. The spinner is checked twice, its holder shown
    // and its loader animating, so a hidden loader that still turns fails, as does a shown one
    // that stands still.
    auto expectState = [&](const State& s) {
        EXPECT_EQ(sheet->titleLbl.lock()->text(), s.title);
        EXPECT_EQ(sheet->messageLbl.lock()->text(), s.message);
        EXPECT_EQ(sheet->sendSMSBtn.lock()->isHidden(), s.sendHidden);
        EXPECT_EQ(sheet->closeBtn.lock()->isHidden(), s.closeHidden);
        EXPECT_EQ(!sheet->loaderHolderView.lock()->isHidden(), s.spinnerShown);
        EXPECT_EQ(sheet->loaderView.lock()->isAnimating(), s.spinnerShown);
    };
    expectState({localized("VERIFY_MOBILE_NUMBER"), localized("SMS_DESC"), false, false, false});
    ASSERT_TRUE(sheet->sendSMSBtn.lock()->tap());
    EXPECT_EQ(owner->sends, 1);
    // Both buttons are hidden while the message is being sent, which leaves no button for a second
    // send.
    expectState(
        {localized("SENDING_VERIFICATION_SMS"), localized("SENDING_VERIFICATION_DESC"), true, true, true});
    // A message ends the sending state and brings the send button back under the first title, so
    // the customer can try again.
    sheet->showMessage("Unable to verify mobile number.");
    expectState({localized("VERIFY_MOBILE_NUMBER"), "Unable to verify mobile number.", false, false, false});
    // Sends again first, so that showError is checked as a way out of the sending state and has a
    // running spinner to stop.
    sheet->sendSMSBtn.lock()->tap();
    sheet->showError("Device Validation failed.");
    // An error, unlike a message, empties the title and keeps the send button hidden; closing is
    // the one button left.
    expectState({"", "Device Validation failed.", true, false, false});
}

// In each language the sheet's title and message show whole, and its card grows under them, the
// send button below the message, all of it on the screen.
TEST_F(InAppUPIScreensTest, TheVerificationSheetShowsItsTextsWholeInEachLanguage) {
    // The fit is measured in the labels' own fonts, so the bundled fonts are registered before the
    // first sheet is made.
    CustomFontRegistrar::registerBundledFonts();
    auto window = std::make_shared<kit::Window>();
    window->makeKeyAndVisible();
    for (LanguageCode language : allLanguageCodes) {
        SCOPED_TRACE(rawValue(language));
        Localization().setLanguage(language);
        // A new sheet for each language, made after the language is set, so that it is built with
        // that language's texts.
        auto sheet = std::make_shared<BHIMMobileVerificationController>();
        // The frames compared below come from this layout inside the window; loading the view
        // alone would not run it.
        window->addSubview(sheet->view());
        window->layoutIfNeeded();
        auto title = sheet->titleLbl.lock();
        auto message = sheet->messageLbl.lock();
        for (const auto& label : {title, message})
            EXPECT_TRUE(testing::showsWholeText(*label))
                << label->text() << " in " << testing::frameText(label->frame());
        // The button's bottom is compared with the card's height, not with its maxY, because the
        // button's frame is taken as measured from the card's own top. The card itself is compared
        // with the sheet's view.
        const kit::Rect card = sheet->holderView.lock()->frame();
        EXPECT_GE(message->frame().minY(), sheet->topView.lock()->frame().maxY());
        EXPECT_GE(sheet->sendSMSBtn.lock()->frame().minY(), message->frame().maxY());
        EXPECT_LE(sheet->sendSMSBtn.lock()->frame().maxY(), card.height());
        EXPECT_GE(card.minY(), 0);
        EXPECT_LE(card.maxY(), sheet->view()->frame().height());
        // Takes the sheet out before the next language's sheet is added, so the window holds one
        // at a time.
        sheet->view()->removeFromSuperview();
    }
    // The language outlives the temporary Localization it is set through, so it is put back for
    // the tests that follow. The checks above are EXPECTs, which do not leave the test early, so a
    // failed one does not skip this.
    Localization().setLanguage(LanguageCode::english);
}

TEST_F(InAppUPIScreensTest, TheSheetClosesOnItsBackgroundInEveryStateButNotInsideItsCard) {
    auto owner = std::make_shared<SheetOwner>();
    auto sheet = std::make_shared<BHIMMobileVerificationController>();
    sheet->delegate = owner;
    sheet->loadViewIfNeeded();
    sheet->sendSMSBtn.lock()->tap();  // the sending state: the close button is hidden
    // A tap on the card reports false and leaves the count at 0, while the same tap on the view
    // around it closes the sheet.
    EXPECT_FALSE(kit::simulateTap(sheet->holderView.lock()));
    EXPECT_EQ(owner->closes, 0);
    EXPECT_TRUE(kit::simulateTap(sheet->mainView.lock()));
    EXPECT_EQ(owner->closes, 1);
    // The close button is shown again in the error state. Its tap reaches the same delegate method
    // as the background, so the count goes from 1 to 2.
    sheet->showError("x");
    sheet->closeBtn.lock()->tap();
    EXPECT_EQ(owner->closes, 2);
}

// A link is given for an optional "+" and digits: 3 digits pass, 2 and 16 do not. A number with
// "&" in it gives no link, since it would start a field of its own. In the body "&", "=", "+", "?"
// and "#" are escaped and a space becomes %20, so the text cannot end early or split.
TEST_F(InAppUPIScreensTest, TheTextLinkChecksTheNumberAndKeepsTheBodyWhole) {
    struct Case {
        const char* number;
        const char* text;
        std::optional<std::string> link;
    } cases[] = {
        {"12345", "A <b 1>", "sms:12345?body=A%20%3Cb%201%3E"},
        {"+919223000000", "a&b=c+d?e#f", "sms:+919223000000?body=a%26b%3Dc%2Bd%3Fe%23f"},
        {"123", "x", "sms:123?body=x"},
        {"12", "x", std::nullopt},
        {"1234567890123456", "x", std::nullopt},
        {"12345&body=evil", "x", std::nullopt},
        {"+", "x", std::nullopt},
        {"", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Both sides are optionals, so a refused number is checked here too: no link equals no
        // link.
        EXPECT_EQ(UPIDeviceBindingManager::smsLink(c.number, c.text), c.link);
    }
}

// Builds one entry of the virtual number list. The content is "C-" and the number, so the text of
// the message also tells which entry was chosen. Without a default the same provider goes under
// airtel, which gives an entry that has a provider but no default one.
MultiStrategyVMN vmn(std::optional<std::string> channel, std::optional<std::string> priority,
                     std::string number, bool withDefault = true) {
    MultiStrategyVMN entry;
    entry.channel = std::move(channel);
    entry.priority = std::move(priority);
    To to;
    Provider provider;
    provider.number = number;
    provider.content = "C-" + number;
    if (withDefault)
        to.defaultProvider = provider;
    else
        to.airtel = provider;
    entry.to = to;
    return entry;
}

// The rows are built so that a wrong rule picks the other entry. "10" sorts before "9" as text, so
// B wins only if they compare as numbers; the ussd entry has the lower priority 0 and still loses
// to the SMS entry of 5; an absent priority is 0 and beats 1.
TEST_F(InAppUPIScreensTest, TheVirtualNumberIsTheSMSEntryOfLowestPriority) {
    struct Case {
        const char* name;
        std::vector<MultiStrategyVMN> entries;
        std::optional<std::string> recipient;
    } cases[] = {
        {"priorities compare as numbers", {vmn("sms", "10", "A"), vmn("sms", "9", "B")}, "B"},
        {"equal priorities keep the order", {vmn("sms", "2", "A"), vmn("sms", "2", "B")}, "A"},
        {"channel in any case", {vmn("ussd", "0", "A"), vmn("SMS", "5", "B")}, "B"},
        {"no channel is never used", {vmn(std::nullopt, "0", "A")}, std::nullopt},
        {"absent priority counts as 0", {vmn("sms", "1", "A"), vmn("sms", std::nullopt, "B")}, "B"},
        {"text priorities compare as text", {vmn("sms", "b", "A"), vmn("sms", "a", "B")}, "B"},
        {"no default provider", {vmn("sms", "1", "A", false)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateDeviceResponse response;
        // The nested optionals are filled from the outside in, since each must hold a value before
        // its members can be set.
        response.registrationToken.emplace();
        response.registrationToken->smsDetails.emplace();
        response.registrationToken->smsDetails->additionalContent = "BIND ";
        response.registrationToken->smsDetails->multistrategyVMNs = c.entries;
        const auto sms = verificationSMS(response);
        // Stops the test when one side has a value and the other has none, so c.recipient can be
        // dereferenced below once sms is known to be there.
        ASSERT_EQ(sms.has_value(), c.recipient.has_value());
        if (!sms) continue;
        EXPECT_EQ(sms->recipient, *c.recipient);
        // The additional content comes first and the provider's content follows in angle brackets:
        // for B the text is "BIND <C-B>".
        EXPECT_EQ(sms->text, "BIND <C-" + *c.recipient + ">");
    }
}

// Joins the three reported values with "|", so an empty one stays visible in the comparison.
struct BankOwner : QuivoUPIBankListControllerDelegate {
    std::vector<std::string> chosen;
    void bankSelected(const std::string& iin, const std::string& bankId, const std::string& type) override {
        chosen.push_back(iin + "|" + bankId + "|" + type);
    }
};

// A bank with just the fields the list uses here; what is left out stays absent, which is
// different from an empty text.
Bank listedBank(std::optional<std::string> name, std::optional<std::string> iin = std::nullopt,
                std::optional<std::string> id = std::nullopt) {
    Bank b;
    b.name = std::move(name);
    b.iin = std::move(iin);
    b.id = std::move(id);
    return b;
}

// A bank without a name becomes "-", so it keeps its place when the lists are compared.
std::vector<std::string> names(const std::vector<Bank>& banks) {
    std::vector<std::string> out;
    for (const auto& b : banks) out.push_back(b.name.value_or("-"));
    return out;
}

TEST_F(InAppUPIScreensTest, TheBankListSearchesNamesAndReportsTheTappedBank) {
    auto owner = std::make_shared<BankOwner>();
    auto list = std::make_shared<QuivoUPIBankListController>();
    list->delegate = owner;
    list->loadViewIfNeeded();
    list->setBanks({listedBank("Union Bank", "607161", "B1"), listedBank("HDFC Bank"),
                    listedBank(std::nullopt), listedBank("Bank of Baroda")});
    // Before a search the list holds the banks in the order given, the nameless one included.
    EXPECT_EQ(names(list->filterBanksNameList),
              (std::vector<std::string>{"Union Bank", "HDFC Bank", "-", "Bank of Baroda"}));
    // The search is a part of the name in any case, spaces included: "n b" finds "Union Bank"
    // across the gap, and "bank " with its space finds only "Bank of Baroda", where something
    // follows the word. "ub" shows that initials do not match. A nameless bank is dropped by a
    // search but returns with the empty one, which must stay last: the row taps below need the
    // full list.
    struct Case {
        const char* search;
        std::vector<std::string> shown;
    } cases[] = {
        {"union", {"Union Bank"}},
        {"BANK", {"Union Bank", "HDFC Bank", "Bank of Baroda"}},
        {"n b", {"Union Bank"}},
        {"bank ", {"Bank of Baroda"}},
        {"ub", {}},
        {"", {"Union Bank", "HDFC Bank", "-", "Bank of Baroda"}},
    };
    auto field = list->searchTF.lock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        field->setText(c.search);
        list->filterBanks();
        EXPECT_EQ(names(list->filterBanksNameList), c.shown);
    }
    auto table = list->bankTableView.lock();
    table->layoutIfNeeded();
    ASSERT_TRUE(table->selectRow(0, 0));
    ASSERT_TRUE(table->selectRow(0, 1));
    // The second bank has neither iin nor id; they are reported as empty texts, and the type is
    // SAVINGS in both cases.
    EXPECT_EQ(owner->chosen, (std::vector<std::string>{"607161|B1|SAVINGS", "||SAVINGS"}));
}

TEST_F(InAppUPIScreensTest, OnlyTheLastBankRowHidesItsSeparator) {
    auto list = std::make_shared<QuivoUPIBankListController>();
    list->loadViewIfNeeded();
    list->setBanks({listedBank("A"), listedBank("B"), listedBank("C")});
    auto table = list->bankTableView.lock();
    table->layoutIfNeeded();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // A loose cell of a known width is passed to the delegate method directly, so the expected
        // inset does not depend on the table's layout.
        kit::TableViewCell cell;
        cell.setFrame(kit::Rect(0, 0, 300, 64));
        list->willDisplayCell(*table, cell, kit::IndexPath{0, row});
        // The last row's separator is hidden by a right inset as wide as the cell, 300 of 300,
        // which leaves it no length.
        EXPECT_EQ(cell.separatorInset(), (row == 2 ? kit::EdgeInsets{0, 0, 0, 300} : kit::EdgeInsets{}));
    }
}

TEST_F(InAppUPIScreensTest, EveryBankOfALongListCanBeScrolledToWithinTheStepsArea) {
    auto list = std::make_shared<QuivoUPIBankListController>();
    list->loadViewIfNeeded();
    // Placed as the checkout places a step: pinned inside an area shorter than the screen.
    auto area = std::make_shared<kit::View>(kit::Rect(0, 0, 390, 596));
    auto root = list->view();
    area->addSubview(root);
    // Lets the four pins below decide the view's place and size, rather than the frame it had
    // before.
    root->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({
        root->topAnchor().constraintEqualTo(area->topAnchor()),
        root->leadingAnchor().constraintEqualTo(area->leadingAnchor()),
        root->trailingAnchor().constraintEqualTo(area->trailingAnchor()),
        root->bottomAnchor().constraintEqualTo(area->bottomAnchor()),
    });
    std::vector<Bank> banks;
    for (int i = 1; i <= 20; ++i) banks.push_back(listedBank("Bank " + std::to_string(i)));
    list->setBanks(banks);
    area->layoutIfNeeded();
    ASSERT_TRUE(testing::waitUntilSettled());
    auto scroll = list->scrollView.lock();
    auto footer = list->termsAndConditionsView.lock();
    EXPECT_EQ(scroll->frame().maxY(), footer->frame().minY()) << "the scroll view ends at the footer";
    EXPECT_EQ(footer->frame().maxY(), 596);
    auto table = list->bankTableView.lock();
    // The first and the last row are the two ends of the scroll range; the last is the one a
    // footer laid over the list would cover.
    for (int row : {0, 19}) {
        SCOPED_TRACE(row);
        auto cell = table->cellForRow({0, row});
        ASSERT_TRUE(cell);
        kit::scrollIntoReach(*cell);
        // The reachable part must be the cell's whole bounds, in its own coordinates from (0, 0).
        // A row cut off at an edge would give a smaller rectangle.
        EXPECT_EQ(cell->reachableBounds(), kit::Rect(0, 0, cell->frame().width(), cell->frame().height()));
    }
}

TEST_F(InAppUPIScreensTest, TheKeyboardInsetIsItsHeightLessTheBottomBar) {
    struct Owner : CommonDelegate {};
    auto owner = std::make_shared<Owner>();
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 390, 80));
    owner->bottomView = bar;
    auto list = std::make_shared<QuivoUPIBankListController>();
    list->commonDelegate = owner;
    list->loadViewIfNeeded();
    kit::NotificationCenter::defaultCenter().post(
        kit::keyboardDidShowNotification, {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 544, 390, 300)}});
    // The keyboard is 300 high and the owner's bottom bar takes 80 of that, so 300 - 80 = 220 is
    // left to clear.
    EXPECT_EQ(list->scrollView.lock()->contentInset(), (kit::EdgeInsets{0, 0, 220, 0}));
    kit::NotificationCenter::defaultCenter().post(kit::keyboardWillHideNotification);
    // Hiding the keyboard sets the inset back to zero, not to the bar's height.
    EXPECT_EQ(list->scrollView.lock()->contentInset(), kit::EdgeInsets{});
}

// Records the id of each chosen account, an absent one as an empty text, and counts the closings.
struct AccountOwner : QuivoUPIBankAccountDelegate {
    std::vector<std::string> chosen;
    int closes = 0;
    void accountSelected(const Account& account) override { chosen.push_back(account.id.value_or("")); }
    void closeAccountList() override { ++closes; }
};

// The PIN state is optional, so a test can tell an account that says nothing about its PIN from
// one that says it has none. The masked number is the same throughout, so rows differ by bank and
// PIN only.
Account account(std::string id, std::optional<std::string> bankName, std::optional<bool> pinSet,
                std::optional<std::string> pinLength = std::nullopt) {
    Account a;
    a.id = std::move(id);
    a.bankName = std::move(bankName);
    a.maskedAccountNumber = "XXXX4471";
    a.mpinSet = pinSet;
    a.mpinLength = std::move(pinLength);
    return a;
}

TEST_F(InAppUPIScreensTest, TheAccountSheetNamesTheFirstBankAndShowsEachRowsPinState) {
    // The sheet's line takes its number from this stored setting, so it is written before
    // configure is called.
    kit::UserDefaults::standard()->setString("QUIVO_UPI_MOBILE_NUMBER", "9820012345");
    auto owner = std::make_shared<AccountOwner>();
    auto sheet = std::make_shared<QuivoUPIAccountListController>();
    sheet->delegate = owner;
    sheet->loadViewIfNeeded();
    sheet->configure({account("A1", "Union Bank", true, "6"), account("A2", std::nullopt, std::nullopt),
                      account("A3", "HDFC Bank", false)});
    // The line counts the whole list but names the first account's bank alone: 3 accounts, though
    // one has no bank name and one is with another bank.
    EXPECT_EQ(sheet->accountLinkedLbl.lock()->text(), "3 Union Bank Accounts linked with 9820012345");
    // An empty list is ignored and the three accounts stay, so the rows checked below still come
    // from the first call.
    sheet->configure({});
    EXPECT_EQ(sheet->accountList.size(), 3u);

    auto table = sheet->tableView.lock();
    table->layoutIfNeeded();
    // An absent bank name leaves the row starting at the separator. A set PIN shows its length,
    // "6-" before the text; an absent PIN state asks for setup just as false does.
    struct Row {
        std::string number, suggestion, icon;
    } rows[] = {
        {"Union Bank \u25CF XXXX4471", "6-" + localized("DIGIT_PIN_EXISTS"), "checkmark"},
        {" \u25CF XXXX4471", localized("UPI_PIN_SETUP_REQUIRED"), "exclamationmark.circle"},
        {"HDFC Bank \u25CF XXXX4471", localized("UPI_PIN_SETUP_REQUIRED"), "exclamationmark.circle"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = std::dynamic_pointer_cast<BankAccountCell>(table->cellForRow(kit::IndexPath{0, i}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->accountNumberLbl.lock()->text(), rows[i].number);
        EXPECT_EQ(cell->suggestionLbl.lock()->text(), rows[i].suggestion);
        EXPECT_EQ(cell->suggestionIcon.lock()->image()->name(), rows[i].icon);
    }
    // The second account has no PIN set and can still be chosen.
    ASSERT_TRUE(table->selectRow(0, 1));
    EXPECT_EQ(owner->chosen, std::vector<std::string>{"A2"});
    sheet->closeBtn.lock()->tap();
    EXPECT_EQ(owner->closes, 1);
}

}  // namespace
}  // namespace korvanta
