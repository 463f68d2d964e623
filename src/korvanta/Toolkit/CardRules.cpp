// CardRules: the brand table and the detection and Luhn rules.
#include "korvanta/Toolkit/CardRules.h"

#include <algorithm>
#include <limits>

#include "kit/NoDestructor.h"
#include "kit/Regex.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {

namespace {

// Recognises card brands in two ways. While a number is being typed, its start is compared with
// the prefixes of the brand table, which may leave several candidates; a full number must instead
// match a brand's pattern, have one of its lengths and pass the Luhn check. The table, patterns
// and raw names are all indexed by the CardType value, so they must stay in step. The last pattern
// match is remembered in shared state that outlives the call.
PrefixContainable text(const std::string& prefix) { return {prefix, prefix, false}; }
PrefixContainable range(std::string lower, std::string upper) {
    return {std::move(lower), std::move(upper), true};
}

std::vector<PrefixContainable> texts(std::initializer_list<const char*> prefixes) {
    std::vector<PrefixContainable> out;
    for (const char* prefix : prefixes) out.push_back(text(prefix));
    return out;
}

// The enum value is the position in each brand array, so reordering CardType means reordering
// patterns and rawValues too.
size_t index(CardType type) { return static_cast<size_t>(type); }

// Built on the first call and shared afterwards. Rows are assigned through index(), so their order
// here is free, unlike in the positional arrays below.
const std::array<CardPrefixesAndLengths, 8>& brandTable() {
    static const kit::NoDestructor<std::array<CardPrefixesAndLengths, 8>> table([] {
        std::array<CardPrefixesAndLengths, 8> t;
        t[index(CardType::amex)] = {texts({"34", "37"}), {15}};
        t[index(CardType::diners)] = {{range("300", "306"), text("309"), text("36"), range("38", "39")},
                                      {14, 16}};
        t[index(CardType::discover)] = {{text("6011"), text("650"), text("651"), range("653", "659")}, {16}};
        t[index(CardType::jcb)] = {
            texts({"350", "351", "352", "353", "354", "355", "356", "357", "358", "359"}), {16}};
        t[index(CardType::masterCard)] = {{range("51", "55"), range("2221", "2720")}, {14, 16}};
        // No "676" and no "6767": those stay out of maestro on purpose.
        t[index(CardType::maestro)] = {
            texts({"5010", "5011", "5012", "5013", "5014", "5015", "5016", "5017", "5018", "502",  "503",
                   "504",  "505",  "506",  "507",  "508",  "6012", "6013", "6014", "6015", "6016", "6017",
                   "6018", "6019", "6002", "6038", "6069", "6220", "6304", "6759", "602",  "603",  "604",
                   "605",  "6060", "677",  "675",  "674",  "673",  "672",  "671",  "670",  "6760", "6761",
                   "6762", "6763", "6764", "6765", "6766", "6768", "6769"}),
            {20}};
        t[index(CardType::visa)] = {texts({"4"}), {13, 16, 19}};
        // Some prefixes are listed for another brand as well, such as "508" and "502" for maestro
        // and "653" inside discover's range. A number starting that way stays indeterminate while
        // it is typed.
        t[index(CardType::rupay)] = {
            texts({"6061", "6062", "6063", "6064", "6065", "6066", "6067", "6068", "6069", "607", "608",
                   "652",  "653",  "3539", "3561", "508",  "502",  "817",  "818",  "819",  "820", "353800"}),
            {16}};
        return t;
    }());
    return *table;
}

// Used for full numbers only. The anchors make a pattern cover the whole text, so a blank between
// digit groups prevents a match.
constexpr std::array<std::string_view, 8> patterns = {
    "^3[47][0-9]{5,}$",                                                         // amex
    "^3(?:0[0-5]|[68][0-9])[0-9]{4,}$",                                         // diners
    "^6(?:011|5[3-9]{2}|5[0-1]{2})[0-9]{3,}$",                                  // discover
    "^35[0-9]\\d{1,}$",                                                         // jcb
    "^5[1-5][0-9]{5,}$",                                                        // masterCard
    "^(?:5[0678]\\d\\d|6002|6038|6220|6304|6390|67\\d\\d)\\d{3,19}$",           // maestro
    "^4[0-9]{6,}$",                                                             // visa
    "^(652|608|607|606|508|502|817|818|819|820|353800|653|3539|3561)\\d{0,}$",  // rupay
};

constexpr std::array<std::string_view, 8> rawValues = {"amex",       "diners",  "discover", "jcb",
                                                       "masterCard", "maestro", "visa",     "rupay"};

// Compiled once; the patterns are our own, so they run without a time limit.
const std::array<kit::Regex, 8>& compiledPatterns() {
    static const kit::NoDestructor<std::array<kit::Regex, 8>> compiled([] {
        auto make = [](size_t i) { return kit::Regex::compile(patterns[i]).value(); };
        return std::array<kit::Regex, 8>{make(0), make(1), make(2), make(3),
                                         make(4), make(5), make(6), make(7)};
    }());
    return *compiled;
}

bool matchesPattern(CardType type, std::string_view number) {
    return compiledPatterns()[index(type)].matches(number);
}

// Characters, not bytes: the number is taken as given.
int characterCount(std::string_view textValue) {
    // UTF-8 continuation bytes have the top bits 10 and are skipped, so a two-byte letter counts
    // once.
    return static_cast<int>(
        std::count_if(textValue.begin(), textValue.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Empty until cardStateForFullNumber() first finds a matching pattern; nothing here resets it.
std::optional<CardType>& lastMatched() {
    static std::optional<CardType> value;
    return value;
}

}  // namespace

std::string_view rawValue(CardType type) { return rawValues[index(type)]; }

// The comparison is exact, so "Visa" finds nothing while "visa" does.
std::optional<CardType> cardTypeFromRawValue(std::string_view raw) {
    for (size_t i = 0; i < rawValues.size(); ++i)
        if (rawValues[i] == raw) return static_cast<CardType>(i);
    return std::nullopt;
}

bool PrefixContainable::hasCommonPrefix(std::string_view typed) const {
    // Either text may be the longer one: "3" fits the prefix "34" because more digits may follow,
    // and "3412" fits because it is already past it. Empty input fits every prefix.
    if (!isRange) return typed.starts_with(lower) || std::string_view(lower).starts_with(typed);
    // Bounds and input are cut to a common length, so comparing digits as text gives numeric
    // order; this needs both bounds to be equally long. For "2221" to "2720", typed "25" is tested
    // as 22 <= 25 <= 27 and fits, while "272199" is cut to "2721" and lies above the range.
    const std::string_view low = std::string_view(lower).substr(0, typed.size());
    const std::string_view high = std::string_view(upper).substr(0, typed.size());
    const std::string_view cut = typed.substr(0, low.size());
    return low <= cut && cut <= high;
}

const CardPrefixesAndLengths& prefixesAndLengths(CardType type) { return brandTable()[index(type)]; }

std::string_view pattern(CardType type) { return patterns[index(type)]; }

CardType cardTypeFromName(std::string_view name) {
    return cardTypeFromRawValue(name).value_or(CardType::visa);
}

// An identified state gives an empty list here, so callers that want every possible brand must
// also ask identifiedType(), as brandAllowsLength() does. The static empty vector gives the
// returned reference something lasting to point to.
const std::vector<CardType>& CardState::candidates() const {
    static const kit::NoDestructor<std::vector<CardType>> none;
    return kind_ == Kind::indeterminate ? types_ : *none;
}

CardStateDisplay display(const CardState& state) {
    CardStateDisplay out;
    switch (state.kind()) {
        case CardState::Kind::identified: {
            // The raw name is lowercased because it also names the icon: "masterCard" becomes
            // "mastercard".
            std::string name(rawValue(*state.identifiedType()));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            out.brandName = name;
            out.iconName = name;
            out.stateText = "identified";
            break;
        }
        case CardState::Kind::indeterminate:
            out.iconName = "kr_unknown";
            out.stateText = "indeterminate";
            break;
        case CardState::Kind::invalid:
            out.iconName = "kr_unknown";
            out.stateText = "invalid";
            break;
    }
    out.icon = KRVUtilities::image(out.iconName, std::nullopt, kit::RenderingMode::alwaysOriginal);
    return out;
}

const std::optional<CardType>& lastMatchedCardType() { return lastMatched(); }

std::string QuivoLuhn::digitsOnly(std::string_view textValue) {
    std::string out;
    out.reserve(textValue.size());
    for (char c : textValue)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

std::optional<QuivoLuhn::CardError> QuivoLuhn::checkLuhn(std::string_view number) {
    const std::string digits = digitsOnly(number);
    // At least nine digits are needed, counted after other characters are dropped.
    if (digits.size() <= 8) return CardError::invalid;
    const int check = digits.back() - '0';
    int sum = 0;
    int position = 0;
    // The walk starts left of the check digit and moves left, doubling the first digit it meets
    // and then every second one.
    for (auto it = digits.rbegin() + 1; it != digits.rend(); ++it, ++position) {
        const int digit = *it - '0';
        // A doubled value of ten or more has 9 taken off, which equals adding its two digits: 7
        // becomes 14 and then 5, while 4 becomes 8.
        if (position % 2 == 0)
            sum += digit >= 5 ? digit * 2 - 9 : digit * 2;
        else
            sum += digit;
    }
    // The product's last digit is what the sum lacks to the next multiple of ten: a sum of 67
    // gives 603, so the check digit must be 3.
    if (check == (sum * 9) % 10) return std::nullopt;
    return CardError::invalid;
}

// Prefixes alone decide here; length and Luhn play no part. Empty input fits each brand checked
// and so comes out indeterminate.
CardState QuivoLuhn::cardStateForPrefix(std::string_view typed) {
    std::vector<CardType> candidates;
    for (CardType type : cardTypeCheckOrder) {
        const auto& prefixes = prefixesAndLengths(type).prefixes;
        if (std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const PrefixContainable& item) { return item.hasCommonPrefix(typed); }))
            candidates.push_back(type);
    }
    if (candidates.size() > 1) return CardState::indeterminate(std::move(candidates));
    if (candidates.size() == 1) return CardState::identified(candidates.front());
    return CardState::invalid();
}

// No value means that no brand fits the prefix, which callers must keep apart from false, where
// brands fit but none has this length. With several candidates, one that allows the length is
// enough.
std::optional<bool> QuivoLuhn::brandAllowsLength(std::string_view digits) {
    const CardState state = cardStateForPrefix(digits);
    std::vector<CardType> brands = state.candidates();
    if (auto type = state.identifiedType()) brands.push_back(*type);
    if (brands.empty()) return std::nullopt;
    const int count = static_cast<int>(digits.size());
    return std::any_of(brands.begin(), brands.end(), [&](CardType type) {
        const auto& lengths = prefixesAndLengths(type).lengths;
        return std::find(lengths.begin(), lengths.end(), count) != lengths.end();
    });
}

int usableMaxCardLength(std::optional<long long> length) {
    if (!length || *length < 1) return 16;
    // Clamped before the cast, so a huge length becomes the largest int instead of overflowing.
    return static_cast<int>(std::min<long long>(*length, std::numeric_limits<int>::max()));
}

bool isWholeCardNumber(std::string_view digits, int lookupLength) {
    const int count = static_cast<int>(digits.size());
    // A lookupLength of 0 stands for no known length, and then 14 digits are the minimum;
    // otherwise the count must match exactly.
    if (lookupLength == 0 ? count < 14 : count != lookupLength) return false;
    // When no brand fits, the number passes only if a known length has already vouched for it.
    // With length 0, fifteen digits starting with 4 fail, since visa allows 13, 16 or 19.
    return QuivoLuhn::brandAllowsLength(digits).value_or(lookupLength != 0);
}

CardState QuivoLuhn::cardStateForFullNumber(std::string_view number) {
    // This first pass records the brand by pattern alone, so lastMatchedCardType() changes even
    // when the number then fails on length or Luhn. Without a match, the earlier brand stays.
    for (CardType type : cardTypeCheckOrder) {
        if (matchesPattern(type, number)) {
            lastMatched() = type;
            break;
        }
    }
    const int length = characterCount(number);
    for (CardType type : cardTypeCheckOrder) {
        const auto& lengths = prefixesAndLengths(type).lengths;
        // The length test also separates overlapping patterns: a 16-digit number starting with 508
        // matches both maestro and rupay, but maestro's only length is 20, so it can be identified
        // only as rupay.
        if (matchesPattern(type, number) &&
            std::find(lengths.begin(), lengths.end(), length) != lengths.end() && passesLuhn(number))
            return CardState::identified(type);
    }
    return CardState::invalid();
}

}  // namespace korvanta
