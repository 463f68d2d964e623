// Decoding: strict decoding of gateway replies (JSON) into the framework's model records.
//
// Every model follows the same rules:
// - keys are matched exactly, case included; keys a record does not read are ignored;
// - JSON null counts as absent; a required key that is absent or null fails the decode;
// - types are strict: a string field takes only a JSON string; an integer field only a JSON number
//   with an integral value within the signed 64-bit range (15.0 passes, 1.5 and 1e20 fail); a
//   double field any JSON number; a float field any JSON number within the 32-bit float range;
//   a bool field only true or false; a list only an array; a record only an object;
// - the first error ends the decode, and one bad element anywhere fails the whole reply.
// A failure is a kit::Error whose message is one of the two texts below followed by the key path
// of the value at fault, e.g. "... isn’t in the correct format. (data.payOptionMap.OPTNBK[3].card_name)".
//
// A record type takes part by declaring, next to the record, a function found by argument-dependent
// lookup:   void decodeRecord(KeyedDecodingContainer& container, Record& out);
// which reads its fields in order with container.decode / decodeIfPresent. Record headers only
// forward-declare KeyedDecodingContainer; this header brings in nlohmann/json.hpp, so include it
// from model sources only.
//
// Nothing here throws: parse errors, type errors and allocation failures all come back as errors.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kit/Result.h"
#include "kit/SensitiveString.h"

namespace korvanta {

// The two failure texts. A failure that belongs to a value appends its key path in parentheses.
inline constexpr std::string_view kDecodingWrongFormatText =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
inline constexpr std::string_view kDecodingMissingText =
    "The data couldn\u2019t be read because it is missing.";

// The outcome of one decode. The key path of a failure is collected while the decoders unwind,
// so a decode that succeeds never builds a path.
class DecodingState {
  public:
    enum class Failure { wrongFormat, missing };

    bool failed() const { return failure_.has_value(); }
    // Records the first failure; the value at fault is the one being decoded.
    bool fail(Failure failure);
    // Called by each enclosing container or list on the way out of a failed decode.
    void addKey(std::string_view key);
    void addIndex(std::size_t index);

    // "data.payOptionMap.OPTNBK[3].card_name"; empty when the top-level value itself is at fault.
    std::string path() const;
    kit::Error error() const;

  private:
    std::optional<Failure> failure_;
    std::vector<std::variant<std::string, std::size_t>> reversedPath_;
};

// Primitive values; each fails with wrongFormat on a JSON value of another kind.
bool decodeValue(const nlohmann::json& value, DecodingState& state, std::string& out);
// A secret's text, copied straight from the document into a value of its own.
bool decodeValue(const nlohmann::json& value, DecodingState& state, kit::SensitiveString& out);
bool decodeValue(const nlohmann::json& value, DecodingState& state, std::int64_t& out);
bool decodeValue(const nlohmann::json& value, DecodingState& state, double& out);
bool decodeValue(const nlohmann::json& value, DecodingState& state, float& out);
bool decodeValue(const nlohmann::json& value, DecodingState& state, bool& out);

class KeyedDecodingContainer;

template <typename T>
concept DecodableRecord = requires(KeyedDecodingContainer& container, T& out) {
    { decodeRecord(container, out) } -> std::same_as<void>;
};

template <typename T>
struct ValueDecoder;

// The fields of one JSON object. Reads after the first failure of the decode do nothing, so a
// record's decodeRecord simply lists its fields in decoding order.
class KeyedDecodingContainer {
  public:
    KeyedDecodingContainer(const nlohmann::json& object, DecodingState& state)
        : object_(object), state_(state) {}

    bool failed() const { return state_.failed(); }

    // A required field: absent or null fails the decode.
    template <typename T>
    void decode(std::string_view key, T& out) {
        if (state_.failed()) return;
        const nlohmann::json* value = find(key);
        if (!value) {
            state_.fail(DecodingState::Failure::missing);
            state_.addKey(key);
            return;
        }
        if (!ValueDecoder<T>::decode(*value, state_, out)) state_.addKey(key);
    }

    // An optional field: absent or null leaves no value.
    template <typename T>
    void decodeIfPresent(std::string_view key, std::optional<T>& out) {
        out.reset();
        if (state_.failed()) return;
        const nlohmann::json* value = find(key);
        if (!value) return;
        // Decoded in place: a record's fields are not moved a second time.
        if (!ValueDecoder<T>::decode(*value, state_, out.emplace())) {
            out.reset();
            state_.addKey(key);
        }
    }

    // An optional field read leniently: a value that does not decode leaves no value and fails
    // nothing else.
    template <typename T>
    void decodeLenientlyIfPresent(std::string_view key, std::optional<T>& out) {
        out.reset();
        if (state_.failed()) return;
        const nlohmann::json* value = find(key);
        if (!value) return;
        DecodingState own;
        if (!ValueDecoder<T>::decode(*value, own, out.emplace())) out.reset();
    }

    // An optional field whose type is checked but whose value is not kept.
    template <typename T>
    void checkIfPresent(std::string_view key) {
        std::optional<T> dropped;
        decodeIfPresent(key, dropped);
    }

  private:
    // The value under exactly this key, or nullptr when it is absent or null.
    const nlohmann::json* find(std::string_view key) const;

    const nlohmann::json& object_;
    DecodingState& state_;
};

template <typename T>
struct ValueDecoder {
    static bool decode(const nlohmann::json& value, DecodingState& state, T& out) {
        if constexpr (DecodableRecord<T>) {
            if (!value.is_object()) return state.fail(DecodingState::Failure::wrongFormat);
            KeyedDecodingContainer container(value, state);
            decodeRecord(container, out);
            return !state.failed();
        } else {
            return decodeValue(value, state, out);
        }
    }
};

template <typename Element>
struct ValueDecoder<std::vector<Element>> {
    static bool decode(const nlohmann::json& value, DecodingState& state, std::vector<Element>& out) {
        if (!value.is_array()) return state.fail(DecodingState::Failure::wrongFormat);
        out.clear();
        out.reserve(value.size());
        std::size_t index = 0;
        for (const auto& element : value) {
            if (element.is_null()) state.fail(DecodingState::Failure::missing);
            // Decoded in place, as the last element; a failed one is taken off again.
            if (state.failed() || !ValueDecoder<Element>::decode(element, state, out.emplace_back())) {
                if (out.size() > index) out.pop_back();
                state.addIndex(index);
                return false;
            }
            ++index;
        }
        return true;
    }
};

// Parses reply bytes as JSON; malformed JSON (ill-formed UTF-8 included) is a wrongFormat failure.
kit::Result<nlohmann::json> parseJSON(std::string_view bytes);

// Decodes a whole model from a parsed JSON value; the top-level value must be a JSON object.
template <DecodableRecord T>
kit::Result<T> decodeModelFromJSON(const nlohmann::json& json) {
    try {
        DecodingState state;
        T out{};
        if (!ValueDecoder<T>::decode(json, state, out)) return state.error();
        return out;
    } catch (const std::exception&) {
        // Only allocation can throw here; the decode is then a failure like any other.
        return kit::Error(std::string(kDecodingWrongFormatText));
    }
}

// Decodes a whole model from reply bytes.
template <DecodableRecord T>
kit::Result<T> decodeModel(std::string_view bytes) {
    auto json = parseJSON(bytes);
    if (!json.ok()) return json.error();
    return decodeModelFromJSON<T>(*json);
}

}  // namespace korvanta
