// NetBankingFlow: the bank screen, the bank list, the bank-app sheet, pricing a bank and paying with it.
#include "korvanta/Checkout/Flows/NetBankingFlow.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// Holds a new screen from its storyboard in `holder` (releasing the one it replaces), tags its view
// for `step` (none for a sheet) and links it back to the flow. False, with the holder absent, when
// the storyboard yields no such screen.
template <class T>
bool createBankScreen(std::shared_ptr<T>& holder, CheckoutStep step, NetBankingFlow& flow,
                      FlowContext& context) {
    holder = instantiateScreen<T>();
    if (!holder) return false;
    if (step != CheckoutStep::none) holder->view()->setTag(tagOf(step));
    // The link back is weak because the flow owns the screen through `holder`; a strong one would
    // keep both alive in a cycle. It needs the flow itself to be held by a shared_ptr, or the
    // delegate comes out empty.
    holder->delegate = flow.weak_from_this();
    // Settled at compile time for each T, so a screen type without a `commonDelegate` member still
    // fits this template.
    if constexpr (requires { holder->commonDelegate; }) holder->commonDelegate = context.commonDelegate();
    return true;
}

// The banks of the popular-bank grid: those placed before 20, and a bank placed there only by its
// corporate entry once per display name.
std::vector<CardNameObjectPOJO> popularBanks(const std::vector<CardNameObjectPOJO>& banks) {
    std::vector<CardNameObjectPOJO> grid;
    std::set<std::string> seen;
    for (const auto& bank : banks) {
        // A missing order and one that does not parse both count as 20, just past the limit: "7"
        // enters here, while "20" goes on to the corporate check. Only the upper bound is tested,
        // so zero or a negative order also enters.
        const int64_t retail = kit::parseInt64(bank.card_disp_order.value_or("20")).value_or(20);
        if (retail <= 19) {
            grid.push_back(bank);
            continue;
        }
        std::string corporateText = "20";
        if (bank.corpBankObj && bank.corpBankObj->card_disp_order)
            corporateText = *bank.corpBankObj->card_disp_order;
        // The corporate order is tried only after the retail one has failed. Here unparsable text
        // leaves the optional empty and the bank is skipped, the same outcome the retail default
        // of 20 leads to.
        const auto corporate = kit::parseInt64(corporateText);
        if (!corporate || *corporate > 19) continue;
        // Only banks let in by their corporate order are recorded in `seen`; those placed by the
        // retail order are added above without a check. Banks without a display name share the key
        // "", so just the first of them gets in this way.
        if (seen.insert(bank.card_display_name.value_or("")).second) grid.push_back(bank);
    }
    return grid;
}

// The first entry whose card_name, upper-cased, equals `name` upper-cased.
const CardNameObjectPOJO* bankNamed(const std::vector<CardNameObjectPOJO>& list, const std::string& name) {
    // The result points into `list`, so it holds only while that vector is unchanged. An entry
    // without a card_name is passed over, even when `name` is empty.
    const std::string wanted = kit::uppercased(name);
    for (const auto& entry : list)
        if (entry.card_name && kit::uppercased(*entry.card_name) == wanted) return &entry;
    return nullptr;
}

// The net-banking row's own banks when it has them, else the merged retail and corporate ones.
const std::vector<CardNameObjectPOJO>& netBankingRowBanks(const OptionLists& lists) {
    // A net-banking row without a cardsList is passed over, and a later row of the same option may
    // still supply the banks. The reference goes into the session's lists; nothing is copied.
    for (const auto& row : lists.paymentOptnsArray)
        if (row.payOpt == optionCode::netBanking && row.cardsList) return *row.cardsList;
    return lists.retailCorpMergedBanksArray;
}

}  // namespace

NetBankingFlow::NetBankingFlow(FlowContext& context) : context_(context) {}

void NetBankingFlow::showNetBanking(bool isNEFT) {
    // Net banking and NEFT/RTGS share this one holder and differ in the tag and the flag given to
    // `configure`, so showing either replaces the other's screen.
    auto& screen = netBankingVC;
    if (!createBankScreen(screen, isNEFT ? CheckoutStep::neftRTGS : CheckoutStep::netBanking, *this,
                          context_))
        return;
    // The grid is drawn from the merged banks even when the net-banking row has a list of its own;
    // the full bank list prefers the row's. It is filled before the view is embedded.
    screen->configure(popularBanks(context_.session().optionLists().retailCorpMergedBanksArray), isNEFT);
    context_.stage().embedStepScreen(screen->view());
}

// The bank may come from the net-banking row's list, so its merged counterpart is looked up by
// display name, ignoring case. With exactly one match that entry is selected; with none, or with
// two or more, the name does not settle it and the bank passed in is used as it is.
void NetBankingFlow::selectNetBankingBank(const CardNameObjectPOJO& bank) {
    const std::string name = kit::lowercased(bank.card_display_name.value_or(""));
    const CardNameObjectPOJO* match = nullptr;
    int matches = 0;
    for (const auto& candidate : context_.session().optionLists().retailCorpMergedBanksArray) {
        // Without this test a missing display name and an empty one would both read as "" below
        // and count as a match.
        if (candidate.card_display_name.has_value() != bank.card_display_name.has_value()) continue;
        if (kit::lowercased(candidate.card_display_name.value_or("")) != name) continue;
        if (++matches == 1) match = &candidate;
    }
    auto& screen = netBankingVC;
    if (!screen) return;
    // The account kind is read from the bank passed in, not from the merged match, and is set
    // before `selectBank` runs. "y" or "Y" means corporate; other text or no value means retail.
    screen->selectedAccType =
        kit::uppercased(bank.account_corp.value_or("")) == "Y" ? AccountType::corporate : AccountType::retail;
    screen->selectBank(matches == 1 ? *match : bank);
}

void NetBankingFlow::showNetBankingBankList() {
    auto& list = bankListVC;
    if (!createBankScreen(list, CheckoutStep::bankList, *this, context_)) return;
    context_.stage().embedStepScreen(list->view());
    const OptionLists& lists = context_.session().optionLists();
    // A copy, because the sort below must not reorder the session's own list.
    std::vector<CardNameObjectPOJO> banks = lists.retailCorpMergedBanksArray;
    for (const auto& row : lists.paymentOptnsArray) {
        if (row.payOpt != optionCode::netBanking) continue;
        if (row.cardsList) banks = *row.cardsList;
        // The first net-banking row decides: if it has no cardsList the merged banks stay, and
        // later rows are not looked at.
        break;
    }
    // Banks with equal names keep their incoming order, and those without a name sort first as "".
    // The comparison is by character code, so "Zeta" comes before "alpha".
    std::stable_sort(banks.begin(), banks.end(), [](const auto& a, const auto& b) {
        return a.card_name.value_or("") < b.card_name.value_or("");
    });
    list->setBanks(std::move(banks));
    // Laid out now, as the next display pass would: the list's height follows its banks.
    list->view()->layoutIfNeeded();
}

void NetBankingFlow::bankListDidSelectBank(const CardNameObjectPOJO& bank) {
    releaseHeldScreen(bankListVC);
    if (netBankingVC) selectNetBankingBank(bank);
}

void NetBankingFlow::showBankAppChoiceSheet() {
    auto& sheet = nbblVC;
    // The sheet is not a checkout step: it gets no step tag, and `heldScreen` and `release` do not
    // answer for it. `removeBankAppSheet` is what empties its holder.
    if (!createBankScreen(sheet, CheckoutStep::none, *this, context_)) return;
    context_.stage().embedChildScreen(sheet->view());
}

bool NetBankingFlow::holdsBankAppSheet() const { return nbblVC != nullptr; }

void NetBankingFlow::removeBankAppSheet() { releaseHeldScreen(nbblVC); }

void NetBankingFlow::proceed() {
    const auto& screen = netBankingVC;
    if (!screen || !screen->selectedNBKObj) return;
    // The text is searched for single letters, so "XB" opens the sheet just as "B" does. The
    // search is case-sensitive, and a missing value reads as "" and pays directly.
    const std::string routes = screen->selectedNBKObj->account_upiqr.value_or("");
    // A bank with an app route lets the customer choose between its app and its website.
    if (routes.find('I') != std::string::npos || routes.find('B') != std::string::npos)
        showBankAppChoiceSheet();
    else
        payWithNetBanking(false);
}

// Reached straight from `proceed` with false, or through the sheet's delegate interface. Without a
// bank screen default values are written, so the transaction does not keep an earlier bank's
// details.
void NetBankingFlow::payWithNetBanking(bool fromBankAppSheet) {
    const NetBankingViewController::PaymentValues values =
        netBankingVC ? netBankingVC->paymentValues() : NetBankingViewController::PaymentValues{};
    TransactionValues& transaction = context_.session().transaction();
    transaction.cardName = values.cardName;
    transaction.payOption = values.payOption;
    transaction.cardType = values.cardType;
    // Reduced to a flag: the name in upper, lower or mixed case gives "Y", anything else "N".
    transaction.dataAcceptedAt =
        KRVUtilities::equalsIgnoringCase(values.dataAcceptedAt, "Korvanta") ? "Y" : "N";
    // Cleared first, so an app route left by an earlier attempt does not go along with a website
    // payment. It is set again only when the sheet made the call, is still held and reports the
    // app as chosen.
    transaction.nbblUPIQR.clear();
    if (fromBankAppSheet && nbblVC && nbblVC->paysInBankApp()) transaction.nbblUPIQR = "I";
    context_.openPaymentWebView();
}

void NetBankingFlow::updateBankPayButton() {
    if (auto& screen = netBankingVC) screen->updatePayButton();
}

bool NetBankingFlow::selectOfferedBank(const std::vector<std::string>& names) {
    const std::vector<CardNameObjectPOJO>& banks = netBankingRowBanks(context_.session().optionLists());
    if (const auto& screen = netBankingVC) {
        // The name of the account kind chosen: a corporate account goes by its own name.
        const std::string chosen = kit::uppercased(screen->bankNameForAccountType());
        // The first pass looks only for the name of the account kind in use, so that bank wins
        // even when the offer lists it later. With names {"AAA", "BBB"} and "BBB" on screen, "BBB"
        // stays chosen although "AAA" comes first.
        for (const auto& name : names) {
            if (kit::uppercased(name) != chosen) continue;
            if (auto bank = bankNamed(banks, name)) {
                selectNetBankingBank(*bank);
                return true;
            }
        }
    }
    // With no such bank, or no bank screen, the offer's own order decides, and names that match no
    // listed bank are skipped.
    for (const auto& name : names) {
        if (auto bank = bankNamed(banks, name)) {
            selectNetBankingBank(*bank);
            return true;
        }
    }
    return false;
}

void NetBankingFlow::priceChosenBank() {
    const auto& screen = netBankingVC;
    if (!screen || !screen->selectedNBKObj) return;
    const auto& bank = *screen->selectedNBKObj;
    // Net banking has no card, so the card number and customer token go empty. The closing false
    // keeps the promotion in the request.
    context_.pricing().getChargeToCustomer(kit::SensitiveString(), bank.card_name.value_or(""),
                                           bank.card_type.value_or(""), "", "N",
                                           context_.session().transaction().selectedPaymentOptn, false);
}

void NetBankingFlow::priceChosenBankWithoutOffer() {
    const auto& screen = netBankingVC;
    if (!screen) return;
    // The name follows the account kind on screen rather than the chosen bank's card_name, and no
    // chosen bank is required: the card type is then sent empty. The closing true asks for the
    // price without the promotion.
    const std::string name = screen->bankNameForAccountType();
    const auto& bank = screen->selectedNBKObj;
    if (!name.empty())
        context_.pricing().getChargeToCustomer(kit::SensitiveString(), name,
                                               bank ? bank->card_type.value_or("") : "", "", "N",
                                               context_.session().transaction().selectedPaymentOptn, true);
}

void NetBankingFlow::getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                         const std::string& cardType, const std::string& customerToken,
                                         const std::string& cvvLessMid, const std::string& paymentOption,
                                         bool removePromotion) {
    context_.pricing().getChargeToCustomer(cardNumber, cardName, cardType, customerToken, cvvLessMid,
                                           paymentOption, removePromotion);
}

std::string NetBankingFlow::netBankingPaymentOption() const {
    return context_.session().transaction().selectedPaymentOptn;
}

// ---- Its screens ----

void NetBankingFlow::registerScreens() {
    registerScreen<NetBankingViewController>();
    registerScreen<BankListViewController>();
    registerScreen<NBBLViewController>();
}

// ---- As a PaymentFlow ----

void NetBankingFlow::show(const std::string& code) { showNetBanking(code == optionCode::neft); }

void NetBankingFlow::proceedFrom(CheckoutStep step) {
    if (step == CheckoutStep::netBanking) proceed();
}

void NetBankingFlow::payButtonAfterPrice(const std::string& option) {
    if (option == optionCode::netBanking) updateBankPayButton();
}

void NetBankingFlow::priceChosenAgain(const std::string& option, bool removePromotion) {
    if (option != optionCode::netBanking) return;
    if (removePromotion)
        priceChosenBankWithoutOffer();
    else
        priceChosenBank();
}

bool NetBankingFlow::selectOffered(const std::string& option, const std::vector<std::string>& names) {
    // For another option the && stops before `selectOfferedBank`, so the chosen bank is not
    // touched.
    return option == optionCode::netBanking && selectOfferedBank(names);
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> NetBankingFlow::heldScreen(CheckoutStep step) const {
    // Either step gives back whichever bank screen is held, since both use one holder; `release`
    // treats them alike.
    if (step == CheckoutStep::netBanking || step == CheckoutStep::neftRTGS) return netBankingVC;
    if (step == CheckoutStep::bankList) return bankListVC;
    return nullptr;
}

void NetBankingFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::netBanking || step == CheckoutStep::neftRTGS)
        releaseHeldScreen(netBankingVC);
    else if (step == CheckoutStep::bankList)
        releaseHeldScreen(bankListVC);
}

}  // namespace korvanta
