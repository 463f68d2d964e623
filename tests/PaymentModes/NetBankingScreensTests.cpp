// The net-banking screens driven as a customer would, in a checkout against the local gateway's
// default scenario: the popular-bank grid, down banks, retail or corporate, the bank list's search
// and the bank-app choice sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "kit/Dispatch.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

class NetBankingScreensTest : public StartFixture {
  protected:
    // The net-banking step, then its full bank list (bankList stays empty when it does not open).
    void openBankList() {
        openNetBanking();
        bankScreen->bankSelectionView.lock()->tap();
        bankList = screen->netBankingFlow().bankListVC;
    }

    void openNetBanking(const std::string& option = "OPTNBK") {
        startCheckout(baseOrder());
        ASSERT_TRUE(screen);
        screen->paymentOptionSelected(option);
        ASSERT_TRUE(screen->netBankingFlow().netBankingVC);
        bankScreen = screen->netBankingFlow().netBankingVC;
        grid = bankScreen->bankCollectionView.lock();
        ASSERT_TRUE(grid);
        grid->reloadData();
        gateway.clearRequests();
    }

    // Taps the grid cell whose name line reads `name`; then, unless told not to, waits for the
    // requests it set off to be answered.
    void tapGridBank(const std::string& name, bool settle = true) {
        for (int item = 0; item < grid->numberOfItems(0); ++item) {
            auto cell = std::dynamic_pointer_cast<NetBankingCell>(grid->cellForItem({0, item}));
            if (cell && cell->bankNameLbl.lock()->text() == name) {
                ASSERT_TRUE(grid->selectItem(0, item));
                if (settle) waitUntilSettled(gateway);
                return;
            }
        }
        FAIL() << "no grid cell " << name;
    }

    std::vector<std::string> chargedBanks() const {
        std::vector<std::string> names;
        for (const auto& request : gateway.requests(chargePath)) {
            const auto at = request.body.find("cardName=");
            const auto end = request.body.find('&', at);
            names.push_back(at == std::string::npos ? "<none>" : request.body.substr(at + 9, end - at - 9));
        }
        return names;
    }

    std::string errorText() const { return bankScreen->errorLbl.lock()->text(); }
    bool payEnabled() const { return screen->payBtn.lock()->isEnabled(); }

    std::shared_ptr<NetBankingViewController> bankScreen;
    std::shared_ptr<kit::CollectionView> grid;
    std::shared_ptr<BankListViewController> bankList;
};

TEST_F(NetBankingScreensTest, GridHeightFollowsTheNumberOfPopularBanks) {
    openNetBanking();
    // Six popular banks in the default scenario: the tall grid, six cells.
    EXPECT_EQ(bankScreen->bankCollectionViewHeightConstraint.lock()->constant(), 191);
    EXPECT_EQ(grid->numberOfItems(0), 6);

    const std::pair<size_t, double> cases[] = {{3, 96}, {4, 191}, {7, 191}, {0, 1}};
    for (const auto& [count, height] : cases) {
        SCOPED_TRACE(count);
        bankScreen->setBanks(std::vector<CardNameObjectPOJO>(count));
        EXPECT_EQ(bankScreen->bankCollectionViewHeightConstraint.lock()->constant(), height);
        EXPECT_EQ(grid->numberOfItems(0), static_cast<int>(std::min<size_t>(count, 6)));
        EXPECT_EQ(bankScreen->collectionHolderView.lock()->isHidden(), count == 0);
    }
}

TEST_F(NetBankingScreensTest, DownBanksAndAccountKindsDecideTheChargeRequest) {
    openNetBanking();
    // Down with a message: shown, no charge asked, pay off.
    tapGridBank("Axis");
    EXPECT_EQ(errorText(), "Axis Bank net banking is down for maintenance");
    EXPECT_EQ(bankScreen->errorLbl.lock()->textColor().hexString(), "#FF0000");
    EXPECT_TRUE(chargedBanks().empty());
    EXPECT_FALSE(payEnabled());

    // Down with a blank message: priced as usual.
    tapGridBank("Kotak");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(chargedBanks(), std::vector<std::string>{"Kotak%20Mahindra%20Bank"});

    // A bank with a corporate entry: the account row shows, and the corporate choice prices the
    // corporate entry.
    gateway.clearRequests();
    tapGridBank("ICICI");
    EXPECT_FALSE(bankScreen->accountStackView.lock()->isHidden());
    bankScreen->corporateAccBtn.lock()->tap();
    waitUntilSettled(gateway);
    EXPECT_EQ(chargedBanks(), (std::vector<std::string>{"ICICI%20Bank", "ICICI%20Corporate%20Bank"}));
    EXPECT_EQ(bankScreen->paymentValues().cardName, "ICICI Corporate Bank");
    EXPECT_TRUE(payEnabled());
    EXPECT_EQ(screen->payBtn.lock()->title(kit::ControlState::normal), localized("PAY_NOW"));

    // Back to retail; a bank without corporate entry hides the row.
    bankScreen->retailAccBtn.lock()->tap();
    EXPECT_EQ(bankScreen->paymentValues().cardName, "ICICI Bank");
    // A grid tap always starts on the retail account, whatever was chosen before.
    bankScreen->corporateAccBtn.lock()->tap();
    tapGridBank("ICICI");
    EXPECT_EQ(bankScreen->selectedAccType, AccountType::retail);
    EXPECT_EQ(bankScreen->paymentValues().cardName, "ICICI Bank");
    tapGridBank("SBI");
    EXPECT_TRUE(bankScreen->accountStackView.lock()->isHidden());
    EXPECT_EQ(screen->payBtn.lock()->title(kit::ControlState::normal), localized("PROCEED"));
}

TEST_F(NetBankingScreensTest, ThePriceOfTheBankBeforeArrivingLateLeavesADownBankUnpayable) {
    openNetBanking();
    gateway.enqueue(
        chargePath,
        gateway::Reply::json(R"({"code": 0, "data": {"ChargeToCustomer": {"netAmtString": "100.00"}}})")
            .delayed(1));
    // ICICI is being priced when the customer picks Axis, which is down and asks for no price.
    tapGridBank("ICICI", /*settle=*/false);
    tapGridBank("Axis");
    EXPECT_EQ(chargedBanks(), std::vector<std::string>{"ICICI%20Bank"});
    EXPECT_EQ(errorText(), "Axis Bank net banking is down for maintenance");
    EXPECT_FALSE(payEnabled());
    screen->payBtn.lock()->tap();
    waitUntilSettled(gateway);
    EXPECT_TRUE(gateway.requests("/transaction/initTrans").empty());
}

TEST_F(NetBankingScreensTest, InNEFTModeABankIsPricedAsNEFTAndNothingPays) {
    openNetBanking("OPTNEFT");
    EXPECT_EQ(bankScreen->view()->tag(), 216);
    for (const char* name : {"ICICI", "SBI"}) {
        SCOPED_TRACE(name);
        gateway.clearRequests();
        tapGridBank(name);
        const auto charges = gateway.requests(chargePath);
        ASSERT_EQ(charges.size(), 1u);
        EXPECT_NE(charges[0].body.find("&paymentOption=OPTNEFT&"), std::string::npos) << charges[0].body;
        // The answer does not enable pay here, and pay would do nothing: no sheet, no transaction.
        EXPECT_FALSE(payEnabled());
        screen->proceed();
        waitUntilSettled(gateway);
        EXPECT_FALSE(screen->netBankingFlow().nbblVC);
        EXPECT_TRUE(gateway.requests("/transaction/initTrans").empty());
    }
}

TEST_F(NetBankingScreensTest, TheBankListSearchesUntrimmedAndHandsTheFilteredBankBack) {
    openNetBanking();
    bankScreen->bankSelectionView.lock()->tap();
    auto list = screen->netBankingFlow().bankListVC;
    ASSERT_TRUE(list);
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& bank : list->filterBanksNameList) out.push_back(bank.card_name.value_or(""));
        return out;
    };
    // Upper case sorts before lower case; retail and corporate entries are rows of their own.
    ASSERT_FALSE(names().empty());
    EXPECT_EQ(names().back(), "bank of Maharashtra");
    EXPECT_NE(std::find(names().begin(), names().end(), "ICICI Corporate Bank"), names().end());

    auto field = list->searchTF.lock();
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"YES", {"Yes Bank", "Yes Corporate Bank"}},
        {"bank of", {"State Bank of India", "bank of Maharashtra"}},
        {" bank of", {"State Bank of India"}},
        {"corporate bank", {"ICICI Corporate Bank", "Yes Corporate Bank"}},
        {"zzz", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        field->setText(text);
        field->sendActions(kit::ControlEvent::editingChanged);
        auto shown = names();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(list->bankListTableView.lock()->numberOfRows(0), static_cast<int>(expected.size()));
    }

    field->setText("corporate bank");
    field->sendActions(kit::ControlEvent::editingChanged);
    gateway.clearRequests();
    ASSERT_TRUE(list->bankListTableView.lock()->selectRow(kit::IndexPath{0, 1}));
    waitUntilSettled(gateway);
    EXPECT_FALSE(screen->netBankingFlow().bankListVC);
    ASSERT_TRUE(bankScreen->selectedNBKObj);
    EXPECT_EQ(bankScreen->bankNameForAccountType(), "Yes Corporate Bank");
    EXPECT_EQ(chargedBanks(), std::vector<std::string>{"Yes%20Corporate%20Bank"});
}

// The list's table takes the height of its rows, so every bank shows without scrolling, also after
// a search changes the rows.
TEST_F(NetBankingScreensTest, TheBankListShowsEveryRowItHolds) {
    openBankList();
    ASSERT_TRUE(bankList);
    auto table = bankList->bankListTableView.lock();
    auto field = bankList->searchTF.lock();
    // The default scenario's ten banks, then a search for two of them, then all again.
    for (const auto& [search, rows] : {std::pair<std::string, int>{"", 10}, {"bank of", 2}, {"", 10}}) {
        SCOPED_TRACE(search);
        if (field->text() != search) {
            field->setText(search);
            field->sendActions(kit::ControlEvent::editingChanged);
        }
        kit::MainQueue::shared().runUntilIdle();
        ASSERT_EQ(table->numberOfRows(0), rows);
        EXPECT_EQ(table->visibleCells().size(), static_cast<size_t>(rows));
        EXPECT_EQ(table->frame().height(), rows * 64.0);
        EXPECT_EQ(table->contentOffset().y, 0);
    }
}

// Every separator runs edge to edge but the last row's, which is pushed out of sight; a search that
// shortens the list moves that to its new last row.
TEST_F(NetBankingScreensTest, OnlyTheLastBankRowHidesItsSeparator) {
    openBankList();
    ASSERT_TRUE(bankList);
    auto table = bankList->bankListTableView.lock();
    auto field = bankList->searchTF.lock();
    for (const std::string search : {"", "bank of"}) {
        SCOPED_TRACE(search);
        field->setText(search);
        field->sendActions(kit::ControlEvent::editingChanged);
        kit::MainQueue::shared().runUntilIdle();
        const int rows = table->numberOfRows(0);
        ASSERT_GE(rows, 2);
        for (int row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            auto cell = table->cellForRow({0, row});
            ASSERT_TRUE(cell);
            const kit::EdgeInsets inset = cell->separatorInset();
            const double right = row == rows - 1 ? cell->frame().width() : 0;
            EXPECT_EQ((std::vector<double>{inset.top, inset.left, inset.bottom, inset.right}),
                      (std::vector<double>{0, 0, 0, right}));
        }
    }
}

TEST_F(NetBankingScreensTest, TheBankAppSheetStartsOnTheAppAndClosesOnlyFromOutside) {
    openNetBanking();
    tapGridBank("SBI");
    screen->proceed();
    auto sheet = screen->netBankingFlow().nbblVC;
    ASSERT_TRUE(sheet);
    auto app = sheet->payUsingAppBtn.lock();
    auto site = sheet->redirectWebsiteBtn.lock();
    EXPECT_TRUE(app->isSelected());
    site->tap();
    site->tap();  // the chosen one stays chosen
    EXPECT_TRUE(site->isSelected());
    EXPECT_FALSE(app->isSelected());
    app->tap();
    EXPECT_TRUE(app->isSelected());

    EXPECT_FALSE(sheet->isTouchOnOwnView(sheet->containerView.lock().get()));
    EXPECT_FALSE(sheet->isTouchOnOwnView(sheet->payNowBtn.lock().get()));
    EXPECT_TRUE(sheet->isTouchOnOwnView(sheet->view().get()));
    sheet->close();
    kit::MainQueue::shared().runFor(0.5);  // the slide-down
    EXPECT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !screen->netBankingFlow().nbblVC; }, hangSeconds));

    // A fresh sheet starts on the app again.
    screen->proceed();
    ASSERT_TRUE(screen->netBankingFlow().nbblVC);
    EXPECT_NE(screen->netBankingFlow().nbblVC, sheet);
    EXPECT_TRUE(screen->netBankingFlow().nbblVC->payUsingAppBtn.lock()->isSelected());

    // The website chosen: the bank-app field goes with nothing after it.
    screen->netBankingFlow().nbblVC->redirectWebsiteBtn.lock()->tap();
    screen->netBankingFlow().nbblVC->payNowBtn.lock()->tap();
    ASSERT_TRUE(kit::MainQueue::shared().runUntil(
        [&] { return !gateway.requests("/transaction/initTrans").empty(); }, hangSeconds));
    const std::string body = gateway.requests("/transaction/initTrans").back().body;
    EXPECT_NE(body.find("&card_name=State Bank of India&"), std::string::npos) << body;
    EXPECT_NE(body.find("&account_upi=&color_depth="), std::string::npos) << body;
}

}  // namespace
}  // namespace korvanta::testing
