// Text measurement: sizes are kept once measured, yet each answer is the layout of exactly its own
// text, fonts, paragraph style, width and line limit, whatever was measured before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/TextLayout.h"

using namespace korvanta::kit;

namespace {

AttributedString text(const std::string& words, Font font, double lineSpacing = 0) {
    AttributedString out(words, font);
    if (lineSpacing > 0) out.setParagraphStyle(ParagraphStyle{.lineSpacing = lineSpacing});
    return out;
}

TEST(TextLayoutTest, EachMeasurementIsOfItsOwnTextFontsAndLimits) {
    const std::string words = "Pay securely with any saved card or bank account";
    struct Case {
        AttributedString text;
        double width;
        int lines;
    };
    // Each case differs from the first (or the wrapped one) in one thing only.
    const std::vector<Case> cases{
        {text(words, Font::system(14)), 0, 0},                                   // 0: one line
        {text(words, Font::system(14)), 100, 0},                                 // 1: wrapped
        {text(words, Font::system(14)), 100, 1},                                 // 2: wrapped, one line kept
        {text(words, Font::system(20)), 0, 0},                                   // 3: larger
        {text(words, Font::system(14, FontWeight::bold)), 0, 0},                 // 4: bolder
        {text("Pay", Font::system(14)), 0, 0},                                   // 5: shorter
        {text(words, Font::system(14), 10), 100, 0},                             // 6: wrapped, lines apart
        {text(words, Font::system(14)).append(" now", Font::system(20)), 0, 0},  // 7: a larger run
    };
    std::vector<Size> first;
    for (const auto& c : cases) first.push_back(measureText(c.text, c.width, c.lines));

    EXPECT_GT(first[1].height, first[0].height);
    EXPECT_LE(first[1].width, 100);
    EXPECT_EQ(first[2].height, first[0].height);
    EXPECT_GT(first[3].width, first[0].width);
    EXPECT_GT(first[4].width, first[0].width);
    EXPECT_LT(first[5].width, first[0].width);
    EXPECT_GT(first[6].height, first[1].height);
    EXPECT_GT(first[7].width, first[0].width);
    EXPECT_GT(first[7].height, first[0].height);

    // Asked again, in the other order, each gives its own size.
    for (size_t i = cases.size(); i-- > 0;) {
        const Size again = measureText(cases[i].text, cases[i].width, cases[i].lines);
        EXPECT_EQ(again.width, first[i].width) << i;
        EXPECT_EQ(again.height, first[i].height) << i;
    }
}

}  // namespace
