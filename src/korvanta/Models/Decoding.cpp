// Decoding: the failure bookkeeping and the strict readers of primitive JSON values.
#include "korvanta/Models/Decoding.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace korvanta {

using nlohmann::json;

// Holds the parts of the strict JSON decoder that need no template: failure bookkeeping, key
// lookup, primitive readers and the parser. A reader that meets a bad value records the failure
// and returns false, and the containers and lists around it add their key or index on the way out.
// The path is therefore gathered innermost first and turned round when the error is built. The
// first failure is kept, and later reads check it to do nothing.
bool DecodingState::fail(Failure failure) {
    if (!failure_) failure_ = failure;
    return false;
}

void DecodingState::addKey(std::string_view key) { reversedPath_.emplace_back(std::string(key)); }

void DecodingState::addIndex(std::size_t index) { reversedPath_.emplace_back(index); }

std::string DecodingState::path() const {
    std::string path;
    // Walking backwards puts the outermost key first: "id", 1, "accounts" becomes accounts[1].id.
    // An index gets no dot before it.
    for (auto it = reversedPath_.rbegin(); it != reversedPath_.rend(); ++it) {
        if (const auto* key = std::get_if<std::string>(&*it)) {
            if (!path.empty()) path += '.';
            path += *key;
        } else {
            path += '[';
            path += std::to_string(std::get<std::size_t>(*it));
            path += ']';
        }
    }
    return path;
}

kit::Error DecodingState::error() const {
    std::string message(failure_ == Failure::missing ? kDecodingMissingText : kDecodingWrongFormatText);
    std::string where = path();
    if (!where.empty()) message += " (" + where + ")";
    return kit::Error(std::move(message));
}

const json* KeyedDecodingContainer::find(std::string_view key) const {
    auto it = object_.find(key);
    // Folding null into absent here gives required and optional reads the same rule. The pointer
    // returned leads into the document, which must outlive its use.
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

bool decodeValue(const json& value, DecodingState& state, std::string& out) {
    if (!value.is_string()) return state.fail(DecodingState::Failure::wrongFormat);
    out = value.get_ref<const std::string&>();
    return true;
}

bool decodeValue(const json& value, DecodingState& state, kit::SensitiveString& out) {
    if (!value.is_string()) return state.fail(DecodingState::Failure::wrongFormat);
    out.assign(value.get_ref<const std::string&>());
    return true;
}

bool decodeValue(const json& value, DecodingState& state, std::int64_t& out) {
    // Must come before the signed test, since nlohmann's is_number_integer is also true for
    // unsigned values. One above 9223372036854775807 would otherwise skip the range check and be
    // converted to a wrong number.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return state.fail(DecodingState::Failure::wrongFormat);
        out = static_cast<std::int64_t>(number);
        return true;
    }
    if (value.is_number_integer()) {
        out = value.get<std::int64_t>();
        return true;
    }
    if (value.is_number_float()) {
        // A number written with a fraction or an exponent counts when its value is a whole number
        // that fits: 15.0 and 1e3 do, 1.5 and 1e20 do not. 2^63 itself is one past the range.
        double number = value.get<double>();
        constexpr double lowest = -9223372036854775808.0;
        constexpr double pastHighest = 9223372036854775808.0;
        // The range is tested before the cast because casting a double that does not fit is
        // undefined behaviour. The lower bound is itself allowed, as -2^63 fits, while the upper
        // is not.
        if (!std::isfinite(number) || std::trunc(number) != number || number < lowest ||
            number >= pastHighest)
            return state.fail(DecodingState::Failure::wrongFormat);
        out = static_cast<std::int64_t>(number);
        return true;
    }
    return state.fail(DecodingState::Failure::wrongFormat);
}

bool decodeValue(const json& value, DecodingState& state, double& out) {
    if (!value.is_number()) return state.fail(DecodingState::Failure::wrongFormat);
    out = value.get<double>();
    return true;
}

bool decodeValue(const json& value, DecodingState& state, float& out) {
    if (!value.is_number()) return state.fail(DecodingState::Failure::wrongFormat);
    // Precision may be lost; a magnitude the float cannot hold is an error, never infinity.
    double number = value.get<double>();
    // The check is made on the double, before narrowing: 1e39 is finite there but exceeds FLT_MAX.
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(FLT_MAX))
        return state.fail(DecodingState::Failure::wrongFormat);
    out = static_cast<float>(number);
    return true;
}

bool decodeValue(const json& value, DecodingState& state, bool& out) {
    if (!value.is_boolean()) return state.fail(DecodingState::Failure::wrongFormat);
    out = value.get<bool>();
    return true;
}

kit::Result<json> parseJSON(std::string_view bytes) {
    try {
        // With exceptions off, malformed input comes back as a discarded value, which has to be
        // tested before use. The catch below covers what can still be thrown, such as a failed
        // allocation.
        json parsed = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
        if (parsed.is_discarded()) return kit::Error(std::string(kDecodingWrongFormatText));
        return parsed;
    } catch (const std::exception&) {
        return kit::Error(std::string(kDecodingWrongFormatText));
    }
}

}  // namespace korvanta
