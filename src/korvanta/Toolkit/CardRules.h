// CardRules: card brands, their prefixes, lengths and full-number patterns, brand detection while a
// number is typed and for a complete number, and the Luhn check-digit test.
//
// Shared by the card entry screen, the card scanner, the EMI card screen and the wallet's card row,
// so it lives below all of them. Stateless except for lastMatchedCardType().
//
// Threading: main queue only (lastMatchedCardType() is an unguarded module-wide value).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Image.h"

namespace korvanta {

// Declaration order; the raw value of each brand is its case name.
enum class CardType { amex, diners, discover, jcb, masterCard, maestro, visa, rupay };

// The order every detection walks the brands in; it decides every tie.
inline constexpr std::array<CardType, 8> cardTypeCheckOrder = {
    CardType::rupay, CardType::visa,   CardType::masterCard, CardType::maestro,
    CardType::amex,  CardType::diners, CardType::discover,   CardType::jcb};

std::string_view rawValue(CardType type);
// Exactly the eight raw values, case-sensitive; anything else gives nothing.
std::optional<CardType> cardTypeFromRawValue(std::string_view raw);

// One item of a brand's prefix list: a text prefix ("34") or a closed range of equally long texts
// ("300" to "306").
struct PrefixContainable {
    std::string lower;
    std::string upper;  // equal to lower for a text prefix
    bool isRange = false;

    // Whether this item and a typed text share a prefix: for a text item, either starts with the
    // other; for a range, the typed text's leading digits lie within the bounds cut to its length.
    bool hasCommonPrefix(std::string_view typed) const;
};

struct CardPrefixesAndLengths {
    std::vector<PrefixContainable> prefixes;
    std::vector<int> lengths;
};

// The prefix list and the valid lengths of a brand (used while typing).
const CardPrefixesAndLengths& prefixesAndLengths(CardType type);
// The full-number pattern of a brand (used on a complete number, as a whole-text match). The two
// tables differ on purpose and are used as they stand.
std::string_view pattern(CardType type);
// CardType.fromName: the exact raw values give their brand; any other name gives visa.
CardType cardTypeFromName(std::string_view name);

// A detection result: one brand, several candidates (in cardTypeCheckOrder) or none.
class CardState {
  public:
    enum class Kind { identified, indeterminate, invalid };

    static CardState identified(CardType type) { return CardState(Kind::identified, {type}); }
    static CardState indeterminate(std::vector<CardType> types) {
        return CardState(Kind::indeterminate, std::move(types));
    }
    static CardState invalid() { return CardState(Kind::invalid, {}); }

    Kind kind() const { return kind_; }
    // The brand of an identified state.
    std::optional<CardType> identifiedType() const {
        if (kind_ == Kind::identified) return types_.front();
        return std::nullopt;
    }
    // The candidates of an indeterminate state; empty otherwise.
    const std::vector<CardType>& candidates() const;

    bool operator==(const CardState&) const = default;

  private:
    CardState(Kind kind, std::vector<CardType> types) : kind_(kind), types_(std::move(types)) {}
    Kind kind_;
    std::vector<CardType> types_;
};

// What shows a state: the icon (drawn in its own colours; empty when the bundle lacks the file),
// the icon's name, "identified" / "indeterminate" / "invalid", and the lower-case brand name.
struct CardStateDisplay {
    kit::Image icon;
    std::string iconName;
    std::string stateText;
    std::string brandName;
};
CardStateDisplay display(const CardState& state);

// The most digits a card-number field takes: 16 for no length or one below 1 (which would refuse
// every digit); a length past int's range is cut to it.
int usableMaxCardLength(std::optional<long long> length);

// Whether the typed `digits` make a whole card number: exactly the length the card lookup gave
// (`lookupLength`, 0 until a lookup has answered), else any length from 14 up; and a length one of
// the brands their prefix points to allows. Before the lookup answers only the brand table can rule
// out a length, so a prefix no brand knows makes no whole number until then.
bool isWholeCardNumber(std::string_view digits, int lookupLength);

// The brand a full-number evaluation last matched by pattern; never cleared. Only
// QuivoLuhn::cardStateForFullNumber writes it; the wallet's card-number row reads it.
const std::optional<CardType>& lastMatchedCardType();

class QuivoLuhn {
  public:
    enum class CardError { unsupported, invalid };

    // Every character that is not an ASCII digit removed.
    static std::string digitsOnly(std::string_view text);
    // Luhn mod 10 over the digits of `number` (separators ignored); at least nine digits. Gives
    // CardError::invalid on failure, nothing when the number passes.
    static std::optional<CardError> checkLuhn(std::string_view number);
    static bool passesLuhn(std::string_view number) { return !checkLuhn(number).has_value(); }

    // The brands whose prefix lists share a prefix with the digits typed so far.
    static CardState cardStateForPrefix(std::string_view typed);
    // Whether one of the brands cardStateForPrefix() finds for `digits` allows their count; nothing
    // (no brand knows the prefix) when it finds none.
    static std::optional<bool> brandAllowsLength(std::string_view digits);
    // identified for the first brand whose pattern, lengths and Luhn test all accept the number,
    // else invalid; records the first pattern match in lastMatchedCardType().
    static CardState cardStateForFullNumber(std::string_view number);
};

}  // namespace korvanta
