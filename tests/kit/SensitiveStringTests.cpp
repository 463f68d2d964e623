// SensitiveString: kept text can only be read on purpose, and its bytes are gone once it is reset,
// replaced or moved away.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "kit/SensitiveString.h"

namespace korvanta::kit {
namespace {

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
    out << value;
};

static_assert(!Streamable<SensitiveString>, "a secret must never reach a stream");
static_assert(!std::is_convertible_v<SensitiveString, std::string>);
static_assert(!std::is_convertible_v<std::string, SensitiveString>, "taking a secret is explicit");

constexpr std::string_view cardNumber = "4111111111111111";

// Whether the first `length` bytes at `buffer` still spell the card number. The buffer stays owned by
// the string under test (its capacity is kept), so reading it is safe.
bool holdsCardNumber(const char* buffer) { return std::string_view(buffer, cardNumber.size()) == cardNumber; }

TEST(SensitiveStringTest, KeepsCopiesAndMovesItsText) {
    SensitiveString secret(cardNumber);
    EXPECT_EQ(secret.reveal(), cardNumber);
    EXPECT_EQ(secret.size(), cardNumber.size());

    SensitiveString copy = secret;
    copy.assign("123");
    EXPECT_EQ(secret.reveal(), cardNumber) << "a copy is independent";

    SensitiveString moved = std::move(secret);
    EXPECT_EQ(moved.reveal(), cardNumber);
    EXPECT_TRUE(secret.empty());  // NOLINT(bugprone-use-after-move): the moved-from value is defined
    EXPECT_EQ(moved, SensitiveString(cardNumber));
}

TEST(SensitiveStringTest, WipesTheBytesItGivesUp) {
    // A short value too: it must not sit in the small-string buffer inside the object.
    for (std::string_view value : {cardNumber, std::string_view("123")}) {
        SensitiveString secret(value);
        const char* buffer = secret.reveal().data();
        secret.reset();
        EXPECT_TRUE(secret.empty());
        EXPECT_EQ(secret.reveal().data(), buffer) << "the buffer is kept, wiped";
        EXPECT_EQ(std::string(buffer, value.size()), std::string(value.size(), '\0')) << value;
    }

    SensitiveString replaced(cardNumber);
    SensitiveString other(cardNumber);
    const char* otherBuffer = other.reveal().data();
    other = std::move(replaced);                       // `other`'s old buffer ends in `replaced`, wiped
    EXPECT_EQ(replaced.reveal().data(), otherBuffer);  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(holdsCardNumber(otherBuffer));
}

}  // namespace
}  // namespace korvanta::kit
