// Tests of hex colour parsing, the colour initialisers and the brand colours taken from the order.
#include <gtest/gtest.h>

#include "korvanta/Public/KorvantaOrder.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

using kit::Color;

struct HexCase {
    const char* text;
    std::optional<Color> expected;
};

TEST(HexColorTest, ParsesByCharacterCountAfterTrimmingAndDroppingHashes) {
    const HexCase cases[] = {
        {"#1F46BD", Color(31 / 255.0, 70 / 255.0, 189 / 255.0, 1)},
        {"1F46BD", Color(31 / 255.0, 70 / 255.0, 189 / 255.0, 1)},
        {"##1F#46BD", Color(31 / 255.0, 70 / 255.0, 189 / 255.0, 1)},
        {"  #abc\n", Color(10 / 15.0, 11 / 15.0, 12 / 15.0, 1)},
        {"#11223380", Color(0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 128 / 255.0)},
        {"F008", Color(1, 0, 0, 8 / 15.0)},
        // Reading stops at the first non-digit, but the rule follows the character count.
        {"12G345", Color(0, 0, 18 / 255.0, 1)},
        // "0x" counts towards the eight characters; the scanner skips it.
        {"0x1F46BD", Color(0, 31 / 255.0, 70 / 255.0, 189 / 255.0)},
        {"#13b152", Color(0x13 / 255.0, 0xb1 / 255.0, 0x52 / 255.0, 1)},
        {"#12345", std::nullopt},
        {"", std::nullopt},
        {"   #  ", std::nullopt},
        {"GGGGGG", std::nullopt},
        {"#1234567890", std::nullopt},
        // Characters are counted as a person sees them, not as bytes.
        {"abc\u0301", Color(10 / 15.0, 11 / 15.0, 12 / 15.0, 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(colorWithHex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(HexColorTest, HostInitialisersScaleRgbButNotAlpha) {
    EXPECT_EQ(colorWithRGB(255, 0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(colorWithRGB(0, 0, 255, 0.5), Color(0, 0, 1, 0.5));
    // Out-of-range values pass through unchecked.
    EXPECT_EQ(colorWithRGB(510, -255, 0), Color(2, -1, 0, 1));
}

TEST(ThemeManagerTest, PaletteHoldsItsFixedColours) {
    const auto& theme = ThemeManager::shared();
    EXPECT_EQ(theme.offersColor, colorWithHex("#13b152"));
    EXPECT_EQ(theme.textColor, Color(0x10 / 255.0, 0x10 / 255.0, 0x10 / 255.0, 1));
    EXPECT_EQ(theme.borderColor, colorWithHex("#e1e1e1"));
    EXPECT_EQ(theme.popupTopBackgroundColor, colorWithHex("#F5F5F5"));
    EXPECT_EQ(&theme, &ThemeManager::shared());
}

class ThemeFromOrderTest : public ::testing::Test {
  protected:
    void TearDown() override { clearCurrentOrder(); }
    static KorvantaOrder orderWith(std::optional<std::string> appColor,
                                   std::optional<std::string> fontColor) {
        KorvantaOrder order;
        order.appColor = std::move(appColor);
        order.fontColor = std::move(fontColor);
        return order;
    }
};

TEST_F(ThemeFromOrderTest, BrandColoursFollowTheCurrentOrderWithDefaults) {
    const Color brandDefault = *colorWithHex("#1F46BD");
    struct Case {
        std::optional<std::string> appColor, fontColor;
        Color app, font;
    };
    const Case cases[] = {
        {"#FF0000", "#000000", Color(1, 0, 0), Color(0, 0, 0)},
        {"red", std::nullopt, brandDefault, Color::white()},
        {"", "", brandDefault, Color::white()},
        {std::nullopt, "#0f08", brandDefault, Color(0, 1, 0, 8 / 15.0)},
    };
    auto& theme = ThemeManager::shared();
    for (const auto& c : cases) {
        setCurrentOrder(orderWith(c.appColor, c.fontColor));
        EXPECT_EQ(theme.appColor(), c.app) << c.appColor.value_or("(absent)");
        EXPECT_EQ(theme.fontColor(), c.font) << c.fontColor.value_or("(absent)");
    }
    // Before an order is set and after it is cleared, the defaults apply.
    clearCurrentOrder();
    EXPECT_EQ(theme.appColor(), brandDefault);
    EXPECT_EQ(theme.fontColor(), Color::white());
}

}  // namespace
}  // namespace korvanta
