// Tests of the one-click address lists and the address sheet, driven through the address-list flow
// against a recording context: the rows and their texts, adding and editing through the sheet in each
// mode, the field tests that keep the sheet open, the slide-down, and the editability setting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/FakeFlowContext.h"
#include "Golden.h"
#include "TextFit.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Window.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Customer/EditOneClickAddrController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

// These are the order values that the tests expect on rows built without a saved record. Billing
// and delivery differ in name, street, city, state, zip and phone, so a row's text tells which
// block it was built from. Only billing has an e-mail, which is why a delivery row's contact line
// ends after the phone.
MerchantSettings addressSettings() {
    MerchantSettings s;
    s.settingBillingAddr = "Y";
    s.settingShippingAddr = "Y";
    s.billing_name = "Order Billing";
    s.billing_address = "1 Order Street";
    s.billing_city = "Pune";
    s.billing_state = "Maharashtra";
    s.billing_zip = "411001";
    s.billing_country = "India";
    s.billing_tel = "9000000001";
    s.billing_email = "order@example.com";
    s.delivery_name = "Order Delivery";
    s.delivery_address = "2 Delivery Lane";
    s.delivery_city = "Nashik";
    // It differs from the billing state on purpose: a delivery row that took its state from the
    // billing block would read Maharashtra and fail.
    s.delivery_state = "Goa";
    s.delivery_zip = "422001";
    s.delivery_country = "India";
    s.delivery_tel = "9000000002";
    s.countryList = std::vector<Country>{{"91", "India", "IN"}, {"44", "United Kingdom", "GB"}};
    return s;
}

// A signed-in customer with a complete address, which is what makes the profile itself row 0 of
// the billing list. Name, e-mail, mobile, street, city and zip differ from the order's, so the two
// sources can't be mixed up. Tests that need the fallback rows reset customerAddress on their
// copy.
CustomerDTO profile() {
    CustomerDTO p;
    p.customerID = 77;
    p.customerName = "Asha Rao";
    p.customerEmail = "asha@example.com";
    p.customerMobile = "9876543210";
    p.customerAddress = "5 Hill Road";
    p.customerCity = "Mumbai";
    p.customerZip = "400001";
    p.customerState = "Maharashtra";
    p.customerCountry = "India";
    p.customerMobileVerified = "Y";
    return p;
}

// Builds one saved record whose id shows in its address, so id 2 reads "Flat 2". An absent phone
// and an empty one are different inputs: the shipping list shows "+91 " for the first and nothing
// for the second.
CustomerAddressList saved(int64_t id, const std::string& name, std::optional<std::string> phone) {
    CustomerAddressList a;
    a.customerID = 77;
    a.addrID = id;
    a.addrType = "HOME";
    a.addrCustomerName = name;
    a.addrAddress = "Flat " + std::to_string(id);
    a.addrCity = "Delhi";
    a.addrState = "Delhi";
    a.addrZip = "110001";
    a.addrCountry = "India";
    a.addrPhone = std::move(phone);
    // Only id 2 is marked as default. Tests that save it in a later place can thus show that the
    // mark doesn't move the selection.
    a.addrDefault = id == 2 ? "Y" : "N";
    return a;
}

// Drives the real flow against a recording context. The flow owns the two list controllers and the
// sheet, and the helpers below hand out plain references into them, so such a reference is good
// only while the flow still holds that controller.
class AddressListTest : public testing::CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        // The settings have to be in place before the session takes its values, as the next
        // statement dereferences them. A test that changes a setting afterwards changes this
        // global, not the values already taken from it.
        currentMerchantSettings = addressSettings();
        // The checkout's billing and delivery values start as the merchant's, as a settings reply sets them.
        context.session().customer().takeMerchantValues(*currentMerchantSettings);
        window->makeKeyAndVisible();
        window->addSubview(context.checkout->view());
    }
    // The flow is a member and is destroyed only after TearDown has returned. Dropping the
    // controllers here makes them go before the base fixture takes down what it set up.
    void TearDown() override {
        flow->billingAddressListVC.reset();
        flow->shippingAddressListVC.reset();
        flow->editAddressVC.reset();
        CheckoutFixture::TearDown();
    }
    // Writes the signed-in record straight into the global instead of running a login. Each test
    // that opens a list calls it first, because the rows are made from this record. Either part
    // may be absent, which selects the rows made of the order's own values.
    void signIn(std::optional<CustomerDTO> dto, std::optional<std::vector<CustomerAddressList>> addresses) {
        VerifyOneClickModel record;
        record.code = 0;
        record.customerDTO = std::move(dto);
        record.customerAddressList = std::move(addresses);
        oneClickCustomer = record;
    }
    // Opens the list through the flow and returns the controller the flow now holds. The language
    // loops reset that pointer at the end of each round, after which the returned reference must
    // not be used.
    OneClickBillingAddrController& billingList() {
        flow->showBillingAddressList();
        return *flow->billingAddressListVC;
    }
    // Goes straight to the shipping list without proceed, so no billing choice is stored on the
    // way. Whether its rows can be edited depends on the billing box, so tests that need Add New
    // or editing tick that box first.
    OneClickShippingAddrController& shippingList() {
        flow->showShippingAddressList();
        return *flow->shippingAddressListVC;
    }
    // The three lines of each visible row of a list's table.
    template <class Cell>
    static std::vector<std::vector<std::string>> rows(const std::shared_ptr<kit::TableView>& table) {
        // Cells of another class are skipped, so asking for the wrong Cell gives an empty result
        // and a failed comparison instead of a crash. Rows outside the visible part are not listed
        // either.
        std::vector<std::vector<std::string>> out;
        for (const auto& cell : table->visibleCells()) {
            auto row = std::dynamic_pointer_cast<Cell>(cell);
            if (!row) continue;
            out.push_back({row->nameLbl.lock()->text(), row->addressLbl.lock()->text(),
                           row->mobileAndEmailLbl.lock()->text()});
        }
        return out;
    }
    template <class Cell>
    static std::shared_ptr<Cell> cell(const std::shared_ptr<kit::TableView>& table, int row) {
        // Gives null when the table has no such row or its cell is of another class. Callers that
        // dereference the result at once rely on the row being there.
        return std::dynamic_pointer_cast<Cell>(table->cellForRow({0, row}));
    }
    // Reads the flow's pointer on each call, so it follows whichever sheet is open now. It may be
    // called only between opening a sheet and the end of its slide-down, when the flow drops the
    // controller.
    EditOneClickAddrController& sheet() { return *flow->editAddressVC; }
    // A field's own type() appends, so a prefilled field is cleared first; without that, "Thane"
    // typed over "Mumbai" would give "MumbaiThane".
    static void type(const std::weak_ptr<UITextFieldX>& field, const std::string& text) {
        auto f = field.lock();
        f->clear();
        f->type(text);
    }
    // Fills the fields that a new address needs but leaves the mobile alone, since the billing
    // modes hide it. The six-digit zip asks the context for a lookup, which the fake keeps until a
    // test answers it, so the city and state typed afterwards stand.
    void fillValidAddress() {
        type(sheet().nameTF, "New Person");
        type(sheet().addressTF, "9 New Street");
        type(sheet().zipCodeTF, "560001");
        type(sheet().cityTF, "Bengaluru");
        type(sheet().stateTF, "Karnataka");
        type(sheet().countryTF, "India");
    }
    // Sends the button's action directly, without a hit test, so it doesn't depend on where the
    // button lies on the screen.
    void tapUpdate() { sheet().updateBtn.lock()->sendActions(kit::ControlEvent::touchUpInside); }
    // Half a second of queue time is enough for the sheet's slide-down to end. Before that the
    // flow still holds the sheet, and afterwards its pointer is empty.
    void settleAnimations() { kit::MainQueue::shared().runFor(0.5); }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    // The flow is built from this context and its links, so the context has to be declared first.
    // Members are destroyed in reverse order, which also lets the flow go before what it refers
    // to.
    testing::FakeFlowContext context;
    std::shared_ptr<AddressListFlow> flow =
        std::make_shared<AddressListFlow>(context, context.addressListLinks());
};

TEST_F(AddressListTest, BillingRowsAreTheProfileAndTheSavedAddressesWithTheirLines) {
    signIn(profile(), std::vector{saved(1, "Ravi", "9811111111"), saved(2, "Meena", std::nullopt)});
    auto& list = billingList();
    auto table = list.tableView.lock();
    EXPECT_EQ(rows<AddressTableViewCell>(table),
              (std::vector<std::vector<std::string>>{
                  {"Asha Rao", "5 Hill Road, Mumbai, 400001, Maharashtra, India",
                   "+91 9876543210   \u25CF asha@example.com"},
                  {"Ravi", "Flat 1, Delhi, 110001, Delhi, India", "+91 9811111111"},
                  {"Meena", "Flat 2, Delhi, 110001, Delhi, India", ""},
              }));
    // The profile itself is row 0; saved rows carry no e-mail and nothing of the saved record's ids.
    EXPECT_EQ(list.billingAddressList[0], profile());
    // A saved row's e-mail is present but empty, while its customer id is absent. Comparisons of
    // whole rows depend on that difference.
    EXPECT_EQ(list.billingAddressList[1].customerEmail, "");
    EXPECT_FALSE(list.billingAddressList[1].customerID);
    // Meena, in row 2, is the record marked as default, and the list still starts on the profile.
    EXPECT_EQ(list.selectedIndex, 0);  // whatever addrDefault says
    EXPECT_TRUE(testing::matchesGolden("address-list-billing", kit::describe(list.view())));
}

// Where an order goes: a long Indian address (city, zip, state and country: four or five lines) and
// the contact line with its e-mail (wider than the row) show whole on both lists, in English and Tamil,
// and two saved addresses that differ only at their ends read apart. Each row is as tall as its lines,
// the rows lie one under the other, the table is as tall as its rows and the room the list keeps under
// them, and the shipping-different box stays under the last row, also when a row grows on an edit.
TEST_F(AddressListTest, LongAddressesAndTheContactLineShowWholeTheRowsAndTableGrowingWithThem) {
    // Registered before any list is built, because the widths and line counts checked below depend
    // on the fonts that the labels are measured with.
    CustomFontRegistrar::registerBundledFonts();
    const std::string street =
        "Flat 1204, 12th Floor, Tower B, Lodha Palava City Phase 2, Kalyan Shilphata Road, opposite Xperia "
        "Mall, Nilje Gaon";
    CustomerDTO rahul = profile();
    rahul.customerName = "Rahul Sharma";
    rahul.customerMobile = "9820012345";
    rahul.customerEmail = "rahul.sharma@example.com";
    rahul.customerAddress = street;
    rahul.customerCity = "Dombivli East";
    rahul.customerZip = "421204";
    auto home = saved(1, "Rahul Sharma", "9820012345");
    home.addrAddress = street;
    home.addrCity = "Dombivli East";
    home.addrZip = "421204";
    home.addrState = "Maharashtra";
    // The copy keeps everything but the id and the zip, so the two addresses read the same up to
    // "421204" and "421201". An address cut short before its zip would make the two rows look
    // alike.
    auto office = home;
    office.addrID = 2;
    office.addrZip = "421201";
    signIn(rahul, std::vector{home, office, saved(3, "Meena", std::nullopt)});
    const std::string contact = "+91 9820012345   \u25CF rahul.sharma@example.com";

    // The first pass may put work on the main queue. Draining the queue and laying out again
    // brings the frames to their final values before they are measured.
    const auto laidOut = [&](kit::View& view) {
        view.layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        view.layoutIfNeeded();
    };
    // Finds labels by identifier rather than by cell class, so the same checks serve both lists
    // although their cells are of different types.
    const auto label = [](kit::TableViewCell& cell, const std::string& id) {
        return std::dynamic_pointer_cast<kit::Label>(cell.viewWithIdentifier(id));
    };
    // The list's rows whole and stacked, its table as tall as they are; the address lines shown.
    const auto expectWholeRows = [&](kit::View& screen, const std::shared_ptr<kit::TableView>& table,
                                     std::vector<std::string>& addresses) {
        laidOut(screen);
        for (const auto& fault : testing::textFaults(screen)) ADD_FAILURE() << fault.line();
        // The caller's vector is reused for several lists, so the addresses of the previous one
        // must go first.
        addresses.clear();
        // Holds the bottom edge of the row before. Each row has to start exactly there, with the
        // first at 0, so gaps and overlaps both fail. After the loop it is the height of all rows
        // together.
        double y = 0;
        for (int r = 0; r < table->numberOfRows(0); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            auto cell = table->cellForRow({0, r});
            // A fatal assertion leaves only this lambda, not the test. The caller then sees fewer
            // addresses than expected and fails on its own size check.
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->frame().minY(), y);
            y = cell->frame().maxY();
            auto holder = cell->viewWithIdentifier("holderView");
            EXPECT_LE(holder->frame().maxY(), cell->bounds().height());
            // The lowest edge reached so far inside the holder. The address starts at 0 or lower,
            // the contact line not above the address's end, and the view after them not above the
            // contact line's end. A row without a contact skips the text check but keeps its place
            // in this order.
            double below = 0;
            for (const char* id : {"addressLbl", "mobileAndEmailLbl"}) {
                auto line = label(*cell, id);
                EXPECT_TRUE(line->text().empty() || testing::showsWholeText(*line))
                    << id << " " << testing::frameText(line->frame());
                EXPECT_GE(line->frame().minY(), below) << id;
                below = line->frame().maxY();
            }
            EXPECT_GE(cell->viewWithIdentifier("gstHolderView")->frame().minY(), below);
            EXPECT_LE(below, holder->bounds().height());
            addresses.push_back(label(*cell, "addressLbl")->text());
        }
        EXPECT_EQ(table->contentSize().height, y);
        // The frame is taller than the content by a fixed 55: rows that end at 400 need a table of
        // 455. This holds on both lists, so a change to that room in either controller has to be
        // made here too.
        EXPECT_EQ(table->frame().height(), y + 55);
    };

    for (LanguageCode language : {LanguageCode::english, LanguageCode::tamil}) {
        SCOPED_TRACE(rawValue(language));
        // The language is set before the lists are opened, so each round builds its controllers
        // with that language's texts.
        Localization().setLanguage(language);
        auto& billing = billingList();
        auto table = billing.tableView.lock();
        laidOut(*billing.view());
        // The premises: the address needs four lines or more, the contact line more than one.
        auto first = cell<AddressTableViewCell>(table, 0);
        ASSERT_TRUE(first);
        auto address = first->addressLbl.lock();
        auto contactLine = first->mobileAndEmailLbl.lock();
        EXPECT_EQ(contactLine->text(), contact);
        EXPECT_GT(contactLine->intrinsicContentSize().width, contactLine->frame().width());
        // Compares the height wrapped to the label's width with the height of one line. Four lines
        // give about 4 times that height and pass, three give about 3 and fail, and the half line
        // between leaves room for rounding. Should a wider row or shorter text break this premise,
        // the checks below would no longer test long addresses.
        EXPECT_GT(address->sizeThatFits(kit::Size{address->frame().width(), 0}).height,
                  3.5 * address->intrinsicContentSize().height);
        std::vector<std::string> shown;
        expectWholeRows(*billing.view(), table, shown);
        // One profile row and three saved ones. Index 0 is the profile, so the two addresses
        // compared next are at 1 and 2. The size is asserted first because reading them from a
        // shorter vector would be out of range.
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_TRUE(shown[1].ends_with("421204, Maharashtra, India") &&
                    shown[2].ends_with("421201, Maharashtra, India"))
            << shown[1] << " / " << shown[2];
        auto box = billing.shippingAddressDiffView.lock();
        EXPECT_GE(box->frame().minY(), table->frame().minY() + table->contentSize().height);

        // The short last row edited to the long address grows, and the table and the box follow it.
        billing.updateAddressIndex = 3;
        // Replaces the row that updateAddressIndex names. No sheet was opened to set the index, so
        // the test sets it to 3, the row of Meena, whose address was short until now.
        billing.replaceAddress(rahul);
        expectWholeRows(*billing.view(), table, shown);
        EXPECT_GE(box->frame().minY(), table->frame().minY() + table->contentSize().height);

        // Ticks the box before the shipping list opens. That list shows only the saved records, so
        // it has three rows where the billing list has four.
        billing.actionForShippingAddrDifferent();
        auto& shipping = shippingList();
        expectWholeRows(*shipping.view(), shipping.shippingTableView.lock(), shown);
        EXPECT_EQ(shown.size(), 3u);
        // Both references taken in this round end here. The next round has to build new lists in
        // its own language instead of finding these.
        flow->billingAddressListVC.reset();
        flow->shippingAddressListVC.reset();
    }
    // The chosen language outlives the temporary object it is set through, so it would carry over
    // into tests that run later in the same process and expect English texts.
    Localization().setLanguage(LanguageCode::english);
}

// In every language the lists' own texts read whole: the shipping-different sentence wraps inside its
// row (it ran past the row and the screen on one line in English and Tamil), and Add New is as wide
// as its title on both lists (the usual width cut it in Bangla, Tamil, Telugu and Kannada), clear of
// the heading beside it.
TEST_F(AddressListTest, TheListsTextsShowWholeInTheirRowsInEveryLanguage) {
    CustomFontRegistrar::registerBundledFonts();
    signIn(profile(), std::vector{saved(1, "Ravi", "9811111111")});
    const double screenWidth = window->frame().width();
    const auto laidOut = [&](kit::View& view) {
        view.layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        view.layoutIfNeeded();
    };
    // The button and the heading may have different parents, so both origins are converted with a
    // null target to be compared in one coordinate space. The heading counts with the width its
    // text needs, not with its frame: at x 16 with 120 of text, the button may start at 136 or
    // later.
    const auto expectTitleWhole = [&](const kit::Button& add, const kit::Label& heading) {
        EXPECT_LE(add.intrinsicContentSize().width, add.frame().width()) << *add.currentTitle();
        const kit::Point addAt = add.convert(kit::Point{0, 0}, nullptr);
        const kit::Point headingAt = heading.convert(kit::Point{0, 0}, nullptr);
        EXPECT_LE(headingAt.x + heading.intrinsicContentSize().width, addAt.x) << heading.text();
        EXPECT_LE(addAt.x + add.frame().width(), screenWidth) << *add.currentTitle();
    };
    for (LanguageCode language : allLanguageCodes) {
        SCOPED_TRACE(rawValue(language));
        Localization().setLanguage(language);
        auto& billing = billingList();
        laidOut(*billing.view());
        auto row = billing.shippingAddressDiffView.lock();
        auto sentence = billing.shippingAddrLbl.lock();
        // Checked first because the frames of a hidden row would say nothing about what the
        // customer sees.
        ASSERT_FALSE(row->isHidden());
        EXPECT_TRUE(testing::showsWholeText(*sentence)) << testing::frameText(sentence->frame());
        const kit::Rect f = sentence->frame();
        EXPECT_TRUE(f.minX() >= 0 && f.minY() >= 0 && f.maxX() <= row->bounds().width() &&
                    f.maxY() <= row->bounds().height())
            << testing::frameText(f) << " in its row " << testing::frameText(row->frame());
        EXPECT_LE(row->convert(kit::Point{row->bounds().width(), 0}, nullptr).x, screenWidth);
        // The row's box takes taps over the whole sentence.
        EXPECT_EQ(billing.shippingAddrBtn.lock()->frame().height(), row->bounds().height());
        expectTitleWhole(*billing.addBtn.lock(), *billing.billingHeaderLbl.lock());

        billing.actionForShippingAddrDifferent();
        auto& shipping = shippingList();
        laidOut(*shipping.view());
        expectTitleWhole(*shipping.addNewBtn.lock(), *shipping.shippingTitleLbl.lock());
        flow->billingAddressListVC.reset();
        flow->shippingAddressListVC.reset();
    }
    Localization().setLanguage(LanguageCode::english);
}

// In every language the address sheet's title reads whole in each of its modes (the billing-and-
// delivery edit title needs two lines in Tamil).
TEST_F(AddressListTest, TheSheetsTitleShowsWholeInEveryModeAndLanguage) {
    CustomFontRegistrar::registerBundledFonts();
    signIn(profile(), std::vector{saved(1, "Ravi", "9811111111")});
    for (LanguageCode language : allLanguageCodes) {
        SCOPED_TRACE(rawValue(language));
        Localization().setLanguage(language);
        auto& billing = billingList();
        // An unticked box leaves the shipping list without editing, and two of the openers below
        // need its edit and add actions.
        billing.actionForShippingAddrDifferent();
        auto& shipping = shippingList();
        // One opener for each mode of the sheet, in this order: editing billing row 0, editing a
        // saved row on the billing list, adding billing, editing shipping and adding shipping.
        // They are closures because only one sheet can be open at a time, and they must all run
        // before the lists they refer to are reset.
        const std::vector<std::function<void()>> openers = {
            [&] {
                billing.editAddress(kit::IndexPath{0, 0});
            },
            [&] {
                billing.editAddress(kit::IndexPath{0, 1});
            },
            [&] { billing.actionForAddNewBtn(); },
            [&] {
                shipping.editAddress(kit::IndexPath{0, 0});
            },
            [&] { shipping.actionForAddNewBtn(); },
        };
        for (const auto& open : openers) {
            open();
            ASSERT_TRUE(flow->editAddressVC);
            sheet().view()->layoutIfNeeded();
            auto title = sheet().titleLbl.lock();
            SCOPED_TRACE(title->text());
            EXPECT_TRUE(testing::showsWholeText(*title)) << testing::frameText(title->frame());
            // A title of two lines has to make the header taller, and the form below has to start
            // under the taller header. Checking the title's text alone would miss a title that
            // runs over the first field.
            EXPECT_LE(title->frame().maxY(), sheet().headerView.lock()->frame().height());
            EXPECT_GE(sheet().scrollView.lock()->frame().minY(), sheet().headerView.lock()->frame().maxY());
            sheet().close();
            // Lets the slide-down end, so that the flow has dropped this sheet before the next
            // opener shows another.
            settleAnimations();
        }
        flow->billingAddressListVC.reset();
        flow->shippingAddressListVC.reset();
        flow->editAddressVC.reset();
    }
    Localization().setLanguage(LanguageCode::english);
}

TEST_F(AddressListTest, WithoutAProfileAddressTheRowsAreTheOrdersBillingAndDeliveryValues) {
    CustomerDTO noAddress = profile();
    // The missing address alone rules the profile out as row 0: the name, mobile and e-mail it
    // still holds don't appear either, and the row is wholly the order's billing values.
    noAddress.customerAddress.reset();
    signIn(noAddress, std::nullopt);
    auto& list = billingList();
    EXPECT_EQ(rows<AddressTableViewCell>(list.tableView.lock()),
              (std::vector<std::vector<std::string>>{
                  {"Order Billing", "1 Order Street, Pune, 411001, Maharashtra, India",
                   "+91 9000000001   \u25CF order@example.com"},
                  {"Order Delivery", "2 Delivery Lane, Nashik, 422001, Goa, India", "+91 9000000002"},
              }));
    EXPECT_FALSE(list.addNewView.lock()->isHidden());
    EXPECT_FALSE(list.shippingAddressDiffView.lock()->isHidden());
}

TEST_F(AddressListTest, ContactAndAddressLinesFollowWhatTheRowHolds) {
    struct Case {
        const char* name;
        std::optional<std::string> mobile, email;
        std::optional<int64_t> isd;
        const char* contact;
    };
    // A missing ISD code counts as 91. The bullet has three spaces before it after a mobile and
    // two when it stands alone. An empty mobile drops the country prefix too, so the last case
    // gives an empty line rather than "+91 ".
    const Case cases[] = {
        {"mobile and e-mail", "98", "a@b.co", std::nullopt, "+91 98   \u25CF a@b.co"},
        {"ISD 44", "98", std::nullopt, 44, "+44 98"},
        {"e-mail only", std::nullopt, "a@b.co", std::nullopt, "  \u25CF a@b.co"},
        {"empty mobile", "", "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerDTO row;
        row.customerMobile = c.mobile;
        row.customerEmail = c.email;
        row.customerMobileCountryIsdCode = c.isd;
        EXPECT_EQ(OneClickBillingAddrController::contactText(row), c.contact);
    }
    // The city is empty and the country is absent. Both are left out together with their
    // separators, so the text has no doubled or trailing comma.
    CustomerDTO parts;
    parts.customerAddress = "A";
    parts.customerCity = "";
    parts.customerZip = "Z";
    parts.customerState = "S";
    EXPECT_EQ(OneClickBillingAddrController::addressText(parts), "A, Z, S");
}

TEST_F(AddressListTest, AnAddressAddedOnTheBillingListBecomesTheSelectedFirstRow) {
    signIn(profile(), std::vector{saved(1, "Ravi", "9811111111")});
    auto& list = billingList();
    // Moves the choice off row 0 first; otherwise the later check for index 0 would also pass if
    // adding left the selection alone.
    list.selectAddress(1);
    list.addBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    ASSERT_TRUE(flow->editAddressVC);
    EXPECT_EQ(sheet().addrType, AddressType::newBilling);
    EXPECT_TRUE(sheet().mobileStackV.lock()->isHidden());
    EXPECT_EQ(sheet().updateBtn.lock()->currentTitle(), localized("SAVE"));
    fillValidAddress();
    tapUpdate();

    // The list changes at once; the sheet goes when its slide-down ends.
    ASSERT_EQ(list.billingAddressList.size(), 3u);
    EXPECT_EQ(list.selectedIndex, 0);
    const CustomerDTO& added = list.billingAddressList[0];
    EXPECT_EQ(added.customerName, "New Person");
    // The sheet hides the mobile field in this mode, so the contacts come from the checkout's
    // billing values and not from the profile that was row 0 before.
    EXPECT_EQ(added.customerEmail, "order@example.com");
    EXPECT_EQ(added.customerMobile, "9000000001");
    EXPECT_FALSE(added.customerID);
    // Adding pushes the profile down to row 1 and empties its e-mail, while the rest of it, id
    // included, stays as it was.
    CustomerDTO withoutEmail = profile();
    withoutEmail.customerEmail = "";
    EXPECT_EQ(list.billingAddressList[1], withoutEmail);
    EXPECT_TRUE(flow->editAddressVC);
    settleAnimations();
    EXPECT_FALSE(flow->editAddressVC);
}

TEST_F(AddressListTest, EditingRowZeroOrASavedRowOpensTheMatchingModeAndUpdateReplacesTheRow) {
    signIn(profile(), std::vector{saved(1, "Ravi", "9811111111")});
    auto& list = billingList();
    auto table = list.tableView.lock();

    cell<AddressTableViewCell>(table, 0)->editBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    EXPECT_EQ(sheet().addrType, AddressType::editBilling);
    EXPECT_TRUE(sheet().mobileStackV.lock()->isHidden());
    EXPECT_EQ(sheet().titleLbl.lock()->text(), localized("EDIT_BILLING"));
    EXPECT_EQ(sheet().nameTF.lock()->text(), "Asha Rao");
    EXPECT_EQ(sheet().flagLbl.lock()->text(), flagEmoji("IN"));
    type(sheet().cityTF, "Thane");
    tapUpdate();
    // Mobile and e-mail come from the order's billing values, whatever the row held.
    EXPECT_EQ(list.billingAddressList[0].customerCity, "Thane");
    EXPECT_EQ(list.billingAddressList[0].customerMobile, "9000000001");
    EXPECT_EQ(list.billingAddressList[0].customerEmail, "order@example.com");
    // The row held id 77 before. An update puts in a record made from the sheet, so whatever the
    // sheet doesn't carry is lost.
    EXPECT_FALSE(list.billingAddressList[0].customerID);
    settleAnimations();

    // Selecting the row that is edited lets the end of the test show that an update, unlike an
    // addition, leaves the selection where it was.
    list.selectAddress(1);
    cell<AddressTableViewCell>(table, 1)->editBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    EXPECT_EQ(sheet().addrType, AddressType::editShippingInBilling);
    EXPECT_FALSE(sheet().mobileStackV.lock()->isHidden());
    EXPECT_EQ(sheet().mobileTF.lock()->text(), "9811111111");
    // These are the Arabic-Indic digits for 9822222222, the same number that is typed in ASCII
    // afterwards. The row keeps 9811111111 after this first attempt, and the sheet stays open for
    // the second.
    type(sheet().mobileTF, "\u0669\u0668\u0662\u0662\u0662\u0662\u0662\u0662\u0662\u0662");
    tapUpdate();
    EXPECT_EQ(list.billingAddressList[1].customerMobile, "9811111111")
        << "other scripts' digits are not kept";
    type(sheet().mobileTF, "9822222222");
    tapUpdate();
    EXPECT_EQ(list.billingAddressList[1].customerMobile, "9822222222");
    EXPECT_EQ(list.billingAddressList[1].customerEmail, "");
    EXPECT_EQ(list.selectedIndex, 1);
    EXPECT_EQ(list.billingAddressList.size(), 2u);
}

TEST_F(AddressListTest, AnInvalidFieldKeepsTheSheetOpenAndTheDimmedAreaClosesItWithoutSaving) {
    signIn(profile(), std::nullopt);
    auto& list = billingList();
    const auto before = list.billingAddressList;
    flow->showEditAddress(AddressType::newBilling, std::nullopt, std::nullopt);
    fillValidAddress();
    type(sheet().cityTF, "Pune 2");
    tapUpdate();
    // Gives a slide-down time to finish. Without the wait, a sheet that was wrongly closing would
    // still be held by the flow and the next assertion would pass.
    settleAnimations();
    ASSERT_TRUE(flow->editAddressVC);
    EXPECT_EQ(sheet().cityErrLbl.lock()->text(), localized("ENTER_VALID_CITY"));
    EXPECT_EQ(list.billingAddressList, before);

    // The body does not close the sheet; the dimmed root does, once the slide-down has run.
    EXPECT_FALSE(kit::simulateTap(sheet().holderView.lock()));
    // Keeps the root view alive on its own, so that its superview can still be checked after the
    // flow has let go of the controller.
    auto root = sheet().view();
    EXPECT_TRUE(kit::simulateTap(root));
    ASSERT_TRUE(flow->editAddressVC);
    // The body's frame takes its final place below the screen as soon as the slide starts, while
    // the flow holds the sheet until the slide ends.
    EXPECT_EQ(sheet().holderView.lock()->frame().minY(), root->frame().height());
    settleAnimations();
    EXPECT_FALSE(flow->editAddressVC);
    EXPECT_FALSE(root->superview());
    EXPECT_EQ(list.billingAddressList, before);
}

TEST_F(AddressListTest, TheSheetsTypingLimitZipLookupAndCountryPick) {
    signIn(profile(), std::nullopt);
    billingList();
    flow->showEditAddress(AddressType::newShipping, std::nullopt, std::nullopt);
    // Only the mobile field is limited: 22 characters; a name past 100 characters can be typed.
    EXPECT_EQ(sheet().mobileTF.lock()->type(std::string(23, '9')), 22u);
    // type() returns how many characters the field took. The mobile field takes 22 of 23, and the
    // name field takes all 120 of these.
    const std::string longName(120, 'a');
    EXPECT_EQ(sheet().nameTF.lock()->type(longName), 120u);

    // Five digits start no lookup. The next call appends "1", which makes "560001" and asks for
    // exactly one.
    sheet().zipCodeTF.lock()->type("56000");
    EXPECT_TRUE(context.zipLookups.empty());
    sheet().zipCodeTF.lock()->type("1");
    ASSERT_EQ(context.zipLookups.size(), 1u);
    EXPECT_EQ(context.zipLookups[0].first, "560001");
    ZipCodeDetails place;
    place.city = "Bengaluru";
    place.state = "Karnataka";
    // Calling the recorded callback plays the part of the reply arriving, so the test decides when
    // the city and state are filled in.
    context.zipLookups[0].second(true, place);
    EXPECT_EQ(sheet().cityTF.lock()->text(), "Bengaluru");
    EXPECT_EQ(sheet().countryTF.lock()->text(), "Ruzed");
    EXPECT_EQ(sheet().flagLbl.lock()->text(), flagEmoji("IN"));
    EXPECT_EQ(sheet().zipErrLbl.lock()->text(), "");

    sheet().didSelectCountry(Country{"44", "United Kingdom", "GB"});
    EXPECT_EQ(sheet().countryTF.lock()->text(), "United Kingdom");
    EXPECT_EQ(sheet().flagLbl.lock()->text(), flagEmoji("GB"));
    EXPECT_TRUE(currentMerchantSettings->delivery_country == "India");  // the pick writes no setting
}

TEST_F(AddressListTest, TheShippingListShowsSavedRowsAndAddingAppendsKeepingTheSelection) {
    const auto addresses =
        std::vector{saved(1, "Ravi", "9811111111"), saved(2, "Meena", std::nullopt), saved(3, "Kiran", "")};
    signIn(profile(), addresses);
    billingList().actionForShippingAddrDifferent();
    auto& list = shippingList();
    EXPECT_EQ(list.shippingAddrList, addresses);
    // An absent phone shows as "+91 " here, whereas the billing list shows nothing for it. An
    // empty phone gives an empty line.
    EXPECT_EQ(rows<ShippingAddrTableCell>(list.shippingTableView.lock()),
              (std::vector<std::vector<std::string>>{
                  {"Ravi", "Flat 1, Delhi, 110001, Delhi, India", "+91 9811111111"},
                  {"Meena", "Flat 2, Delhi, 110001, Delhi, India", "+91 "},
                  {"Kiran", "Flat 3, Delhi, 110001, Delhi, India", ""},
              }));
    EXPECT_TRUE(testing::matchesGolden("address-list-shipping", kit::describe(list.view())));

    list.selectAddress(1);
    list.addNewBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    EXPECT_EQ(sheet().addrType, AddressType::newShipping);
    EXPECT_FALSE(sheet().mobileStackV.lock()->isHidden());
    fillValidAddress();
    type(sheet().mobileTF, "9833333333");
    tapUpdate();
    ASSERT_EQ(list.shippingAddrList.size(), 4u);
    // A new shipping record goes to the end, so index 1 still means Meena. On the billing list a
    // new row goes to the front and takes the selection.
    EXPECT_EQ(list.selectedIndex, 1);
    const auto& added = list.shippingAddrList.back();
    EXPECT_EQ(added.addrPhone, "9833333333");
    ASSERT_TRUE(added.addrID);
    // The id given to a new record is not fixed, so the test checks its range, 1 to 99999, and not
    // a value.
    EXPECT_GE(*added.addrID, 1);
    EXPECT_LE(*added.addrID, 99999);
    settleAnimations();

    // Editing a record whose id is absent saves it with id 0.
    list.shippingAddrList[0].addrID.reset();
    list.editAddress(kit::IndexPath{0, 0});
    EXPECT_EQ(sheet().addrType, AddressType::editShipping);
    tapUpdate();
    EXPECT_EQ(list.shippingAddrList[0].addrID, 0);
    // The record was saved with the type "HOME". Updating builds it anew from the sheet, which has
    // no type to give.
    EXPECT_FALSE(list.shippingAddrList[0].addrType);
}

TEST_F(AddressListTest, ShippingEditabilityFollowsTheBillingBoxAndTheSetting) {
    struct Case {
        bool ticked;
        const char* setting;
        bool editable;
    };
    // Editing needs both the ticked box and the setting. The three cases cover the box missing,
    // both given with the setting in lower case, and the setting refusing.
    for (const Case c : {Case{false, "Y", false}, Case{true, "y", true}, Case{true, "N", false}}) {
        SCOPED_TRACE(std::string(c.ticked ? "ticked " : "unticked ") + c.setting);
        currentMerchantSettings->setting_edit_populated_data = c.setting;
        signIn(profile(), std::vector{saved(1, "Ravi", "9811111111")});
        auto& list = shippingList();
        list.configure(c.ticked);
        EXPECT_EQ(list.isShippingEditable, c.editable);
        EXPECT_EQ(list.addNewBtn.lock()->isHidden(), !c.editable);
        // The edit button is read from a row fetched after configure, so the rows have to follow
        // the new editability and not only the Add New button.
        EXPECT_EQ(cell<ShippingAddrTableCell>(list.shippingTableView.lock(), 0)->editBtn.lock()->isHidden(),
                  !c.editable);
    }
}

// With no saved records the list makes one from the order's delivery values, with an id in the
// same range as an added record, so there is a row to choose.
TEST_F(AddressListTest, WithoutSavedAddressesTheShippingListHasOneDeliveryRecord) {
    signIn(profile(), std::nullopt);
    auto& list = shippingList();
    ASSERT_EQ(list.shippingAddrList.size(), 1u);
    const auto& row = list.shippingAddrList[0];
    EXPECT_EQ(row.addrState, "Goa");
    EXPECT_EQ(row.addrPhone, "9000000002");
    ASSERT_TRUE(row.addrID);
    EXPECT_GE(*row.addrID, 1);
    EXPECT_LE(*row.addrID, 99999);
}

TEST_F(AddressListTest, WhenPrefilledDataMayNotBeEditedTheBillingListIsTheOrdersValuesAlone) {
    // Set before the list opens, because it decides which rows are made. The signed-in profile and
    // the saved address are then left out although both are present.
    currentMerchantSettings->setting_edit_populated_data = "N";
    signIn(profile(), std::vector{saved(1, "Ravi", "9811111111")});
    auto& list = billingList();
    ASSERT_EQ(list.billingAddressList.size(), 1u);
    EXPECT_EQ(list.billingAddressList[0].customerName, "Order Billing");
    EXPECT_TRUE(list.addNewView.lock()->isHidden());
    EXPECT_TRUE(list.shippingAddressDiffView.lock()->isHidden());
    // The box can't be seen in this mode but counts as ticked.
    EXPECT_TRUE(list.shippingAddrBtn.lock()->isSelected());
    EXPECT_TRUE(cell<AddressTableViewCell>(list.tableView.lock(), 0)->editBtn.lock()->isHidden());
}

TEST_F(AddressListTest, ProceedStoresTheChosenRowsThenShowsShippingAndRoutesToPayment) {
    signIn(profile(), std::vector{saved(1, "Ravi", "9811111111"), saved(2, "Meena", "9822222222")});
    auto& billing = billingList();
    billing.selectAddress(1);
    // The step passed in tells the flow which list's choice to store. The shipping-different box
    // is left unticked here, and the shipping list is shown all the same.
    flow->proceed(CheckoutStep::billingAddressList);
    ASSERT_TRUE(context.choices.selectedBillingDTO);
    EXPECT_EQ(context.choices.selectedBillingDTO->customerName, "Ravi");
    ASSERT_TRUE(flow->shippingAddressListVC);
    EXPECT_TRUE(flow->billingAddressListVC);  // it stays underneath

    // Index 1 is Meena here but Ravi on the billing list, because the shipping list has no profile
    // row in front.
    flow->shippingAddressListVC->selectAddress(1);
    flow->proceed(CheckoutStep::shippingAddressList);
    EXPECT_EQ(context.choices.selectedShippingDTO, saved(2, "Meena", "9822222222"));
    // The last proceed releases both lists, so the billing reference taken above is no longer
    // usable from here on.
    EXPECT_FALSE(flow->billingAddressListVC || flow->shippingAddressListVC);
    EXPECT_EQ(context.routedToPayment, 1);
}

}  // namespace
}  // namespace korvanta
