// OptionOrdering: orderings and helpers of the payment-options reply.
#include "korvanta/Checkout/OptionOrdering.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kit/Bundle.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/MainModel.h"

namespace korvanta {

namespace {

// std::string's operator< compares bytes as unsigned char: UTF-8 byte order is scalar order.
bool textBefore(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // With a key missing, the result is true only when `a` has one and `b` has not. Two absent
    // keys give false both ways, so they count as equal, which the strict weak ordering of
    // std::stable_sort requires.
    if (!a || !b) return a.has_value() && !b.has_value();
    return *a < *b;
}

}  // namespace

bool byCardName(const CardNameObjectPOJO& a, const CardNameObjectPOJO& b) {
    return a.card_name.value_or("") < b.card_name.value_or("");
}

bool byOptionDisplayOrder(const CardNameObjectPOJO& a, const CardNameObjectPOJO& b) {
    return textBefore(a.pay_opt_disp_order, b.pay_opt_disp_order);
}

bool byEntryDisplayOrder(const CardNameObjectPOJO& a, const CardNameObjectPOJO& b) {
    return textBefore(a.card_disp_order, b.card_disp_order);
}

bool byCardRowOrder(const UpdatedPaymentOptions& a, const UpdatedPaymentOptions& b) {
    return a.payOptDisplayOrder.value_or(0) < b.payOptDisplayOrder.value_or(0);
}

bool byOptionRowOrder(const UpdatedPaymentOptions& a, const UpdatedPaymentOptions& b) {
    constexpr int64_t last = std::numeric_limits<int64_t>::max();
    return a.payOptDisplayOrder.value_or(last) < b.payOptDisplayOrder.value_or(last);
}

std::vector<UpdatedPaymentOptions> mergeCardOptionRows(std::vector<UpdatedPaymentOptions> rows) {
    // The rows move: the net-banking row may hold a thousand banks. The card entries are copied into
    // the one card row (a few card types).
    std::vector<UpdatedPaymentOptions> out;
    std::vector<UpdatedPaymentOptions> cardRows;
    for (auto& row : rows) {
        // A row without `payOpt` is no card row and passes through in its place.
        if (row.payOpt && optionCode::isCardCode(*row.payOpt))
            cardRows.push_back(std::move(row));
        else
            out.push_back(std::move(row));
    }
    // Sorted before the entries are joined, because the first entry names the merged row. A debit
    // row of order 20 and a credit row of order 10 put the credit entries first.
    std::stable_sort(cardRows.begin(), cardRows.end(), byCardRowOrder);

    std::vector<CardNameObjectPOJO> cards;
    int64_t promoCount = 0;
    for (auto& row : cardRows) {
        if (row.cardsList) cards.insert(cards.end(), row.cardsList->begin(), row.cardsList->end());
        promoCount += row.promoCount.value_or(0);
    }
    // From here on cards.front() exists, which the title and the display order rely on.
    if (cards.empty()) return out;

    UpdatedPaymentOptions merged;
    merged.payOpt = std::string(optionCode::cardPair);
    merged.payOptUIDesc = cards.front().payOptUIDesc.value_or("Card");
    // "NA" is no number, so an absent order and an unreadable one both end at 901, while "12"
    // gives 12.
    merged.payOptDisplayOrder =
        kit::parseInt64(cards.front().pay_opt_disp_order.value_or("NA")).value_or(901);
    merged.promoCount = promoCount;
    // Moved last, since the lines above still read the first entry.
    merged.cardsList = std::move(cards);
    out.push_back(std::move(merged));
    return out;
}

std::string excludedOptionCodes(const std::optional<KorvantaOrder>& order) {
    if (!order || !order->ignorePaymentType) return "";
    std::string out;
    bool first = true;
    for (const auto& part : kit::split(*order->ignorePaymentType, "|")) {
        // A flag rather than a test for empty `out`: the first name may have no code. An unknown
        // name followed by one with code X must give "|X", so that the empty part keeps its place.
        if (!first) out += "|";
        first = false;
        out += MainModel::shared().optionCode(MainModel::normalisedPaymentType(part));
    }
    return out;
}

std::string sdkVersionText() {
    return "iOS-" + kit::Bundle::main()->infoValue("CFBundleShortVersionString").value_or("");
}

bool isEqualOptionalText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a == b;
}

}  // namespace korvanta
