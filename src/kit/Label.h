// Label: a text, plain or as attributed runs, in a font and colour.
#pragma once

#include <optional>
#include <string>

#include "kit/AttributedString.h"
#include "kit/View.h"

namespace korvanta::kit {

enum class LineBreakMode {
    wordWrapping,
    charWrapping,
    clipping,
    truncatingHead,
    truncatingTail,
    truncatingMiddle
};

class Label : public View {
  public:
    Label();
    explicit Label(Rect frame);
    std::string kindName() const override { return "Label"; }

    // The plain text ("" when none). Setting it drops any attributed text.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The attributed text set last, or the plain text as one run in the label's font and colour.
    AttributedString attributedText() const;
    bool hasAttributedText() const { return attributed_.has_value(); }
    // Sets the runs; the plain text becomes their concatenation.
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    // 0 means as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) { numberOfLines_ = lines; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }

    // The measured size of the text on its lines.
    Size intrinsicContentSize() const override;
    // The text wrapped at `size.width` (when above 0), within numberOfLines.
    Size sizeThatFits(Size size) const override;
    bool wrapsContent() const override { return numberOfLines_ != 1; }
    bool isSizedByText() const override { return true; }

    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::truncatingTail;
};

}  // namespace korvanta::kit
