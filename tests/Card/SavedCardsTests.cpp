// Saved cards end to end against the local gateway: the rows, the CVV-less check and its answers,
// paying with or without the CVV sheet, deletion, and the sheet's CVV rules and closing.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "TextFit.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "kit/Animation.h"
#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/NotificationCenter.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

using gateway::Reply;

// Start of the form body expected from both the CVV-less check and the deletion. Those tests
// compare the whole body, so the order of these fields matters as much as their values, and a
// change to the fixture's order or settings has to be repeated here.
const std::string prefix =
    "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=f3a1c2&trackingId=310009876543";

// Builds a card whose number carries the last character of its id: "C2" gives 411111XXXXXX2111, so
// its last four digits, 2111, later tell which card was paid with. The id must not be empty, since
// the substr would then start past its end and throw. Passing std::nullopt as the expiry makes a
// card without one.
VaultSettingList card(std::string id, std::string name, std::optional<std::string> expiry = "12/2030") {
    VaultSettingList c;
    c.customer_card_id = id;
    c.customer_pay_opt_type = "OPTCRDC";
    c.customer_card_type = "CRDC";
    c.customer_card_name = name;
    c.customer_card_no = "411111XXXXXX" + id.substr(id.size() - 1) + "111";
    c.customer_card_issuing_bank = "HDFC Bank Ltd";
    c.customer_card_expiry = std::move(expiry);
    c.customer_token = "TOK-" + id;
    c.binCountry = "INDIA";
    c.shortIssuingBank = "HDFC";
    return c;
}

TEST(SavedCardRows, TextsAndExpiry) {
    const std::string debit = localized("DEBIT_CARD"), credit = localized("CREDIT_CARD");
    // The base card has a number and a name but no type and no bank, so each row below states just
    // what it changes. The parameter is auto because each lambda passed in has a type of its own.
    auto with = [](auto change) {
        VaultSettingList c;
        c.customer_card_no = "411111XXXXXX1234";
        c.customer_card_name = "visa";
        change(c);
        return c;
    };
    // The expected texts fix the order of fallbacks. The short bank name wins over the issuing
    // bank, the type code is matched with its case, so "dbcrd" reads as credit, a number shorter
    // than four characters is shown as it is, and without a number the card name stands alone.
    const struct {
        const char* name;
        VaultSettingList card;
        std::string text;
    } rows[] = {
        {"debit, short bank", with([](auto& c) {
             c.customer_card_type = "DBCRD";
             c.shortIssuingBank = "HDFC";
             c.customer_card_issuing_bank = "HDFC Bank Ltd";
         }),
         "HDFC " + debit + " \u2022 1234"},
        {"blank short bank", with([](auto& c) {
             c.customer_card_type = "DBCRD";
             // A space and a line break, not an empty text: a short name made of white space has
             // to count as missing, so that the issuing bank's name takes its place.
             c.shortIssuingBank = " \n";
             c.customer_card_issuing_bank = "HDFC Bank Ltd";
         }),
         "HDFC Bank Ltd " + debit + " \u2022 1234"},
        {"no bank, lower-case type", with([](auto& c) { c.customer_card_type = "dbcrd"; }),
         credit + " \u2022 1234"},
        {"short number", with([](auto& c) { c.customer_card_no = "12"; }), credit + " \u2022 12"},
        {"no number", with([](auto& c) { c.customer_card_no.reset(); }), "visa"},
    };
    for (const auto& r : rows) EXPECT_EQ(SavedCardViewController::rowText(r.card), r.text) << r.name;

    // The word has to be the whole expiry, in any of these three spellings: "Card Expired" is
    // there to rule out a search inside the text. A missing expiry counts as not expired. The
    // first pair spells out its type because the braced entries after it take theirs from it.
    for (const auto& [expiry, expired] : {std::pair<std::optional<std::string>, bool>{"Expired", true},
                                          {"EXPIRED", true},
                                          {"expired", true},
                                          {"Card Expired", false},
                                          {"12/2030", false},
                                          {std::nullopt, false}}) {
        VaultSettingList c;
        c.customer_card_expiry = expiry;
        EXPECT_EQ(SavedCardViewController::isCardExpired(c), expired) << expiry.value_or("<none>");
    }
}

// Lays out the list and the CVV sheet in a bare window, with the cards handed over directly and no
// checkout started. That lets one test go through every language without a round of requests for
// each.
class SavedCardRowTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        // The fonts have to be registered before the first layout, because the tests measure texts
        // and a different font would give different widths and line breaks.
        CustomFontRegistrar::registerBundledFonts();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The language is set through a temporary object and still holds afterwards, so it
        // outlives the test that set it. Without this line a later test would run in the last
        // language of the loop.
        Localization().setLanguage(LanguageCode::english);
        CheckoutFixture::TearDown();
    }
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
};

// A row too long for one line keeps the whole text, the card's last four digits at its end, on as
// many lines as it needs, the row growing with it; the expired mark stays clear of it, the tick and
// the delete control stay beside it in the card frame, and the table is as tall as its rows.
TEST_F(SavedCardRowTest, LongRowsShowTheirWholeTextInEveryLanguage) {
    auto shipped = [](std::string type, std::string number, std::string shortBank, std::string bank,
                      std::string expiry) {
        VaultSettingList c;
        // The number doubles as the id, which works because the numbers below all differ. It has
        // to be copied here, before the same parameter is moved from further down.
        c.customer_card_id = number;
        c.customer_card_type = std::move(type);
        c.customer_card_name = "visa";
        c.customer_card_no = std::move(number);
        c.shortIssuingBank = std::move(shortBank);
        c.customer_card_issuing_bank = std::move(bank);
        c.customer_card_expiry = std::move(expiry);
        return c;
    };
    // The cards the local gateway ships, and banks of 26 characters, expired or not; the last is
    // chosen and shows its EMI row. In Tamil the Saraswat rows take three lines.
    const std::vector<VaultSettingList> cards = {
        shipped("CRDC", "411111XXXXXX1111", "HDFC", "HDFC Bank Ltd", "12/2030"),
        shipped("DBCRD", "510510XXXXXX5100", " ", "ICICI Bank", "06/2029"),
        shipped("CRDC", "371449XXXXX8431", "AMEX", "American Express", "01/2031"),
        shipped("CRDC", "400000XXXXXX0002", "SBI", "SBI", "Expired"),
        shipped("DBCRD", "652150XXXXXX9876", " ", "Jammu and Kashmir Bank Ltd", "Expired"),
        shipped("CRDC", "652150XXXXXX6789", " ", "Jammu and Kashmir Bank Ltd", "12/2030"),
        shipped("CRDC", "608001XXXXXX1111", " ", "Saraswat Co-operative Bank", "Expired"),
        shipped("CRDC", "608002XXXXXX2222", " ", "Saraswat Co-operative Bank", "12/2030"),
    };
    for (LanguageCode language : allLanguageCodes) {
        Localization().setLanguage(language);
        auto list = std::make_shared<SavedCardViewController>();
        window->addSubview(list->view());
        const VaultSettingList& chosen = cards.back();
        // The choice is put in place before the cards are set, so the rows are built with it and
        // the last one gets its tick and EMI row in the first layout.
        list->selectedSavedCell = SavedCardViewController::SelectedSavedCell{
            *chosen.customer_card_name, *chosen.customer_card_no, *chosen.customer_card_id, true, true};
        list->setSavedCards(cards);
        list->view()->layoutIfNeeded();
        // Work that the layout has put on the main queue is finished before any frame is read;
        // otherwise the checks could see heights from halfway through.
        kit::MainQueue::shared().runUntilIdle();
        auto table = list->tableView.lock();
        double rows = 0;
        for (int i = 0; i < int(cards.size()); ++i) {
            const std::string where = std::string(rawValue(language)) + " row " + std::to_string(i);
            auto cell = std::dynamic_pointer_cast<savedCardTableViewCell>(table->cellForRow({0, i}));
            ASSERT_TRUE(cell) << where;
            rows += cell->frame().height();
            auto text = cell->cardNumberLbl.lock();
            const std::string number = *cards[size_t(i)].customer_card_no;
            // The digits come from the end of the number whatever its length: 371449XXXXX8431,
            // with 15 characters, gives 8431. This is checked before the fit, because a text
            // already cut short would pass the fit check without showing the whole row.
            ASSERT_TRUE(text->text().ends_with(" \u2022 " + number.substr(number.size() - 4))) << where;
            EXPECT_TRUE(showsWholeText(*text))
                << where << ": " << text->text() << " in " << frameText(text->frame());
            // The top of this line is the lower limit for the text, the controls and the expired
            // mark, while the EMI row has to start below its bottom edge. One frame thus keeps the
            // two halves of the row apart.
            const kit::Rect border = cell->border.lock()->frame();
            EXPECT_LE(text->frame().maxY(), border.minY()) << where;
            // The controls beside the text, in the card frame's top part and clear of the text.
            auto holder = cell->holderView.lock();
            // The casts bring two different pointer types to one, which the braced list of a range
            // loop needs.
            for (const auto& control : {std::static_pointer_cast<kit::View>(cell->checkBoxBtn.lock()),
                                        std::static_pointer_cast<kit::View>(cell->deleteHolerView.lock())}) {
                const kit::Rect frame = control->frame();
                EXPECT_GE(frame.minY(), 0) << where;
                EXPECT_LE(frame.maxY(), border.minY()) << where;
                EXPECT_FALSE(overlap(frame, text->frame())) << where << ": " << frameText(frame);
            }
            EXPECT_LE(holder->frame().maxY(), cell->frame().height()) << where;
            auto emi = cell->emiPlanHolderView.lock();
            EXPECT_EQ(emi->isHidden(), i != int(cards.size()) - 1) << where;
            if (!emi->isHidden()) {
                EXPECT_GE(emi->frame().minY(), border.maxY()) << where;
                EXPECT_GE(emi->frame().height(), 39.5) << where;
                EXPECT_LE(emi->frame().maxY(), holder->frame().height()) << where;
            }
            auto expired = cell->expiredLbl.lock();
            EXPECT_EQ(expired->isHidden(), !cell->isCardExpired) << where;
            if (expired->isHidden()) continue;
            EXPECT_TRUE(showsWholeText(*expired)) << where << ": " << frameText(expired->frame());
            EXPECT_FALSE(overlap(text->frame(), expired->frame()))
                << where << ": " << frameText(expired->frame());
            EXPECT_LE(expired->frame().maxY(), border.minY()) << where;
        }
        // The constraint and the frame are checked separately: the first shows that the controller
        // added up the row heights correctly, the second that the layout has really applied the
        // sum.
        EXPECT_EQ(list->tableViewHeighConstarint.lock()->constant(), rows) << rawValue(language);
        EXPECT_EQ(table->frame().height(), rows) << rawValue(language);
        // The window stays the same for all languages, so each list is taken out before the next
        // goes in and they do not pile up.
        list->view()->removeFromSuperview();
    }
}

// "Add new card" keeps clear of its arrow and whole, on the usual and on the narrowest phone.
TEST_F(SavedCardRowTest, AddNewCardKeepsClearOfItsArrow) {
    // The screen size belongs to the shared application, so it is kept here and put back after the
    // loops. The checks in between are all EXPECTs; a failing ASSERT would return early and leave
    // later tests on the narrow screen.
    const kit::Size screen = kit::Application::shared().screenSize();
    for (double width : {390.0, 320.0}) {
        kit::Application::shared().setScreenSize(kit::Size{width, screen.height});
        for (LanguageCode language : allLanguageCodes) {
            Localization().setLanguage(language);
            const std::string where = std::string(rawValue(language)) + " at " + std::to_string(int(width));
            auto list = std::make_shared<SavedCardViewController>();
            window->addSubview(list->view());
            list->setSavedCards({card("C1", "visa")});
            list->view()->layoutIfNeeded();
            kit::MainQueue::shared().runUntilIdle();
            auto label = list->addNewCardLbl.lock();
            auto row = list->addNewCardView.lock();
            // The row has to end 16 points before the screen's edge, at 374 on the wide phone and
            // 304 on the narrow one. This also proves that the new width has reached the layout,
            // without which the label checks would say nothing about it.
            EXPECT_EQ(row->frame().maxX(), width - 16) << where;
            EXPECT_TRUE(showsWholeText(*label)) << where << ": " << frameText(label->frame());
            EXPECT_LE(label->frame().maxX(), list->rightArrawImg.lock()->frame().minX()) << where;
            EXPECT_GE(label->frame().minY(), 0) << where;
            EXPECT_LE(label->frame().maxY(), row->frame().height()) << where;
            list->view()->removeFromSuperview();
        }
    }
    kit::Application::shared().setScreenSize(screen);
}

// The saved cards the local gateway ships for the many-saved-cards demo.
std::vector<VaultSettingList> shippedCards() {
    // The cards are read from the gateway's own scenario document rather than copied, so a card
    // changed there is tested here too. Every key read below must be present and hold a string:
    // at() throws on a missing key and get() on another type.
    std::ifstream file(gateway::scenarioDocument("saved-cards/eight-cards"));
    const auto document = nlohmann::json::parse(file);
    std::vector<VaultSettingList> cards;
    for (const auto& entry :
         document.at(optionsPath).at("body").at("data").at("PaymentOptions").at("vaultSettingList")) {
        VaultSettingList c;
        const auto text = [&entry](const char* key) { return entry.at(key).get<std::string>(); };
        c.customer_card_id = text("customer_card_id");
        c.customer_pay_opt_type = text("customer_pay_opt_type");
        c.customer_card_type = text("customer_card_type");
        c.customer_card_name = text("customer_card_name");
        c.customer_card_no = text("customer_card_no");
        c.customer_card_issuing_bank = text("customer_card_issuing_bank");
        c.customer_card_expiry = text("customer_card_expiry");
        c.shortIssuingBank = text("shortIssuingBank");
        cards.push_back(std::move(c));
    }
    return cards;
}

// Initials over their round logo holder: whole on their one line, the holder still a 40-point circle,
// and every view around them up to their list or scroll view holding all of their ink (the holder
// clips a logo, never the initials). Returns whether the initials are shown.
bool expectWholeInitials(const kit::Label& initials, const kit::View& holder, const std::string& where) {
    // Hidden initials are no failure, as the bank then shows its logo. The caller learns of it
    // through the result and skips its own overlap checks.
    if (initials.isHidden()) return false;
    EXPECT_FALSE(initials.text().empty()) << where;
    EXPECT_TRUE(showsWholeText(initials))
        << where << ": " << initials.text() << " in " << frameText(initials.frame());
    EXPECT_EQ(holder.frame().width(), 40) << where;
    EXPECT_EQ(holder.frame().height(), 40) << where;
    // A corner radius of half the side, 20 of 40, is what makes the holder a circle; a holder
    // stretched to fit wide initials would fail here or in the two size checks above.
    EXPECT_EQ(holder.cornerRadius(), 20) << where;
    // The check goes by the area the letters cover, not by the label's frame. The rectangle is in
    // the coordinates of the label's superview, which is why the conversion below starts from
    // there.
    const kit::Rect ink = textfit::inkOf(initials);
    for (auto around = initials.superview(); around && !dynamic_cast<const kit::ScrollView*>(around.get());
         around = around->superview()) {
        // A view that does not clip cannot cut the letters off, so only clipping ones are
        // measured. As an example, ink 46 points wide centred in the 40-point holder would run
        // from -3 to 43 and fail if the holder clipped.
        if (!around->clipsToBounds()) continue;
        const kit::Point at = initials.superview()->convert(kit::Point{ink.minX(), ink.minY()}, around.get());
        // The visible part of a view starts at its bounds origin, which is not zero once its
        // content has been moved, so the origin goes into the rectangle that the ink is compared
        // with.
        const kit::Point origin = around->boundsOrigin();
        const kit::Rect shown(origin.x, origin.y, around->frame().width(), around->frame().height());
        EXPECT_TRUE(textfit::contains(shown, kit::Rect(at.x, at.y, ink.width(), ink.height())))
            << where << ": " << initials.text() << " at "
            << frameText(kit::Rect(at.x, at.y, ink.width(), ink.height())) << " clipped by "
            << around->kindName() << " #" << around->identifier() << " " << frameText(shown);
    }
    return true;
}

// Every shipped card's initials, in the list and on its CVV sheet, read whole in each of the eight
// languages: in Tamil the card type's syllables make them wider than their 40-point circle.
TEST_F(SavedCardRowTest, EveryShippedCardsInitialsShowWholeInTheListAndOnItsCvvSheet) {
    const std::vector<VaultSettingList> cards = shippedCards();
    ASSERT_EQ(cards.size(), 8u);
    for (LanguageCode language : allLanguageCodes) {
        Localization().setLanguage(language);
        auto list = std::make_shared<SavedCardViewController>();
        window->addSubview(list->view());
        list->setSavedCards(cards);
        list->view()->layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        auto table = list->tableView.lock();
        int shown = 0;
        for (int i = 0; i < int(cards.size()); ++i) {
            const std::string where = std::string(rawValue(language)) + " row " + std::to_string(i);
            auto cell = std::dynamic_pointer_cast<savedCardTableViewCell>(table->cellForRow({0, i}));
            ASSERT_TRUE(cell) << where;
            auto initials = cell->logoNameLbl.lock();
            if (!expectWholeInitials(*initials, *cell->bankImgHolderV.lock(), where)) continue;
            ++shown;
            // Clear of the tick and of the row's text beside them.
            const kit::Rect ink = textfit::inkOf(*initials);
            // The initials lie inside the round holder, while the tick and the row's text are
            // placed in the row's holder view. Their frames can be compared only after the ink has
            // been converted to that view.
            const kit::Point at = cell->bankImgHolderV.lock()->convert(kit::Point{ink.minX(), ink.minY()},
                                                                       cell->holderView.lock().get());
            const kit::Rect inRow(at.x, at.y, ink.width(), ink.height());
            EXPECT_FALSE(overlap(inRow, cell->checkBoxBtn.lock()->frame()))
                << where << ": " << frameText(inRow);
            EXPECT_FALSE(overlap(inRow, cell->cardNumberLbl.lock()->frame()))
                << where << ": " << frameText(inRow);
        }
        // Rows with a logo are skipped above, so without a lower limit the test would also pass if
        // no row showed any initials at all.
        EXPECT_GE(shown, 5) << rawValue(language) << ": the shipped banks without a logo show their initials";
        list->view()->removeFromSuperview();

        // Inside this loop the name card means the shipped card and hides the helper function
        // card().
        for (const auto& card : cards) {
            const std::string where = std::string(rawValue(language)) + " sheet of " + *card.customer_card_no;
            auto sheet = std::make_shared<InternationalCardViewController>();
            // The card and its label are set before the view is first asked for, so that they are
            // there when the view loads and fills its labels.
            sheet->savedCardData = card;
            sheet->saveCardName = SavedCardViewController::rowText(card);
            window->addSubview(sheet->view());
            sheet->view()->layoutIfNeeded();
            auto initials = sheet->logoNameLbl.lock();
            if (expectWholeInitials(*initials, *sheet->bankImgHolderV.lock(), where)) {
                const kit::Rect frame = initials->frame();
                const kit::Rect holder = sheet->bankImgHolderV.lock()->frame();
                // Adding the holder's origin moves the label's frame from the holder's coordinates
                // to those of the view around it, where the bank name lies. The whole frame is
                // used here, not just the ink.
                const kit::Rect inCard(holder.minX() + frame.minX(), holder.minY() + frame.minY(),
                                       frame.width(), frame.height());
                EXPECT_FALSE(overlap(inCard, sheet->bankNameLbl.lock()->frame()))
                    << where << ": " << frameText(inCard);
            }
            sheet->view()->removeFromSuperview();
        }
    }
}

// Runs a full checkout against the local gateway. Each test has to call start() first: it opens
// the checkout with the given cards and sets list, which choose() and row() use without a check of
// their own.
class SavedCardsTest : public PayingFixture {
  protected:
    // An ASSERT can stand only in a function that returns nothing, so the list controller reaches
    // the tests through a member instead of a return value.
    void start(std::vector<VaultSettingList> cards) {
        nlohmann::json vault = nlohmann::json::array();
        for (const auto& c : cards) {
            // A field the card lacks is left out of the reply.
            nlohmann::json entry = nlohmann::json::object();
            auto put = [&entry](const char* key, const std::optional<std::string>& value) {
                if (value) entry[key] = *value;
            };
            put("customer_card_id", c.customer_card_id);
            put("customer_pay_opt_type", c.customer_pay_opt_type);
            put("customer_card_type", c.customer_card_type);
            put("customer_card_name", c.customer_card_name);
            put("customer_card_no", c.customer_card_no);
            put("customer_card_issuing_bank", c.customer_card_issuing_bank);
            put("customer_token", c.customer_token);
            put("binCountry", c.binCountry);
            put("shortIssuingBank", c.shortIssuingBank);
            put("customer_card_expiry", c.customer_card_expiry);
            vault.push_back(entry);
        }
        nlohmann::json settings = plainSettings();
        settings["orderReturnUrl"] = gateway.origin() + "/merchant/return";
        // Both replies must be in place before startCheckout(), whose requests they answer. The
        // cards travel through the options reply, so the tests also cover how the checkout reads
        // them.
        gateway.setDefault(settingsPath, Reply::json(settingsReply(settings)));
        gateway.setDefault(optionsPath,
                           Reply::json(optionsReply(plainOptionMap(), {{"vaultSettingList", vault}})));
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        // The list controller is picked up after the card option has been selected, since this is
        // the step that brings the saved cards up.
        screen->paymentOptionSelected(std::string(optionCode::cardPair));
        list = screen->cardFlow().savedCardVC;
        ASSERT_TRUE(list);
    }
    // Runs the main queue until the condition holds or hangSeconds have passed, and returns false
    // in the second case. Afterwards it lets the gateway settle and empties the queue in either
    // case, so that the effects of the awaited event are complete when the test goes on to check
    // them.
    bool waitFor(const std::function<bool()>& done) {
        const bool ok = kit::MainQueue::shared().runUntil(done, hangSeconds);
        waitUntilSettled(gateway);
        kit::MainQueue::shared().runUntilIdle();
        return ok;
    }
    // Bodies of the requests the gateway has received for one operation, in the order it lists
    // them. The tests count them to prove that something was, or was not, asked.
    std::vector<std::string> bodies(const std::string& operation) const {
        std::vector<std::string> out;
        for (const auto& r : gateway.requests(std::string(gateway::Gateway::apiBase) + operation))
            out.push_back(r.body);
        return out;
    }
    // Picks the row and runs until its charge has been asked for and answered.
    void choose(int row) {
        // The count is taken before the tap, so the wait is for one more charge than before and
        // choose() can be called repeatedly. The row has to be one that accepts the tap: an
        // expired card asks for no charge and the wait would run out.
        const size_t charges = bodies("/getchargeToCustomer").size();
        list->didSelectRow(row);
        ASSERT_TRUE(waitFor([&] { return bodies("/getchargeToCustomer").size() == charges + 1; }));
    }
    // The cell is fetched anew on each call, because the table reuses its cells and a kept pointer
    // could show another card after a reload.
    std::shared_ptr<savedCardTableViewCell> row(int index) const {
        return std::dynamic_pointer_cast<savedCardTableViewCell>(
            list->tableView.lock()->cellForRow({0, index}));
    }
    std::shared_ptr<SavedCardViewController> list;
};

// The three cards cover a debit card with a known bank, an expired card, and a card whose bank has
// no logo. The steps build on each other: the choice made in the middle has to survive the
// deletion that follows it.
TEST_F(SavedCardsTest, TheListShowsARowPerCardAndTakesTheCustomersTaps) {
    auto debit = card("C1", "visa");
    debit.customer_card_type = "DBCRD";
    auto other = card("C3", "mastercard");
    other.shortIssuingBank = " ";
    other.customer_card_issuing_bank = "Axis Bank";
    start({debit, card("C2", "visa", "Expired"), other});
    kit::MainQueue::shared().runUntilIdle();
    auto table = list->tableView.lock();
    ASSERT_EQ(table->numberOfRows(0), 3);
    EXPECT_EQ(row(0)->cardNumberLbl.lock()->text(), "HDFC " + localized("DEBIT_CARD") + " \u2022 1111");
    // Without a logo file the bank shows as the initials of the row text before the bullet.
    EXPECT_EQ(row(2)->logoNameLbl.lock()->text(), "ABC");
    EXPECT_FALSE(row(2)->logoNameLbl.lock()->isHidden());
    // The table is as high as its rows, so the "add new card" row sits right under the last card.
    EXPECT_EQ(list->tableViewHeighConstarint.lock()->constant(), 3 * savedCardTableViewCell::rowHeight);

    // The expired row shows its mark, keeps its delete control and ignores a tap.
    EXPECT_TRUE(row(1)->isCardExpired);
    EXPECT_FALSE(row(1)->expiredLbl.lock()->isHidden());
    EXPECT_FALSE(row(1)->checkBoxBtn.lock()->isUserInteractionEnabled());
    EXPECT_FALSE(row(1)->deleteHolerView.lock()->isHidden());
    EXPECT_EQ(runScript("select tableView 1\n"), "");
    // The ignored tap is seen through what does not happen: no row becomes selected and no check
    // goes to the gateway.
    EXPECT_FALSE(list->selectedIndexPath);
    EXPECT_TRUE(bodies("/checkCvvLessMid").empty());

    // A tap on a card chooses it: ticked, framed in the app colour, without its delete control.
    EXPECT_EQ(runScript("select tableView 2\n"), "");
    ASSERT_TRUE(waitFor([&] { return list->selectedSavedCell.has_value(); }));
    EXPECT_EQ(bodies("/checkCvvLessMid").size(), 1u);
    EXPECT_EQ(list->selectedSavedCell->cardId, "C3");
    EXPECT_TRUE(row(2)->checkBoxBtn.lock()->isSelected());
    EXPECT_TRUE(row(2)->deleteHolerView.lock()->isHidden());
    EXPECT_FALSE(row(0)->checkBoxBtn.lock()->isSelected());
    EXPECT_FALSE(row(0)->deleteHolerView.lock()->isHidden());
    // Choosing a card that needs its CVV puts the sheet over the list. It is removed here so that
    // the next steps work with the list alone.
    removeChildScreen(screen->cardFlow(), &CardFlow::internationalVC);

    // A row's delete control deletes that card; the rows follow the shorter list.
    EXPECT_EQ(runScript("tap tableView#0/deleteBtn\n"), "");
    ASSERT_TRUE(waitFor([&] { return list->savedCardArray.size() == 2; }));
    // The ampersands on both sides make this match the whole id; C1 followed by another digit
    // would not pass.
    EXPECT_NE(bodies("/deleteCustomerCard").back().find("&customerCardId=C1&"), std::string::npos);
    EXPECT_EQ(table->numberOfRows(0), 2);
    // The row that showed the deleted card now shows the expired one; the next one the chosen card.
    EXPECT_TRUE(row(0)->isCardExpired);
    // The choice follows the card and not the row number: C3 was chosen in row 2 and has moved up
    // to row 1.
    EXPECT_TRUE(row(1)->checkBoxBtn.lock()->isSelected());

    // A list without the expired card: the reused cell takes taps again.
    list->setSavedCards({card("C4", "visa"), other});
    EXPECT_FALSE(row(0)->isCardExpired);
    EXPECT_TRUE(row(0)->checkBoxBtn.lock()->isUserInteractionEnabled());
    EXPECT_TRUE(row(0)->expiredLbl.lock()->isHidden());

    // "Add new card" leads to card entry.
    EXPECT_EQ(runScript("tap addNewcardBtn\n"), "");
    EXPECT_TRUE(screen->containerView.lock()->viewWithTag(209));
}

TEST_F(SavedCardsTest, TheCvvLessCheckSendsTheCardAndOnlyForAUsableCard) {
    auto plain = card("C1", "visa");
    // A missing country still has to appear in the request, as a binCountry field without a value
    // at the very end, instead of being left out.
    plain.binCountry.reset();
    start({plain, card("C2", "visa", "EXPIRED"), card("C3", "visa", std::nullopt)});
    choose(0);
    ASSERT_EQ(bodies("/checkCvvLessMid").size(), 1u);
    EXPECT_EQ(bodies("/checkCvvLessMid")[0], prefix + "&regId=" + screen->session().order().merchantId +
                                                 "&orderId=" + screen->session().order().orderId +
                                                 "&paymentOption=OPTCRDC&cardName=visa&cardType=CRDC"
                                                 "&accountSi=&emiPlanId=&binCountry=");
    // An expired row ignores the tap; a card without expiry is priced as "N" without asking.
    list->didSelectRow(1);
    kit::MainQueue::shared().runUntilIdle();
    // The tap on the expired row also leaves the earlier choice alone, so row 0 is still the
    // selected one.
    EXPECT_EQ(list->selectedIndexPath->row, 0);
    choose(2);
    // The count stays at one although choose() has just seen a new charge: the card without expiry
    // went straight to its charge, without a check.
    EXPECT_EQ(bodies("/checkCvvLessMid").size(), 1u);
    EXPECT_EQ(list->selectedSavedCell->cardId, "C3");
    EXPECT_EQ(list->selectedSavedCell->cvvLess, false);
}

TEST_F(SavedCardsTest, TheAnswerDecidesBetweenPayingAtOnceAndTheCvvSheet) {
    // Just the first reply allows paying without the CVV: its code is the number 0 and its value
    // the letter y. Each of the others breaks one condition, with a number for the letter, a code
    // of 1, or a code sent as text, and must lead to the sheet.
    const struct {
        const char* name;
        std::string reply;
        bool cvvLess;
    } cases[] = {
        {"y under code 0", R"({"code": 0, "data": {"isCvvLessMidAllocated": "y"}})", true},
        {"the number 1", R"({"code": 0, "data": {"isCvvLessMidAllocated": 1}})", false},
        {"code 1", R"({"code": 1, "data": {"isCvvLessMidAllocated": "Y"}})", false},
        {"code as text", R"({"code": "0", "data": {"isCvvLessMidAllocated": "Y"}})", false},
    };
    start({card("C1", "visa"), card("C2", "visa")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the payment page that the previous case has opened, so that each case starts from
        // the list. In the first case there is none yet.
        screen->paymentWebViewHost().closePaymentWebView();
        // The reply has to be queued before choose(), which sends the check. Each case sends one
        // check and so uses up its own reply.
        gateway.enqueue(std::string(gateway::Gateway::apiBase) + "/checkCvvLessMid", Reply::json(c.reply));
        choose(1);
        ASSERT_TRUE(list->selectedSavedCell);
        EXPECT_EQ(list->selectedSavedCell->cardId, "C2");
        EXPECT_EQ(list->selectedSavedCell->cvvLess, c.cvvLess);
        // The CVV sheet follows the charge only for a card that needs its CVV.
        EXPECT_EQ(screen->cardFlow().internationalVC != nullptr, !c.cvvLess);
        // Counted before paying, so that the wait below ends with this case's transaction and not
        // with one from an earlier case.
        const size_t before = gateway.transactions().size();
        if (c.cvvLess) {
            screen->cardFlow().payWithSavedCard();
        } else {
            auto sheet = screen->cardFlow().internationalVC;
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->saveCardName, SavedCardViewController::rowText(card("C2", "visa")));
            // The sheet sets the text itself; a fourth digit is refused.
            sheet->cvvTF.lock()->type("4567");
            EXPECT_EQ(sheet->cvvTF.lock()->text(), "456");
            kit::MainQueue::shared().runUntilIdle();
            ASSERT_TRUE(sheet->payBtn.lock()->tap());
        }
        ASSERT_TRUE(waitFor([&] { return gateway.transactions().size() == before + 1; }));
        const auto transaction = gateway.transactions().back();
        EXPECT_EQ(transaction.problem, "");
        // The last four digits of C2's number, 411111XXXXXX2111, prove that the chosen card was
        // charged and not the first in the list.
        EXPECT_EQ(transaction.cardNumber, "2111");
        // A CVV-less payment sends the CVV field empty, which the gateway reads as no CVV.
        if (c.cvvLess) {
            EXPECT_EQ(transaction.field("cvv_number"), "");
            EXPECT_EQ(transaction.cvv, std::nullopt);
        } else {
            EXPECT_EQ(transaction.cvv, "456");
        }
        const std::string form = gateway.requests("/transaction/initTrans").back().body;
        // Searching for the three fields in one piece also fixes their order and that nothing
        // stands between them.
        EXPECT_NE(form.find("&payment_option=OPTCRDC&card_type=CRDC&card_name=visa&"), std::string::npos)
            << form;
        EXPECT_NE(form.find("&currency=INR&"), std::string::npos) << form;
        // A sheet left over from this case would satisfy the next case's check for a sheet even if
        // no new one had opened.
        removeChildScreen(screen->cardFlow(), &CardFlow::internationalVC);
    }
}

TEST_F(SavedCardsTest, DeletionKeepsTheCardOnFailureAndLeadsToCardEntryWhenNoneRemain) {
    start({card("C1", "visa"), card("C2", "visa")});
    const std::string path = std::string(gateway::Gateway::apiBase) + "/deleteCustomerCard";
    // Code 1 refuses the deletion. The reply is queued for a single request, so the next attempt
    // gets the gateway's usual answer and succeeds.
    gateway.enqueue(path, Reply::json(R"({"code": 1, "messageDesc": ""})"));
    list->deleteCard(0);
    ASSERT_TRUE(waitFor([&] { return screen->presentedViewController() != nullptr; }));
    EXPECT_EQ(bodies("/deleteCustomerCard")[0],
              prefix + "&regId=" + screen->session().order().merchantId +
                  "&customerCardId=C1&customerIdVault=" + baseOrder().customerId.value_or(""));
    auto alert = std::dynamic_pointer_cast<kit::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Unable to delete the Customer card.");
    ASSERT_TRUE(alert->tapButton(localized("OKAY")));
    EXPECT_EQ(list->savedCardArray.size(), 2u);

    list->deleteCard(0);
    ASSERT_TRUE(waitFor([&] { return screen->session().optionLists().saveCardArray.size() == 1; }));
    // The list controller and the session each hold the cards, and both have to lose the deleted
    // one; a difference would show a card that the checkout no longer has.
    EXPECT_EQ(list->savedCardArray, screen->session().optionLists().saveCardArray);
    // Row 0 again, but now it is C2, which moved up when C1 was deleted. With it the last card
    // goes, and card entry takes the place of the list.
    list->deleteCard(0);
    ASSERT_TRUE(waitFor([&] { return screen->session().optionLists().saveCardArray.empty(); }));
    auto container = screen->containerView.lock();
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->viewWithTag(209));
    // viewIfLoaded() is asked because view() could load the view again and so undo what is being
    // checked.
    EXPECT_EQ(list->viewIfLoaded(), nullptr);
}

TEST_F(SavedCardsTest, ACardDeletedWhileTheListIsHiddenLeavesTheCheckoutsCards) {
    start({card("C1", "visa"), card("C2", "visa")});
    screen->cardFlow().showCardEntryFromSavedCards();
    // The deletion goes by card id through the flow and not by row, since the list is no longer on
    // screen. The session's cards must still be updated, or the deleted card would come back with
    // the next list.
    screen->cardFlow().deleteCustomerCard("C1");
    ASSERT_TRUE(waitFor([&] { return screen->session().optionLists().saveCardArray.size() == 1; }));
    EXPECT_EQ(screen->session().optionLists().saveCardArray[0].customer_card_id, "C2");
}

TEST_F(SavedCardsTest, TheSheetNeedsTheBrandsCvvLengthAndClosesOnlyFromTheDimmedArea) {
    start({card("C1", "visa")});
    // The brand is recognised whatever its case and despite blanks around it, so " AMEX " needs
    // four digits like "amex". The other two names take three.
    for (const auto& [name, length] : {std::pair{"amex", 4}, {" AMEX ", 4}, {"visa", 3}, {"", 3}}) {
        SCOPED_TRACE(name);
        screen->cardFlow().showInternationalCard(card("C1", name), "label");
        auto sheet = screen->cardFlow().internationalVC;
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->cvvLength, length);
        auto field = sheet->cvvTF.lock();
        auto pay = sheet->payBtn.lock();
        // A paste with a letter in it is refused as a whole. Were the 1 kept, a Visa sheet would
        // be complete after two typed digits and the loop's third check for a disabled button
        // would fail.
        EXPECT_FALSE(field->paste("1a"));
        // The button is checked before each digit: for a length of three it must be disabled with
        // zero, one and two digits in the field, and enabled only after the third.
        for (int typed = 1; typed <= length; ++typed) {
            EXPECT_FALSE(pay->isEnabled());
            EXPECT_EQ(pay->alpha(), 0.5);
            field->type("7");
        }
        EXPECT_TRUE(pay->isEnabled());
        EXPECT_EQ(pay->alpha(), 1.0);
        field->deleteBackward();
        EXPECT_FALSE(pay->isEnabled());
        removeChildScreen(screen->cardFlow(), &CardFlow::internationalVC);
    }

    screen->cardFlow().showInternationalCard(card("C1", "visa"), "label");
    // This pointer keeps the sheet alive after the flow has let go of it, so its view can still be
    // examined at the end.
    auto sheet = screen->cardFlow().internationalVC;
    EXPECT_FALSE(kit::simulateTap(sheet->holderView.lock()));
    EXPECT_FALSE(kit::simulateTap(sheet->cvvTF.lock()));
    EXPECT_TRUE(sheet->isTouchOnOwnView(sheet->view().get()));
    EXPECT_TRUE(screen->cardFlow().internationalVC);
    EXPECT_TRUE(kit::simulateTap(sheet->view()));
    // The sheet slides out before it is removed, and the two waits close in on that moment: after
    // 0.29 seconds it is still there, and after 0.31 in total it is gone.
    kit::MainQueue::shared().runFor(0.29);
    EXPECT_TRUE(screen->cardFlow().internationalVC);
    kit::MainQueue::shared().runFor(0.02);
    EXPECT_FALSE(screen->cardFlow().internationalVC);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
}

TEST_F(SavedCardsTest, TheSheetLabelsItsCardAndMakesRoomForTheKeyboard) {
    start({card("C1", "visa")});
    // Without a row label the masked number names the card; the bundle's logo stands for the bank.
    screen->cardFlow().showInternationalCard(card("C1", "visa"), "");
    auto sheet = screen->cardFlow().internationalVC;
    EXPECT_EQ(sheet->bankNameLbl.lock()->text(), "411111XXXXXX1111");
    EXPECT_FALSE(sheet->bankImageV.lock()->isHidden());
    EXPECT_TRUE(sheet->logoNameLbl.lock()->isHidden());
    EXPECT_EQ(sheet->headerLbl.lock()->text(), localized("SAVED_CARD"));
    removeChildScreen(screen->cardFlow(), &CardFlow::internationalVC);
    // A bank without a logo shows the initials of the label before its bullet.
    auto unknown = card("C1", "visa");
    unknown.shortIssuingBank = "Zeta";
    screen->cardFlow().showInternationalCard(unknown, "Zeta Credit Card \u2022 1111");
    // Each call to showInternationalCard() brings up a new sheet, so the pointer has to be read
    // again; the old one still refers to the sheet removed above.
    sheet = screen->cardFlow().internationalVC;
    // One letter comes from each word before the bullet: Zeta, Credit and Card give ZCC, and the
    // digits after it add nothing.
    EXPECT_EQ(sheet->logoNameLbl.lock()->text(), "ZCC");
    EXPECT_TRUE(sheet->bankImageV.lock()->isHidden());

    auto scroll = sheet->scrollView.lock();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(kit::keyboardDidShowNotification);  // no end frame: nothing changes
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    // The frame starts at 544 and is 300 high, and the inset has to equal that height, so that the
    // content can be scrolled clear of the keyboard.
    center.post(kit::keyboardDidShowNotification,
                {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 544, 390, 300)}});
    EXPECT_EQ(scroll->contentInset().bottom, 300);
    center.post(kit::keyboardWillHideNotification);
    EXPECT_EQ(scroll->contentInset().bottom, 0);

    // The close button slides the sheet away like a tap on the dimmed area.
    ASSERT_TRUE(sheet->closeBtn.lock()->tap());
    // Just past the end of the slide, as with the tap on the dimmed area, after which the flow
    // must have dropped the sheet.
    kit::MainQueue::shared().runFor(0.31);
    EXPECT_FALSE(screen->cardFlow().internationalVC);
}

}  // namespace
}  // namespace korvanta::testing
